// The log's file layer on Linux: where the log lives, what it syncs, how
// errors read, what it refuses in the log's place, the lock between two
// appending programs, refusals that root cannot bypass.

#include "AskState.h"
#include "Fortune.h"
#include "PosixPlatform.h"
#include "PredictionLog.h"
#include "FixedPlatform.h"
#include "ForwardingFiles.h"
#include "Raised.h"
#include "ScopedEnv.h"
#include "TempDirectory.h"
#include "TempLogFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What this program's fsync() calls synced, by device and inode, in order.
std::vector<std::pair<dev_t, ino_t>> synced;

}  // namespace

// The link wraps fsync() (tests/core/CMakeLists.txt): the file layer's calls
// come here, and what each one synced is noted.
extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        synced.emplace_back(st.st_dev, st.st_ino);
    return __real_fsync(fd);
}

namespace {

using TestSupport::ScopedEnv;

// The native file layer with the log in XDG_DATA_HOME = dataHome.
struct NativeLog {
    explicit NativeLog(const fs::path& dataHome) : env("XDG_DATA_HOME", dataHome.string()) {}
    TestSupport::FixedClock clock;
    TestSupport::FixedLocale locale;
    Platform::ScopedPlatform scope{&clock, &locale, &Platform::NativeFiles()};
    ScopedEnv env;
};

int AppendCode()
{
    try {
        PredictionLog::AppendPrediction("Ann", "6/19/96", "Will it rain?", "Maybe");
    } catch (const IoError& error) {
        return error.Code();
    }
    return 0;
}

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- where the log lives ----------------------------------------------------

struct DirectoryCase {
    std::optional<std::string> dataHome, home;
    std::string path;
};

void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.dataHome.value_or("(unset)").substr(0, 40) << " -> " << c.path.substr(0, 40); }

class LogLocation : public testing::TestWithParam<DirectoryCase> {};

