// The platform seam on Linux and other POSIX systems.
//
// The log lives in the user's data directory of the XDG Base Directory rules.
// Two instances of the program may append to one log: an append holds an
// exclusive flock() on the file from open to close, so records never
// interleave; one that finds it held tries again at every close of another
// writer, for up to AppendLockPatience. Readers take no lock.

#include "Platform.h"
#include "PosixLocale.h"
#include "PosixPlatform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

// Who meets the lock is a person who pressed Ask while another instance of
// the program appends its record, and that append holds the lock for one
// open, write, fsync and close. That is a few milliseconds, but fsync waits
// for the disk, and a disk busy with other writes (a build, a backup, a
// slow stick or a network home) makes it take seconds. A person is better
// served by waiting for a lock about to come free than by an "I/O error 32"
// box, and a box would lose the record. Yet the window does not repaint
// while it waits, and a holder that never lets go (a stopped process, a
// hung network file system) must end in the box, not in a window that
// looks hung: five seconds outlasts a slow fsync and stays within the time
// desktops give a window that does not answer before they call it hung.
const std::chrono::milliseconds AppendLockPatience{5000};

namespace {

using namespace std::chrono_literals;
constexpr auto LockRetryPause = 10ms;

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

IoError ErrorFromErrno(int error, const std::string& path)
{
    switch (error) {
    case ENOENT:
        return IoError(IsDirectory(ParentOf(path)) ? IoCode::FileNotFound : IoCode::PathNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return IoError(IoCode::PathNotFound);
    case EMFILE:
    case ENFILE:
        return IoError(IoCode::TooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return IoError(IoCode::AccessDenied);
    case ENOSPC:
    case EDQUOT:
        return IoError(IoCode::DiskFull);
    default:
        return IoError::Unlisted(error);
    }
}

namespace {

IoError ErrorFor(int error, const std::string& path) { return ErrorFromErrno(error, path); }

int Fd(FileHandle handle) { return static_cast<int>(handle); }

void SyncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// mkdir -p, new directories private to the user as the XDG rules ask. Each
// new directory's entry is synced in its parent, so that a data directory
// made for the first record is still there with it after a power failure.
void MakeDirectories(const std::string& directory)
{
    if (directory.empty() || IsDirectory(directory))
        return;
    const std::string parent = ParentOf(directory);
    if (parent != directory)
        MakeDirectories(parent);
    if (::mkdir(directory.c_str(), 0700) == 0)
        SyncDirectory(parent);
}

// Wakes a writer that waits for the lock as soon as another writer closes
// the log, which is when the lock comes free. Sleeping blindly between tries
// let writers appending back to back take the lock again and again before a
// sleeper looked, until it gave up. Without inotify it only sleeps.
class CloseWatch {
public:
    CloseWatch() = default;
    ~CloseWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CloseWatch(const CloseWatch&) = delete;
    CloseWatch& operator=(const CloseWatch&) = delete;

    bool Started() const { return started_; }
    void Start(const std::string& path)
    {
        started_ = true;
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_CLOSE_WRITE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // Returns after a close of the log or after at most `longest`.
    void Await(std::chrono::steady_clock::duration longest)
    {
        if (fd_ < 0) {
            std::this_thread::sleep_for(longest);
            return;
        }
        pollfd ready{fd_, POLLIN, 0};
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(longest).count();
        if (::poll(&ready, 1, static_cast<int>(milliseconds)) > 0) {
            char events[1024];
            while (::read(fd_, events, sizeof events) > 0) {
            }
        }
    }

private:
    int fd_ = -1;
    bool started_ = false;
};

class PosixClock final : public Clock {
public:
    UtcTimeOfDay UtcNow() override
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::tm utc{};
        ::gmtime_r(&now.tv_sec, &utc);
        return {static_cast<unsigned>(utc.tm_hour), static_cast<unsigned>(utc.tm_min),
                static_cast<unsigned>(std::min(utc.tm_sec, 59)), static_cast<unsigned>(now.tv_nsec / 1000000)};
    }

    LocalDate Today() override
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
    }
};

class PosixLocaleSource final : public Locale {
public:
    LocaleDateSettings DateSettings() override { return ReadLocaleDateSettings(); }
};

class PosixFiles final : public Files {
public:
    std::string WindowsDirectory() override
    {
        if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
            return data;
        if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
            return std::string(home) + "/.local/share";
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] != '\0')
            return std::string(user->pw_dir) + "/.local/share";
        throw IoError(IoCode::PathNotFound);
    }

    std::string PathSeparator() const override { return "/"; }

    bool Exists(const std::string& path) override
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    }

    Failure OpenRead(const std::string& path, FileHandle& handle) override
    {
        return Open(path, O_RDONLY, false, handle);
    }

    Failure OpenAppend(const std::string& path, FileHandle& handle) override
    {
        return Open(path, O_RDWR, true, handle);
    }

