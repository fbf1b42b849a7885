/*
 * Puts the log in a temporary directory and passes file calls on to the native layer, with a
 * chance to fail them first. Each operation named in Call goes through Injected, which counts it
 * and returns the planned error when its turn has come. Successful opens raise the handle count
 * and Close lowers it, so a test can see at the end whether a handle was left open. Existence
 * tests are not counted.
 */
#include "TempLogFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TestSupport {
namespace fs = std::filesystem;

std::string TempLogFiles::ReadLog() const
{
    // A log that cannot be opened reads as an empty string, the same as an empty log.
    std::ifstream in(LogPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TempLogFiles::WriteLog(const std::string& bytes) const
{
    std::ofstream out(LogPath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write the test log");
}

int TempLogFiles::Calls(Call call) const
{
    // Looked up with find because operator[] would insert an entry, which a const method cannot
    // do.
    const auto found = calls_.find(call);
    return found == calls_.end() ? 0 : found->second;
}

int TempLogFiles::TotalCalls() const
{
    int total = 0;
    for (const auto& [call, count] : calls_)
        total += count;
    return total;
}

std::optional<IoError> TempLogFiles::Injected(Call call)
{
    // Counted before the comparison, so failed calls count too. After FailOn(Call::Write, 2) the
    // first write passes, the second fails and the third passes again, since the count has moved
    // beyond nth.
    const int count = ++calls_[call];
    const auto fault = faults_.find(call);
    if (fault != faults_.end() && fault->second.nth == count)
        return fault->second.error;
    return std::nullopt;
}

Platform::Failure TempLogFiles::Opened(Platform::Failure failure)
{
    // An empty failure means the open succeeded; a failed one leaves no handle to close.
    if (!failure)
        ++openHandles_;
    return failure;
}

std::string TempLogFiles::WindowsDirectory() { return Directory().string(); }

bool TempLogFiles::Exists(const std::string& path)
{
    // The answer is taken before the deletion, so the caller is told that the log exists when it
    // is already gone.
    const bool exists = ForwardingFiles::Exists(path);
    if (deleteAfterExistenceTest) {
        // Cleared at once, so that only one existence test sets off the deletion.
        deleteAfterExistenceTest = false;
        std::error_code ignored;
        fs::remove(LogPath(), ignored);
    }
    return exists;
}

Platform::Failure TempLogFiles::OpenRead(const std::string& path, Platform::FileHandle& handle)
{
    // An injected failure returns before the native open, so no file is opened and the handle
    // count stays as it was.
    if (auto error = Injected(Call::OpenRead))
        return error;
    return Opened(ForwardingFiles::OpenRead(path, handle));
}

Platform::Failure TempLogFiles::OpenAppend(const std::string& path, Platform::FileHandle& handle)
{
    if (auto error = Injected(Call::OpenAppend))
        return error;
    return Opened(ForwardingFiles::OpenAppend(path, handle));
}

Platform::Failure TempLogFiles::Create(const std::string& path, Platform::FileHandle& handle)
{
    if (auto error = Injected(Call::Create))
        return error;
    return Opened(ForwardingFiles::Create(path, handle));
}

Platform::Failure TempLogFiles::Size(Platform::FileHandle handle, std::uint64_t& size)
{
    if (auto error = Injected(Call::Size))
        return error;
    return ForwardingFiles::Size(handle, size);
}

Platform::Failure TempLogFiles::Seek(Platform::FileHandle handle, std::int64_t offset, Platform::SeekOrigin origin)
{
    if (auto error = Injected(Call::Seek))
        return error;
    return ForwardingFiles::Seek(handle, offset, origin);
}

Platform::Failure TempLogFiles::Truncate(Platform::FileHandle handle)
{
    if (auto error = Injected(Call::Truncate))
        return error;
    return ForwardingFiles::Truncate(handle);
}

Platform::Failure TempLogFiles::Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got)
{
    if (auto error = Injected(Call::Read))
        return error;
    return ForwardingFiles::Read(handle, buffer, count, got);
}

Platform::Failure TempLogFiles::Write(Platform::FileHandle handle, const void* data, std::size_t count)
{
    if (auto error = Injected(Call::Write))
        return error;
    return ForwardingFiles::Write(handle, data, count);
}

Platform::Failure TempLogFiles::Sync(Platform::FileHandle handle)
{
    if (auto error = Injected(Call::Sync))
        return error;
    return ForwardingFiles::Sync(handle);
}

// A failing close still releases the handle, as the real one does.
Platform::Failure TempLogFiles::Close(Platform::FileHandle handle)
{
    --openHandles_;
    // The real close comes first, so an injected error cannot leak the native handle.
    auto closed = ForwardingFiles::Close(handle);
    if (auto error = Injected(Call::Close))
        return error;
    return closed;
}

}  // namespace TestSupport