TEST_P(LogLocation, FollowsTheXdgDataHomeRules)
{
    ScopedEnv dataHome("XDG_DATA_HOME", GetParam().dataHome);
    ScopedEnv home("HOME", GetParam().home);
    Platform::ScopedPlatform scope(nullptr, nullptr, &Platform::NativeFiles());
    EXPECT_EQ(PredictionLog::LogFilePath(), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, LogLocation,
    testing::Values(DirectoryCase{"/data/u", "/home/u", "/data/u/varlun.txt"},
                    DirectoryCase{"/data/u/", "/home/u", "/data/u//varlun.txt"},
                    DirectoryCase{"relative/data", "/home/u", "/home/u/.local/share/varlun.txt"},
                    DirectoryCase{"", "/home/u", "/home/u/.local/share/varlun.txt"},
                    DirectoryCase{std::nullopt, "/home/u", "/home/u/.local/share/varlun.txt"},
                    DirectoryCase{"/" + std::string(600, 'd'), "/h", "/" + std::string(600, 'd') + "/varlun.txt"}));

TEST(LogLocation, AMissingDirectoryIsNoLogAndTheFirstAppendCreatesItPrivate)
{
    TestSupport::TempLogFiles temp;
    const fs::path dataHome = temp.Directory() / "new" / "share";
    NativeLog log(dataHome);

    std::vector<std::string> lines;
    PredictionLog::ReadPredictions([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(fs::exists(temp.Directory() / "new"));

    EXPECT_EQ(AppendCode(), 0);
    EXPECT_EQ(Slurp(dataHome / "varlun.txt"), "Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n");
    for (const fs::path& made : {temp.Directory() / "new", dataHome}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}

// Another instance created the log between the existence test and the
// create: the create opens it as it stands, and the new record follows the
// other's.
TEST(Creating, NeverTruncatesALogThatAppearedAfterTheExistenceTest)
{
    struct MissTheLogOnce final : TestSupport::ForwardingFiles {
        bool miss = true;
        bool Exists(const std::string& path) override
        {
            if (!miss)
                return ForwardingFiles::Exists(path);
            miss = false;
            return false;
        }
    } files;
    const TestSupport::TempDirectory dataHome;
    ScopedEnv env("XDG_DATA_HOME", dataHome.Path().string());
    TestSupport::FixedClock clock;
    TestSupport::FixedLocale locale;
    Platform::ScopedPlatform scope(&clock, &locale, &files);
    const std::string other = "Bob 6/19/96 Question: First? Answer: Yes\r\n";
    std::ofstream(dataHome.Path() / "varlun.txt", std::ios::binary) << other;

    EXPECT_EQ(AppendCode(), 0);
    EXPECT_FALSE(files.miss);
    EXPECT_EQ(Slurp(dataHome.Path() / "varlun.txt"), other + "Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n");
}

// What was synced since the last call, sorted, each file by the name of the
// path it is ("other" for none of them).
using NamedPaths = std::vector<std::pair<std::string, fs::path>>;
std::vector<std::string> TakeSynced(const NamedPaths& named)
{
    std::vector<std::string> names;
    for (const auto& file : synced) {
        std::string name = "other";
        for (const auto& [candidate, path] : named) {
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0 && file == std::pair{st.st_dev, st.st_ino})
                name = candidate;
        }
        names.push_back(name);
    }
    synced.clear();
    std::sort(names.begin(), names.end());
    return names;
}

// The append that makes the log syncs its directory too, so that after a
// power failure the log is there with its first record; the appends after
// it sync the log alone.
TEST(Creating, SyncsTheNewLogsDirectoryOnce)
{
    TestSupport::TempLogFiles temp;
    NativeLog log(temp.Directory());
    synced.clear();

    const NamedPaths named{{"the log", temp.LogPath()}, {"the directory", temp.Directory()}};

    EXPECT_EQ(AppendCode(), 0);
    EXPECT_EQ(TakeSynced(named), (std::vector<std::string>{"the directory", "the log"}));
    EXPECT_EQ(AppendCode(), 0);
    EXPECT_EQ(TakeSynced(named), std::vector<std::string>{"the log"});
}

// A data directory that does not exist yet is made, two levels deep here:
// each new directory's entry is synced in its parent as well, or the log
// and its record could go with it at a power failure.
TEST(Creating, SyncsTheParentOfEachDirectoryItMakes)
{
    TestSupport::TempLogFiles temp;
    const fs::path data = temp.Directory() / "share" / "data";
    NativeLog log(data);
    synced.clear();

    ASSERT_EQ(AppendCode(), 0);
    EXPECT_EQ(TakeSynced({{"the log", data / "varlun.txt"},
                          {"data", data},
                          {"share", data.parent_path()},
                          {"the temporary directory", temp.Directory()}}),
              (std::vector<std::string>{"data", "share", "the log", "the temporary directory"}));
}

// --- error numbers ------------------------------------------------------------

struct ErrnoCase {
    int error;
    int code;
    std::string message;
};

void PrintTo(const ErrnoCase& c, std::ostream* os) { *os << "errno " << c.error << " -> " << c.code; }

class ErrorNumbers : public testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrorNumbers, MapByTheirCondition)
{
    const IoError error = Platform::ErrorFromErrno(GetParam().error, "/tmp/varlun.txt");
    EXPECT_EQ(error.Code(), GetParam().code);
    EXPECT_EQ(error.Message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ErrorNumbers,
    testing::Values(ErrnoCase{ENOENT, 2, "File not found"}, ErrnoCase{ENOTDIR, 3, "Invalid filename"},
                    ErrnoCase{ENAMETOOLONG, 3, "Invalid filename"}, ErrnoCase{EMFILE, 4, "Too many open files"},
                    ErrnoCase{ENFILE, 4, "Too many open files"}, ErrnoCase{EACCES, 5, "File access denied"},
                    ErrnoCase{EPERM, 5, "File access denied"}, ErrnoCase{EROFS, 5, "File access denied"},
                    ErrnoCase{EISDIR, 5, "File access denied"}, ErrnoCase{ENOSPC, 101, "Disk full"},
                    ErrnoCase{EDQUOT, 101, "Disk full"}, ErrnoCase{EIO, EIO, "I/O error 5"},
                    ErrnoCase{EXDEV, EXDEV, "I/O error 18"}, ErrnoCase{EPIPE, 32, "I/O error 32"}));

TEST(ErrorNumbers, NoSuchFileInAMissingDirectoryIsAnInvalidPath)
{
    EXPECT_EQ(Platform::ErrorFromErrno(ENOENT, "/no/such/directory/varlun.txt").Code(), 3);
}

// --- refusals as root would not see them --------------------------------------

// Anything but a regular file in the log's place, directly or through a
// link, is refused with code 5 by reading and by appending, at once and
// without waiting, and the refusal releases it for the next call; and a
// terminal there does not become the program's controlling terminal, whose
// hang-up would end it. (A directory of that name has its own behaviour,
// tested with the log's rules.)
enum class NotAFile { Fifo, FifoWithReader, Socket, NullDevice, ZeroDevice, FullDevice, LinkToFifo, Terminal };

struct NotAFileCase {
    std::string name;
    NotAFile kind;
};

void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }

class NotAFileInPlace : public testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFileInPlace, IsRefusedForReadingAndAppending)
{
    TestSupport::TempLogFiles temp;
    NativeLog log(temp.Directory());
    const std::string path = temp.LogPath().string();
    int reader = -1, socket = -1, terminal = -1;
    switch (GetParam().kind) {
    case NotAFile::Fifo:
    case NotAFile::FifoWithReader:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        if (GetParam().kind == NotAFile::FifoWithReader) {
            ASSERT_GE(reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), 0);
        }
        break;
    case NotAFile::LinkToFifo:
        ASSERT_EQ(::mkfifo((temp.Directory() / "fifo").c_str(), 0600), 0);
        fs::create_symlink("fifo", path);
        break;
    case NotAFile::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        ASSERT_GE(socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), 0);
        ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(socket, 1), 0);
        break;
    }
    case NotAFile::Terminal: {
        // A pseudo-terminal that no session has as its terminal yet.
        ASSERT_GE(terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), 0) << std::strerror(errno);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        char name[128] = {};
        ASSERT_EQ(::ptsname_r(terminal, name, sizeof name), 0);
        fs::create_symlink(name, path);
        break;
    }
    case NotAFile::NullDevice: fs::create_symlink("/dev/null", path); break;
    case NotAFile::ZeroDevice: fs::create_symlink("/dev/zero", path); break;
    case NotAFile::FullDevice: fs::create_symlink("/dev/full", path); break;
    }

    // Read and append twice in a row, the second time after the first
    // refusals, all in one child process under a watchdog: an open that
    // waits for a FIFO's other end, or a read of a device without end,
    // fails here in seconds, saying which step it was. The child leads a
    // session of its own without a controlling terminal, as a program
    // started from a desktop does: there, opening a terminal would make it
    // the session's.
    const TestSupport::Watched watched = TestSupport::UnderWatchdog(
        "reading and appending with a " + GetParam().name + " in the log's place", [](const TestSupport::Say& say) {
            if (::setsid() < 0) {
                say("no session of its own\n");
                return;
            }
            for (int attempt = 0; attempt < 2; ++attempt) {
                say("read: ");
                say(testing::PrintToString(
                        TestSupport::RaisedBy([] { PredictionLog::ReadPredictions([](std::string_view) {}); }))
                    + "\n");
                say("append: ");
                say(testing::PrintToString(TestSupport::RaisedBy([] {
                        PredictionLog::AppendPrediction("Ann", "6/19/96", "Will it rain?", "Maybe");
                    }))
                    + "\n");
            }
            const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
            say(tty < 0 ? "no controlling terminal\n" : "a controlling terminal\n");
            if (tty >= 0)
                ::close(tty);
        });
    EXPECT_TRUE(watched.finished) << watched.stopped;
    const std::string denied = testing::PrintToString(TestSupport::Raised{5, "File access denied"});
    if (watched.finished) {
        EXPECT_EQ(watched.said, "read: " + denied + "\nappend: " + denied + "\nread: " + denied + "\nappend: " + denied
                                    + "\nno controlling terminal\n");
    }
    if (reader >= 0) {
        char byte = 0;
        EXPECT_LE(::read(reader, &byte, 1), 0) << "a record went into the pipe";
        ::close(reader);
    }
    if (socket >= 0)
        ::close(socket);
    if (terminal >= 0)
        ::close(terminal);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFileInPlace,
    testing::Values(NotAFileCase{"fifo", NotAFile::Fifo}, NotAFileCase{"fifo_with_a_reader", NotAFile::FifoWithReader},
                    NotAFileCase{"link_to_a_fifo", NotAFile::LinkToFifo}, NotAFileCase{"socket", NotAFile::Socket},
                    NotAFileCase{"link_to_dev_null", NotAFile::NullDevice},
                    NotAFileCase{"link_to_dev_zero", NotAFile::ZeroDevice},
                    NotAFileCase{"link_to_dev_full", NotAFile::FullDevice},
                    NotAFileCase{"link_to_a_pseudo_terminal", NotAFile::Terminal}),
    [](const testing::TestParamInfo<NotAFileCase>& info) { return info.param.name; });

