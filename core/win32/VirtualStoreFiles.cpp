#include "VirtualStoreFiles.h"

#include <windows.h>

#include <vector>

namespace Platform {
namespace {

constexpr std::size_t CopyPiece = 64 * 1024;
// The name a copy is made under until it is whole.
constexpr const char* PartialSuffix = ".partial";

Failure LastError() { return IoError(static_cast<int>(GetLastError())); }

// Paths compare as the file system compares them: without regard to case.
bool SameText(const std::string& a, const std::string& b)
{
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

std::optional<std::string> VirtualStoreFiles::TwinOf(const std::string& path)
{
    std::string windows = target_.WindowsDirectory();
    while (!windows.empty() && windows.back() == '\\')
        windows.pop_back();
    if (path.size() <= windows.size() + 1 || path[windows.size()] != '\\' ||
        !SameText(path.substr(0, windows.size()), windows))
        return std::nullopt;
    const std::size_t name = path.find_first_not_of('\\', windows.size());
    if (name == std::string::npos)
        return std::nullopt;
    // The store keeps the path without its drive: C:\Windows is <store>\Windows.
    const std::size_t drive = windows.size() >= 2 && windows[1] == ':' ? 2 : 0;
    return store_ + windows.substr(drive) + "\\" + path.substr(name);
}

bool VirtualStoreFiles::Exists(const std::string& path)
{
    const std::optional<std::string> twin = TwinOf(path);
    return (twin && target_.Exists(*twin)) || target_.Exists(path);
}

Failure VirtualStoreFiles::OpenRead(const std::string& path, FileHandle& handle)
{
    const std::optional<std::string> twin = TwinOf(path);
    return target_.OpenRead(twin && target_.Exists(*twin) ? *twin : path, handle);
}

Failure VirtualStoreFiles::OpenAppend(const std::string& path, FileHandle& handle)
{
    return OpenForWriting(path, [&](const std::string& p) { return target_.OpenAppend(p, handle); });
}

Failure VirtualStoreFiles::Create(const std::string& path, FileHandle& handle)
{
    return OpenForWriting(path, [&](const std::string& p) { return target_.Create(p, handle); });
}

template <typename OpenFn>
Failure VirtualStoreFiles::OpenForWriting(const std::string& path, OpenFn open)
{
    const std::optional<std::string> twin = TwinOf(path);
    if (!twin)
        return open(path);
    if (target_.Exists(*twin))
        return open(*twin);
    Failure failure = open(path);
    if (!failure || failure->Code() != IoCode::AccessDenied)
        return failure;
    // The Windows directory refuses: the twin takes over, with the records
    // the original already holds.
    if (Failure made = MakeFoldersFor(*twin))
        return made;
    if (target_.Exists(path)) {
        if (Failure copied = CopyTo(path, *twin))
            return copied;
    }
    return open(*twin);
}

// The store's folder and every folder below it down to the twin's.
Failure VirtualStoreFiles::MakeFoldersFor(const std::string& twin)
{
    const std::string folder = twin.substr(0, twin.rfind('\\'));
    std::size_t end = store_.size();
    for (;;) {
        const std::string part = folder.substr(0, end);
        if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return LastError();
        if (end >= folder.size())
            return std::nullopt;
        end = folder.find('\\', end + 1);
        if (end == std::string::npos)
            end = folder.size();
    }
}

Failure VirtualStoreFiles::CopyTo(const std::string& original, const std::string& twin)
{
    FileHandle from{};
    if (Failure failure = target_.OpenRead(original, from))
        return failure;

    // A partial file that a crash left behind is emptied and used again.
    const std::string partial = twin + PartialSuffix;
    FileHandle to{};
    Failure failure = target_.Create(partial, to);
    const bool made = !failure;
    if (made) {
        failure = target_.Truncate(to);
        std::vector<char> piece(CopyPiece);
        while (!failure) {
            std::size_t got = 0;
            failure = target_.Read(from, piece.data(), piece.size(), got);
            if (failure || got == 0)
                break;
            failure = target_.Write(to, piece.data(), got);
        }
        // Whole on the disk before it takes the twin's name.
        if (!failure)
            failure = target_.Sync(to);
        Failure closed = target_.Close(to);
        if (!failure)
            failure = std::move(closed);
    }
    Failure closed = target_.Close(from);
    if (!failure)
        failure = std::move(closed);

    if (!failure && !MoveFileExA(partial.c_str(), twin.c_str(), MOVEFILE_WRITE_THROUGH)) {
        // Another instance of the program made the twin meanwhile, from the
        // same original: that one is used.
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
            failure = IoError(static_cast<int>(error));
        DeleteFileA(partial.c_str());
    } else if (failure && made) {
        DeleteFileA(partial.c_str());
    }
    return failure;
}

}  // namespace Platform
