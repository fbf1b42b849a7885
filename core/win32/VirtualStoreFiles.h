#pragma once
// The log as Windows' file virtualization shows it to a 32-bit program that
// requests no execution level: a file layer over the plain Win32 one that
// gives a path in the Windows directory a twin in the user's VirtualStore.
// The twin of C:\Windows\varlun.txt is <store>\Windows\varlun.txt: the path
// without its drive, under the store's folder.
//
// Contract (for a path in the Windows directory; any other path goes to the
// target unchanged, and so do the handle calls):
//  - The twin wins: when it exists, every open takes it, and the file in the
//    Windows directory is neither read nor written.
//  - Else the file in the Windows directory is used as it stands. Only when
//    opening it for writing is refused with access denied (code 5) does the
//    twin come to be: an existing log is copied there first, byte for byte,
//    and the copy opened; a log that exists nowhere is created there.
//  - The copy is made under another name, flushed to the disk and only then
//    renamed to the twin's, so that a twin never exists half made. A copy
//    that fails leaves the original untouched and no twin (its partial file
//    is deleted), and the open returns the failed call's error like any
//    other failed open. A twin that another instance made meanwhile is used
//    rather than replaced.
//  - Exists is true when either file exists.
// Not done here: whose process needs this at all (VirtualStoreUser.h), the
// file calls themselves (the target), the log's records and reading rules
// (PredictionLog), which hold for the twin as for the original.

#include "Platform.h"

#include <optional>
#include <string>

namespace Platform {

class VirtualStoreFiles final : public Files {
public:
    // `store` is the folder of the user's VirtualStore
    // (%LOCALAPPDATA%\VirtualStore); it and the folders below it are made
    // when the first twin is.
    VirtualStoreFiles(Files& target, std::string store) : target_(target), store_(std::move(store)) {}

    // The twin of a path in the Windows directory; nothing for any other.
    std::optional<std::string> TwinOf(const std::string& path);

    std::string WindowsDirectory() override { return target_.WindowsDirectory(); }
    std::string PathSeparator() const override { return target_.PathSeparator(); }
    bool Exists(const std::string& path) override;
    [[nodiscard]] Failure OpenRead(const std::string& path, FileHandle& handle) override;
    [[nodiscard]] Failure OpenAppend(const std::string& path, FileHandle& handle) override;
    [[nodiscard]] Failure Create(const std::string& path, FileHandle& handle) override;

    [[nodiscard]] Failure Size(FileHandle handle, std::uint64_t& size) override { return target_.Size(handle, size); }
    [[nodiscard]] Failure Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin) override
    {
        return target_.Seek(handle, offset, origin);
    }
    [[nodiscard]] Failure Truncate(FileHandle handle) override { return target_.Truncate(handle); }
    [[nodiscard]] Failure Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override
    {
        return target_.Read(handle, buffer, count, got);
    }
    [[nodiscard]] Failure Write(FileHandle handle, const void* data, std::size_t count) override
    {
        return target_.Write(handle, data, count);
    }
    [[nodiscard]] Failure Sync(FileHandle handle) override { return target_.Sync(handle); }
    [[nodiscard]] Failure Close(FileHandle handle) override { return target_.Close(handle); }

private:
    // Opens the file for writing (OpenAppend or Create), making the twin
    // where the Windows directory refuses it.
    template <typename OpenFn>
    Failure OpenForWriting(const std::string& path, OpenFn open);
    Failure MakeFoldersFor(const std::string& twin);
    Failure CopyTo(const std::string& original, const std::string& twin);

    Files& target_;
    std::string store_;
};

}  // namespace Platform
