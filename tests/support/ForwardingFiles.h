#pragma once
// A file layer that passes every call on to another one, the native one
// unless told otherwise; a test overrides the calls it wants to disturb and
// calls the forwarder's own for the rest.
//
// Not done here: counting calls and failing them (TempLogFiles.h).

#include "Platform.h"

namespace TestSupport {

class ForwardingFiles : public Platform::Files {
public:
    explicit ForwardingFiles(Platform::Files& target = Platform::NativeFiles()) : target_(target) {}

    std::string WindowsDirectory() override;
    std::string PathSeparator() const override;
    bool Exists(const std::string& path) override;
    Platform::Failure OpenRead(const std::string& path, Platform::FileHandle& handle) override;
    Platform::Failure OpenAppend(const std::string& path, Platform::FileHandle& handle) override;
    Platform::Failure Create(const std::string& path, Platform::FileHandle& handle) override;
    Platform::Failure Size(Platform::FileHandle handle, std::uint64_t& size) override;
    Platform::Failure Seek(Platform::FileHandle handle, std::int64_t offset, Platform::SeekOrigin origin) override;
    Platform::Failure Truncate(Platform::FileHandle handle) override;
    Platform::Failure Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override;
    Platform::Failure Write(Platform::FileHandle handle, const void* data, std::size_t count) override;
    Platform::Failure Sync(Platform::FileHandle handle) override;
    Platform::Failure Close(Platform::FileHandle handle) override;

private:
    Platform::Files& target_;
};

}  // namespace TestSupport