    // Never truncates: should another instance create the log between our
    // existence test and this call, its record stays and ours follows it.
    // The directory's new entry is synced too, so that a new log outlives a
    // crash of the machine together with its first record.
    Failure Create(const std::string& path, FileHandle& handle) override
    {
        auto failure = Open(path, O_RDWR | O_CREAT, true, handle);
        if (failure && failure->Code() == IoCode::PathNotFound) {
            MakeDirectories(ParentOf(path));
            failure = Open(path, O_RDWR | O_CREAT, true, handle);
        }
        if (!failure)
            SyncDirectory(ParentOf(path));
        return failure;
    }

    Failure Size(FileHandle handle, std::uint64_t& size) override
    {
        struct stat st {};
        if (::fstat(Fd(handle), &st) != 0)
            return IoError::Unlisted(errno);
        size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
        return std::nullopt;
    }

    Failure Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin) override
    {
        if (::lseek(Fd(handle), offset, origin == SeekOrigin::Begin ? SEEK_SET : SEEK_END) < 0)
            return IoError::Unlisted(errno);
        return std::nullopt;
    }

    Failure Truncate(FileHandle handle) override
    {
        const off_t at = ::lseek(Fd(handle), 0, SEEK_CUR);
        if (at < 0 || ::ftruncate(Fd(handle), at) != 0)
            return ErrorFor(errno, {});
        return std::nullopt;
    }

    Failure Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override
    {
        ssize_t n;
        do {
            n = ::read(Fd(handle), buffer, count);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            if (errno == EAGAIN)  // an empty FIFO: nothing more to read
                n = 0;
            else
                return ErrorFor(errno, {});
        }
        got = static_cast<std::size_t>(n);
        return std::nullopt;
    }

    Failure Write(FileHandle handle, const void* data, std::size_t count) override
    {
        const char* bytes = static_cast<const char*>(data);
        while (count > 0) {
            const ssize_t n = ::write(Fd(handle), bytes, count);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ErrorFor(errno, {});
            if (n == 0)
                return IoError(IoCode::DiskFull);
            bytes += n;
            count -= static_cast<std::size_t>(n);
        }
        return std::nullopt;
    }

    Failure Sync(FileHandle handle) override
    {
        // EINVAL: a file that cannot be synced (a FIFO, a device) has nothing to sync.
        if (::fsync(Fd(handle)) != 0 && errno != EINVAL && errno != EROFS)
            return ErrorFor(errno, {});
        return std::nullopt;
    }

    Failure Close(FileHandle handle) override
    {
        // The descriptor is gone whatever close() says; EINTR is not a failure.
        if (::close(Fd(handle)) != 0 && errno != EINTR)
            return ErrorFor(errno, {});
        return std::nullopt;
    }

private:
    // The log is a regular file. Anything else in its place, directly or
    // through a link, is refused as a file that may not be used: a FIFO
    // (reading would wait for a writer, appending would write into a pipe),
    // a socket (which open() refuses with ENXIO), a character or block device
    // (/dev/zero has no end to read to, /dev/null takes records and keeps
    // none). O_NONBLOCK keeps the open of a FIFO from waiting, O_NOCTTY keeps
    // a terminal from becoming ours, and the test is made on the descriptor
    // opened, so nothing can be swapped in between. (A directory of the
    // log's name is no file to Exists(): nothing is read from it, and the
    // append's create fails with EISDIR, code 5 as well.)
    static Failure Open(const std::string& path, int flags, bool exclusive, FileHandle& handle)
    {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
        if (fd < 0)
            return errno == ENXIO ? IoError(IoCode::AccessDenied) : ErrorFor(errno, path);
        struct stat st {};
        if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
            ::close(fd);
            return IoError(IoCode::AccessDenied);
        }
        if (exclusive) {
            if (auto failure = Lock(fd, path)) {
                ::close(fd);
                return failure;
            }
        }
        handle = fd;
        return std::nullopt;
    }

    static Failure Lock(int fd, const std::string& path)
    {
        const auto giveUp = std::chrono::steady_clock::now() + AppendLockPatience;
        CloseWatch closes;
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return std::nullopt;
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL)
                return std::nullopt;  // a file system without locks: go on unlocked
            if (error != EWOULDBLOCK)
                return IoError::Unlisted(error);
            const auto now = std::chrono::steady_clock::now();
            if (now >= giveUp)
                return IoError(IoCode::SharingViolation);
            if (!closes.Started()) {
                closes.Start(path);
                continue;  // the holder may have closed before the watch began
            }
            closes.Await(std::min<std::chrono::steady_clock::duration>(LockRetryPause, giveUp - now));
        }
    }
};

}  // namespace

Clock& NativeClock()
{
    static PosixClock clock;
    return clock;
}

Locale& NativeLocale()
{
    static PosixLocaleSource locale;
    return locale;
}

Files& NativeFiles()
{
    static PosixFiles files;
    return files;
}

}  // namespace Platform
