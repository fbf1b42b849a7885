#pragma once
// The native file layer with a temporary directory in place of the log's,
// counting its calls and open handles and able to make any one call fail.
//
// Not done here: failures of the existence test, the Windows directory's own
// rules (tests/win32).

#include "ForwardingFiles.h"
#include "IoError.h"
#include "TempDirectory.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace TestSupport {

enum class Call { OpenRead, OpenAppend, Create, Size, Seek, Truncate, Read, Write, Sync, Close };

class TempLogFiles final : public ForwardingFiles {
public:
    const std::filesystem::path& Directory() const { return directory_.Path(); }
    std::filesystem::path LogPath() const { return Directory() / "varlun.txt"; }
    std::string ReadLog() const;
    void WriteLog(const std::string& bytes) const;

    // The nth call (counting from 1) of that kind fails with that error.
    void FailOn(Call call, int nth, IoError error) { faults_.insert_or_assign(call, Fault{nth, std::move(error)}); }
    int Calls(Call call) const;
    int TotalCalls() const;
    int OpenHandles() const { return openHandles_; }
    // Deletes the log right after the next existence test, as another
    // program might between that test and the open.
    bool deleteAfterExistenceTest = false;

    std::string WindowsDirectory() override;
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
    struct Fault {
        int nth;
        IoError error;
    };
    std::optional<IoError> Injected(Call call);
    Platform::Failure Opened(Platform::Failure failure);

    TempDirectory directory_;
    std::map<Call, int> calls_;
    std::map<Call, Fault> faults_;
    int openHandles_ = 0;
};

}  // namespace TestSupport