// Runs fn in a child process as an unprivileged user (root bypasses file
// permission bits) and returns its exit status.
template <typename Fn>
int AsUnprivilegedUser(Fn fn)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(200);
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(Refusals, AReadOnlyLogIsFileAccessDeniedAndStaysAsItWas)
{
    TestSupport::TempLogFiles temp;
    fs::permissions(temp.Directory(), fs::perms::all, fs::perm_options::replace);
    temp.WriteLog("old\r\n");
    fs::permissions(temp.LogPath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    NativeLog log(temp.Directory());

    EXPECT_EQ(AsUnprivilegedUser([] { return AppendCode(); }), 5);
    EXPECT_EQ(temp.ReadLog(), "old\r\n");
}

// Runs fn in a child process that sees, at directory, a file system of its
// own of a few pages, filled to the last byte before fn runs: a real full
// disk that neither root nor the rest of the machine notices (the mount lives
// in the child's own mount namespace and goes with it). Returns fn's exit
// status, or nullopt where the system lets the child make no such namespace.
template <typename Fn>
std::optional<int> OnAFullDisk(const fs::path& directory, Fn fn)
{
    constexpr int CannotMount = 77;
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // As an ordinary user, a user namespace of its own gives the right to
        // mount; the user keeps its own ids in it.
        if (uid != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                ::_exit(CannotMount);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << uid << ' ' << uid << " 1";
            std::ofstream("/proc/self/gid_map") << gid << ' ' << gid << " 1";
        } else if (::unshare(CLONE_NEWNS) != 0) {
            ::_exit(CannotMount);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=16k") != 0)
            ::_exit(CannotMount);
        {
            std::ofstream filler(directory / "filler", std::ios::binary);
            const std::string page(4096, 'x');
            while (filler.write(page.data(), static_cast<std::streamsize>(page.size())) && filler.flush()) {
            }
        }
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == CannotMount)
        return std::nullopt;
    return WEXITSTATUS(status);
}

TEST(Refusals, AFullDiskIsDiskFullAndTheLogIsReleased)
{
    TestSupport::TempLogFiles temp;
    NativeLog log(temp.Directory());
    const std::optional<int> status = OnAFullDisk(temp.Directory(), [] {
        const int first = AppendCode();
        const int second = AppendCode();
        // Both codes in one status: 101 for a full disk, each time.
        return first == 101 && second == 101 ? 0 : 1 + (first == 101);
    });
    if (!status)
        GTEST_SKIP() << "no mount namespace of its own can be made here";
    EXPECT_NE(status, 2) << "the first append gave Disk full, the second did not: the first left the log held";
    EXPECT_EQ(status, 0) << "an append to a full disk did not give Disk full";
}

// --- two programs on one log ---------------------------------------------------

TEST(Lock, AnAppendWaitsItsPatienceForAnotherWriterThenFailsWith32)
{
    TestSupport::TempLogFiles temp;
    temp.WriteLog("old\r\n");
    NativeLog log(temp.Directory());
    const int other = ::open(temp.LogPath().c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TestSupport::RaisedBy([&] { PredictionLog::AppendPrediction("Ann", "6/19/96", "q", "Yes"); }),
              (TestSupport::Raised{32, "I/O error 32"}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, Platform::AppendLockPatience);

    // Readers are not kept out by a writer.
    std::vector<std::string> lines;
    PredictionLog::ReadPredictions([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, std::vector<std::string>{"old"});

    ::close(other);
    EXPECT_EQ(AppendCode(), 0);
    EXPECT_EQ(temp.ReadLog(), "old\r\nAnn 6/19/96 Question: Will it rain? Answer: Maybe\r\n");
}

// A child process stopped and reaped when this goes, also when a test
// fails before it ended.
struct ChildProcess {
    pid_t pid = -1;
    ~ChildProcess()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Its exit status once it has ended by itself; -1 when it did not exit.
    int Wait()
    {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, 0);
        pid = -1;
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Another instance holds the lock for a second and a half, as one does whose
// fsync waits for a busy disk: the append waits for it, and its record
// follows the other's, instead of being lost to an "I/O error 32" box.
TEST(Lock, AnAppendOutwaitsAnotherWriterHoldingTheLockForASecondAndAHalf)
{
    constexpr auto Holding = std::chrono::milliseconds(1500);
    TestSupport::TempLogFiles temp;
    temp.WriteLog("old\r\n");
    NativeLog log(temp.Directory());
    const std::string path = temp.LogPath().string();
    const std::string others = "Bob 6/19/96 Question: First? Answer: Yes\r\n";

    // The other program takes the lock, says so down the pipe, holds it,
    // appends its record and lets go as it ends.
    int sign[2];
    ASSERT_EQ(::pipe2(sign, O_CLOEXEC), 0);
    ChildProcess holder;
    holder.pid = ::fork();
    ASSERT_GE(holder.pid, 0);
    if (holder.pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(sign[0]);
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(sign[1], "L", 1) != 1)
            ::_exit(1);
        std::this_thread::sleep_for(Holding);
        ::_exit(::write(fd, others.data(), others.size()) == static_cast<ssize_t>(others.size()) ? 0 : 1);
    }
    ::close(sign[1]);
    char held = 0;
    const ssize_t got = ::read(sign[0], &held, 1);
    ::close(sign[0]);
    ASSERT_EQ(got, 1) << "the other program did not take the lock";

    // Under a watchdog of a few times the holding.
    const TestSupport::Watched watched = TestSupport::UnderWatchdog(
        "an append while another program holds the lock",
        [](const TestSupport::Say& say) {
            say(testing::PrintToString(TestSupport::RaisedBy(
                [] { PredictionLog::AppendPrediction("Ann", "6/19/96", "Will it rain?", "Maybe"); })));
        },
        {Holding * 4});
    EXPECT_TRUE(watched.finished) << watched.stopped;
    EXPECT_EQ(watched.said, testing::PrintToString(TestSupport::Raised{}));
    EXPECT_EQ(holder.Wait(), 0) << "the other program failed to append";
    EXPECT_EQ(temp.ReadLog(), "old\r\n" + others + "Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n");
}

// Programs appending back to back free the lock only for a moment between
// two records; each one waiting for it must still get it within its
// patience, every time.
TEST(Lock, WritersAppendingBackToBackAreNeverRefused)
{
    TestSupport::TempLogFiles temp;
    NativeLog log(temp.Directory());
    std::vector<pid_t> writers;
    for (int k = 0; k < 4; ++k) {
        writers.push_back(::fork());
        if (writers.back() == 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < until)
                if (const int code = AppendCode(); code != 0)
                    ::_exit(code);
            ::_exit(0);
        }
    }
    for (const pid_t child : writers) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a writer was refused with that code";
    }
}

TEST(Lock, TwoProgramsAppendingAtOnceLoseAndInterleaveNothing)
{
    TestSupport::TempLogFiles temp;
    NativeLog log(temp.Directory());
    constexpr int Writers = 2, Records = 200;
    // Long questions, so that every record takes several pieces.
    const std::string question(300, 'q');

    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int r = 0; r < Records; ++r) {
                try {
                    PredictionLog::AppendPrediction("w" + std::to_string(w) + "r" + std::to_string(r), "6/19/96",
                                                    question, "Yes");
                } catch (const IoError&) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::map<std::string, int> seen;
    std::istringstream in(temp.ReadLog());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        ASSERT_TRUE(line.ends_with(" 6/19/96 Question: " + question + " Answer: Yes\r")) << line.substr(0, 60);
        ++seen[line.substr(0, line.find(' '))];
    }
    EXPECT_EQ(count, Writers * Records);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(Writers * Records));
}

}  // namespace
