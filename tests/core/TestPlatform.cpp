/*
 * Passes file operations on to the native layer, with a fresh temporary directory standing in for
 * the log's own. Each operation on a handle, and each open or create, first goes through Injected,
 * which counts it and may answer with a planned error instead. Successful opens then pass through
 * Opened, so that together with Close the number of handles still open can be checked.
 */
#include "TestPlatform.h"

#include "PredictionLog.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace TestPlatform {
namespace fs = std::filesystem;

// Members are built before this body runs, so scope has already installed the clock, locale and
// files when the date settings load.
Fixture::Fixture() { PredictionLog::LoadDateSettings(); }

TempLogFiles::TempLogFiles()
{
    static std::atomic<unsigned> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
        directory_ = fs::temp_directory_path() /
                     ("varolune-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
        // create_directory returns false when the name is already taken, and the loop then tries
        // the next serial; other failures throw.
        if (fs::create_directory(directory_))
            break;
    }
}

TempLogFiles::~TempLogFiles()
{
    std::error_code ignored;
    // A test may have taken permissions away from the directory, which could stop the removal.
    // Errors are ignored, since a destructor must not throw.
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(directory_, ignored);
}

std::string TempLogFiles::ReadLog() const
{
    // A missing log reads as an empty string. Binary mode keeps the line endings as they are on
    // disk.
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
    // A kind not called yet has no entry and counts as 0.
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
    // Counts the call before comparing, refused ones included, so a fault strikes once: with nth
    // 2, the first call passes, the second fails and the third passes again.
    const int count = ++calls_[call];
    const auto fault = faults_.find(call);
    if (fault != faults_.end() && fault->second.nth == count)
        return fault->second.error;
    return std::nullopt;
}

Platform::Failure TempLogFiles::Opened(Platform::Failure failure)
{
    if (!failure)
        ++openHandles_;
    return failure;
}

std::string TempLogFiles::WindowsDirectory() { return directory_.string(); }
std::string TempLogFiles::PathSeparator() const { return Platform::NativeFiles().PathSeparator(); }
bool TempLogFiles::Exists(const std::string& path)
{
    // The answer is taken before the deletion, so the caller is told of a log that is gone by the
    // time it opens it. The flag clears itself, so this happens once.
    const bool exists = Platform::NativeFiles().Exists(path);
    if (deleteAfterExistenceTest) {
        deleteAfterExistenceTest = false;
        std::error_code ignored;
        fs::remove(LogPath(), ignored);
    }
    return exists;
}

Platform::Failure TempLogFiles::OpenRead(const std::string& path, Platform::FileHandle& handle)
{
    // An injected error returns before the native call, leaving handle untouched and the open
    // count unchanged.
    if (auto error = Injected(Call::OpenRead))
        return error;
    return Opened(Platform::NativeFiles().OpenRead(path, handle));
}

Platform::Failure TempLogFiles::OpenAppend(const std::string& path, Platform::FileHandle& handle)
{
    if (auto error = Injected(Call::OpenAppend))
        return error;
    return Opened(Platform::NativeFiles().OpenAppend(path, handle));
}

Platform::Failure TempLogFiles::Create(const std::string& path, Platform::FileHandle& handle)
{
    if (auto error = Injected(Call::Create))
        return error;
    return Opened(Platform::NativeFiles().Create(path, handle));
}

Platform::Failure TempLogFiles::Size(Platform::FileHandle handle, std::uint64_t& size)
{
    if (auto error = Injected(Call::Size))
        return error;
    return Platform::NativeFiles().Size(handle, size);
}

Platform::Failure TempLogFiles::Seek(Platform::FileHandle handle, std::int64_t offset, Platform::SeekOrigin origin)
{
    if (auto error = Injected(Call::Seek))
        return error;
    return Platform::NativeFiles().Seek(handle, offset, origin);
}

Platform::Failure TempLogFiles::Truncate(Platform::FileHandle handle)
{
    if (auto error = Injected(Call::Truncate))
        return error;
    return Platform::NativeFiles().Truncate(handle);
}

Platform::Failure TempLogFiles::Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got)
{
    if (auto error = Injected(Call::Read))
        return error;
    return Platform::NativeFiles().Read(handle, buffer, count, got);
}

Platform::Failure TempLogFiles::Write(Platform::FileHandle handle, const void* data, std::size_t count)
{
    // An injected failure writes none of the data.
    if (auto error = Injected(Call::Write))
        return error;
    return Platform::NativeFiles().Write(handle, data, count);
}

Platform::Failure TempLogFiles::Sync(Platform::FileHandle handle)
{
    if (auto error = Injected(Call::Sync))
        return error;
    return Platform::NativeFiles().Sync(handle);
}

// A failing close still releases the handle, as the real one does.
Platform::Failure TempLogFiles::Close(Platform::FileHandle handle)
{
    --openHandles_;
    // The native close comes first, and an injected error then replaces its result.
    auto closed = Platform::NativeFiles().Close(handle);
    if (auto error = Injected(Call::Close))
        return error;
    return closed;
}

}  // namespace TestPlatform
