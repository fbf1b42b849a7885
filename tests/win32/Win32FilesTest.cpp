// What only the Win32 file layer shows: the sharing modes other programs meet,
// a read-only log, the codes the system gives for a missing file or
// directory, and the Windows directory with the backslash before the name.

#include "AskState.h"
#include "FixedPlatform.h"
#include "ForwardingFiles.h"
#include "Fortune.h"
#include "IoError.h"
#include "Platform.h"
#include "PredictionLog.h"
#include "Raised.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Platform::FileHandle;
using Platform::Files;

using TestSupport::ReadWhole;
using TestSupport::WriteWhole;

// The native file layer, with a fresh temporary directory standing in for
// the Windows directory. The directory can be reported with a trailing
// backslash, as the system reports a drive root.
class TempWindowsDirectory final : public TestSupport::ForwardingFiles {
public:
    // Makes a directory of its own for each instance, so tests running side by side in other
    // processes never share a log. Both paths start out the same; only ReportWithTrailingBackslash
    // sets them apart.
    TempWindowsDirectory()
    {
        char temp[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathA(sizeof temp, temp);
        std::string base(temp, length);
        // GetTempPathA ends its path with a backslash and the name below adds one, so "C:\Temp\"
        // is cut to "C:\Temp" first.
        if (!base.empty() && base.back() == '\\')
            base.pop_back();
        // Shared by all instances in the process: two made within one tick of GetTickCount still
        // get different names.
        static unsigned serial = 0;
        for (;;) {
            directory_ = base + "\\varolune-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(GetTickCount()) + "-" + std::to_string(serial++);
            if (CreateDirectoryA(directory_.c_str(), nullptr))
                break;
            // Only a name already taken is worth another try, and the serial has moved on by then,
            // so the next name differs. Other errors would come back on every round and keep the
            // loop going for ever.
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                throw std::runtime_error("cannot create a temporary directory");
        }
        reported_ = directory_;
    }

    // The order matters: DeleteFileA refuses a read-only file, so the attribute is reset first,
    // and RemoveDirectoryA takes only an empty directory, so the log and the "missing"
    // subdirectory go before their parent. Results are ignored, since many tests leave one or the
    // other uncreated. A test that puts another name in here would leave the directory behind.
    ~TempWindowsDirectory() override
    {
        const std::string log = LogPath();
        SetFileAttributesA(log.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(log.c_str());
        RemoveDirectoryA((directory_ + "\\missing").c_str());
        RemoveDirectoryA(directory_.c_str());
    }

    const std::string& Directory() const { return directory_; }
    // The log's path, written the plain way.
    std::string LogPath() const { return directory_ + "\\varlun.txt"; }
    // Changes only what the program is told. Directory() and LogPath() keep the single backslash,
    // so a test can still look at the same file by its plain path.
    void ReportWithTrailingBackslash() { reported_ = directory_ + "\\"; }
    // The next existence test finds no log, as when another program creates
    // it right after that test.
    bool missTheLogOnce = false;

    std::string WindowsDirectory() override { return reported_; }
    // Clears the flag before answering, so just one call gets the false answer and later ones look
    // at the disk again. A test can also read the flag afterwards to see that the question was
    // asked at all.
    bool Exists(const std::string& path) override
    {
        if (missTheLogOnce) {
            missTheLogOnce = false;
            return false;
        }
        return ForwardingFiles::Exists(path);
    }

private:
    // Where the files really are; reported_ is the spelling given to the program.
    std::string directory_;
    std::string reported_;
};

// Another program's handle on a file, opened letting everybody else in, so
// that only the program's own sharing mode decides.
class OtherProgram {
public:
    // Failure to open is a result here, not an error: the tests compare Error() with the code they
    // expect.
    OtherProgram(const std::string& path, DWORD access)
        : handle_(CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)),
          error_(handle_ == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS)
    {
    }
    ~OtherProgram() { Release(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool Opened() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD Error() const { return error_; }
    // May be called early and again by the destructor, since the handle is marked invalid once
    // closed. Error() keeps the result of the opening, but Opened() turns false.
    void Release()
    {
        if (Opened())
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    // Must stay declared before error_: members are initialised in this order, and error_ needs
    // both the finished handle and the last error its CreateFileA call left.
    HANDLE handle_;
    DWORD error_;
};

const std::string AnnLine = "Ann 6/19/96 Question: Will it rain? Answer: Maybe";

// Puts the temporary directory in place of the Windows directory for the length of one test. The
// files member is declared before scope, so it exists when scope takes its address and is
// destroyed only after scope is gone.
class Win32Log : public testing::Test {
protected:
    TempWindowsDirectory files;
    Platform::ScopedPlatform scope{nullptr, nullptr, &files};

    void AppendBob() { PredictionLog::AppendPrediction("Bob", "6/20/96", "Sun?", "Yes"); }
    // Copies each line into a string of its own, because a string_view does not own its text.
    std::vector<std::string> ReadAll()
    {
        std::vector<std::string> lines;
        PredictionLog::ReadPredictions([&](std::string_view line) { lines.emplace_back(line); });
        return lines;
    }
};

// --- sharing ------------------------------------------------------------

enum class Hold { Append, Create, Read };

// One way for the program to hold the log, paired with one access that another program asks for
// meanwhile.
struct SharingCase {
    const char* name;
    Hold hold;          // how the program holds the log
    DWORD otherAccess;  // what another program then asks for
    DWORD otherError;   // ERROR_SUCCESS when it gets in
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const SharingCase& c, std::ostream* os) { *os << c.name; }

class WhileTheProgramHoldsTheLog : public Win32Log, public testing::WithParamInterface<SharingCase> {};

// The log is written first, because opening for append or for reading does not create one. The
// program's handle then has to be open before the other program tries, as the sharing mode under
// test is the one already in force.
TEST_P(WhileTheProgramHoldsTheLog, OthersMayOnlyDoTheOtherThing)
{
    const SharingCase& c = GetParam();
    WriteWhole(files.LogPath(), AnnLine + "\r\n");
    Files& native = Platform::NativeFiles();
    FileHandle handle{};
    // A Failure that tests true holds an error, so ASSERT_FALSE here means that the open
    // succeeded.
    const Platform::Failure opened = c.hold == Hold::Append ? native.OpenAppend(files.LogPath(), handle)
                                     : c.hold == Hold::Create ? native.Create(files.LogPath(), handle)
                                                              : native.OpenRead(files.LogPath(), handle);
    ASSERT_FALSE(opened) << opened->Message();

    OtherProgram other(files.LogPath(), c.otherAccess);
    EXPECT_EQ(other.Error(), c.otherError);
    other.Release();
    EXPECT_FALSE(native.Close(handle));
}

// Each hold is tried with both accesses. Appending and creating share reading but not writing;
// reading is the other way round, so a second reader is refused while a writer gets in.
INSTANTIATE_TEST_SUITE_P(
    Win32, WhileTheProgramHoldsTheLog,
    testing::Values(SharingCase{"AppendingLetsReadersIn", Hold::Append, GENERIC_READ, ERROR_SUCCESS},
                    SharingCase{"AppendingKeepsWritersOut", Hold::Append, GENERIC_WRITE, ERROR_SHARING_VIOLATION},
                    SharingCase{"CreatingLetsReadersIn", Hold::Create, GENERIC_READ, ERROR_SUCCESS},
                    SharingCase{"CreatingKeepsWritersOut", Hold::Create, GENERIC_WRITE, ERROR_SHARING_VIOLATION},
                    SharingCase{"ReadingLetsWritersIn", Hold::Read, GENERIC_WRITE, ERROR_SUCCESS},
                    SharingCase{"ReadingKeepsReadersOut", Hold::Read, GENERIC_READ, ERROR_SHARING_VIOLATION}),
    [](const testing::TestParamInfo<SharingCase>& info) { return std::string(info.param.name); });

// Windows checks sharing both ways: the append refuses to share writing, and that clashes with a
// writer who is already there, however much that writer shares. ERROR_SHARING_VIOLATION is the 32
// expected below.
TEST_F(Win32Log, AnotherWriterMakesTheAppendFailWithASharingViolationAndLosesNothing)
{
    WriteWhole(files.LogPath(), AnnLine + "\r\n");
    OtherProgram writer(files.LogPath(), GENERIC_WRITE);
    ASSERT_TRUE(writer.Opened());

    EXPECT_EQ(TestSupport::RaisedBy([&] { AppendBob(); }), (TestSupport::Raised{32, "I/O error 32"}));

    // Once the other program lets go, the next append goes through.
    writer.Release();
    // Read between the two appends, so that a partial record left by the failed one would show
    // here and not be mixed up with Bob's.
    EXPECT_EQ(ReadWhole(files.LogPath()), AnnLine + "\r\n");
    AppendBob();
    EXPECT_EQ(ReadWhole(files.LogPath()), AnnLine + "\r\nBob 6/20/96 Question: Sun? Answer: Yes\r\n");
}

// The same clash for the listing, whose open does not share reading: a reader already in makes it
// fail, and it works again once that reader has let go.
TEST_F(Win32Log, AnotherReaderMakesTheListingFailWithASharingViolation)
{
    WriteWhole(files.LogPath(), AnnLine + "\r\n");
    OtherProgram reader(files.LogPath(), GENERIC_READ);
    ASSERT_TRUE(reader.Opened());

    std::vector<std::string> lines;
    EXPECT_EQ(TestSupport::RaisedBy([&] { lines = ReadAll(); }).code, 32);
    EXPECT_TRUE(lines.empty());

    reader.Release();
    EXPECT_EQ(ReadAll(), std::vector<std::string>{AnnLine});
}

// --- creating ---------------------------------------------------------------

// Another program created the log between the existence test and the create:
// the create opens it as it stands, and the new record follows the other's.
TEST_F(Win32Log, TheCreateOfANewLogNeverTruncatesOneThatAppearedMeanwhile)
{
    WriteWhole(files.LogPath(), AnnLine + "\r\n");
    // The log is on disk, but the next existence test denies it, which sends the append down its
    // path for a new log. The flag found cleared afterwards proves that this test was made.
    files.missTheLogOnce = true;
    AppendBob();
    EXPECT_FALSE(files.missTheLogOnce);
    EXPECT_EQ(ReadWhole(files.LogPath()), AnnLine + "\r\nBob 6/20/96 Question: Sun? Answer: Yes\r\n");
}

// --- refusals and missing paths ----------------------------------------------

TEST_F(Win32Log, AReadOnlyLogIsAccessDeniedAndStaysAsItWas)
{
    // The closing 0x1A byte must survive the refused append, and the listing must not show it as
    // part of a line.
    WriteWhole(files.LogPath(), AnnLine + "\r\n\x1a");
    // The destructor of files takes the attribute off again, or the log could not be deleted.
    ASSERT_TRUE(SetFileAttributesA(files.LogPath().c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(TestSupport::RaisedBy([&] { AppendBob(); }), (TestSupport::Raised{5, "File access denied"}));
    EXPECT_EQ(ReadWhole(files.LogPath()), AnnLine + "\r\n\x1a");
    // Still listed.
    EXPECT_EQ(ReadAll(), std::vector<std::string>{AnnLine});
}

enum class Open { Read, Append, Create };

// A path below the temporary directory, how to open it, and the code and text expected back.
struct MissingCase {
    const char* name;
    Open open;
    const char* relativePath;
    int code;
    const char* message;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingPath : public Win32Log, public testing::WithParamInterface<MissingCase> {};

// The temporary directory exists but is empty, so "varlun.txt" lacks only the file and gives 2,
// while "missing\varlun.txt" lacks a directory on the way and gives 3. Creating has no row for the
// first case, since there it would succeed.
TEST_P(MissingPath, GivesTheSystemsCodeWithItsMessage)
{
    const MissingCase& c = GetParam();
    Files& native = Platform::NativeFiles();
    const std::string path = files.Directory() + "\\" + c.relativePath;
    FileHandle handle{};
    const Platform::Failure failure = c.open == Open::Read     ? native.OpenRead(path, handle)
                                      : c.open == Open::Append ? native.OpenAppend(path, handle)
                                                               : native.Create(path, handle);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Code(), c.code);
    EXPECT_EQ(failure->Message(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Win32, MissingPath,
    testing::Values(MissingCase{"ReadingAMissingFile", Open::Read, "varlun.txt", 2, "File not found"},
                    MissingCase{"AppendingToAMissingFile", Open::Append, "varlun.txt", 2, "File not found"},
                    MissingCase{"ReadingInAMissingDirectory", Open::Read, "missing\\varlun.txt", 3,
                                "Invalid filename"},
                    MissingCase{"CreatingInAMissingDirectory", Open::Create, "missing\\varlun.txt", 3,
                                "Invalid filename"}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// Goes from nothing to an empty file, which counts, then to a directory, which does not, nor does
// a file that is absent from it. The directory is called "missing" because the destructor of files
// removes that name.
TEST_F(Win32Log, OnlyAFileExists)
{
    Files& native = Platform::NativeFiles();
    EXPECT_FALSE(native.Exists(files.LogPath()));
    WriteWhole(files.LogPath(), "");
    EXPECT_TRUE(native.Exists(files.LogPath()));
    ASSERT_TRUE(CreateDirectoryA((files.Directory() + "\\missing").c_str(), nullptr));
    EXPECT_FALSE(native.Exists(files.Directory() + "\\missing"));
    EXPECT_FALSE(native.Exists(files.Directory() + "\\missing\\varlun.txt"));
}

// --- the handle calls --------------------------------------------------------

TEST_F(Win32Log, HandleCallsMoveReadCutAndReportTheFailedCallsCode)
{
    Files& native = Platform::NativeFiles();
    std::string bytes;
    // The letters run through the alphabet, so a read from a wrong offset shows: offset 290 holds
    // 'e', as 290 % 26 is 4.
    for (int i = 0; i < 300; ++i)
        bytes += static_cast<char>('a' + i % 26);

    FileHandle handle{};
    ASSERT_FALSE(native.Create(files.LogPath(), handle));
    EXPECT_FALSE(native.Write(handle, bytes.data(), bytes.size()));
    std::uint64_t size = 0;
    EXPECT_FALSE(native.Size(handle, size));
    EXPECT_EQ(size, 300u);

    // Ten bytes before the end of 300 is offset 290. The read asks for 32 bytes and gets the 10
    // that are left; the next one succeeds with none.
    EXPECT_FALSE(native.Seek(handle, -10, Platform::SeekOrigin::End));
    char tail[32] = {};
    std::size_t got = 0;
    EXPECT_FALSE(native.Read(handle, tail, sizeof tail, got));
    EXPECT_EQ(std::string(tail, got), bytes.substr(290));
    EXPECT_FALSE(native.Read(handle, tail, sizeof tail, got));
    EXPECT_EQ(got, 0u);  // the end of the file

    // Truncate takes no length but cuts at the current position, so the seek to 100 decides that
    // the first 100 bytes stay.
    EXPECT_FALSE(native.Seek(handle, 100, Platform::SeekOrigin::Begin));
    EXPECT_FALSE(native.Truncate(handle));
    EXPECT_FALSE(native.Sync(handle));
    EXPECT_FALSE(native.Close(handle));
    EXPECT_EQ(ReadWhole(files.LogPath()), bytes.substr(0, 100));

    // Writing through a handle opened for reading: the system's code 5.
    ASSERT_FALSE(native.OpenRead(files.LogPath(), handle));
    const Platform::Failure write = native.Write(handle, "x", 1);
    ASSERT_TRUE(write);
    EXPECT_EQ(write->Code(), 5);
    EXPECT_FALSE(native.Close(handle));

    // A handle that is no handle: code 6, which the table does not name.
    const Platform::Failure size6 = native.Size(0, size);
    ASSERT_TRUE(size6);
    EXPECT_EQ(size6->Code(), 6);
    EXPECT_EQ(size6->Message(), "I/O error 6");
}

// --- the Windows directory ---------------------------------------------------

TEST(Win32WindowsDirectory, IsAnExistingDirectoryAndTheLogSitsInIt)
{
    const std::string directory = Platform::NativeFiles().WindowsDirectory();
    // Stops a short result before the check of the drive's colon and backslash, as in
    // "C:\WINDOWS".
    ASSERT_GE(directory.size(), 3u);
    EXPECT_EQ(directory.substr(1, 2), ":\\") << directory;
    // A terminator or unused buffer space counted into the string's length would show up as a NUL.
    EXPECT_EQ(directory.find('\0'), std::string::npos);
    const DWORD attributes = GetFileAttributesA(directory.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so a missing path has to
    // be ruled out before that bit means anything.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << directory;
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_EQ(PredictionLog::WindowsDirectory(), directory);
    EXPECT_EQ(PredictionLog::LogFilePath(), directory + "\\varlun.txt");
}

// The log's path is the directory, a backslash and the name, with no look at how the directory
// ends. Windows takes the doubled backslash as one separator, so both records land in the file
// that LogPath() names.
TEST_F(Win32Log, ADirectoryReportedWithATrailingBackslashGetsTwoAndTheLogStillWorks)
{
    files.ReportWithTrailingBackslash();
    EXPECT_EQ(PredictionLog::LogFilePath(), files.Directory() + "\\\\varlun.txt");

    PredictionLog::AppendPrediction("Ann", "6/19/96", "Will it rain?", "Maybe");
    AppendBob();
    EXPECT_EQ(ReadWhole(files.LogPath()), AnnLine + "\r\nBob 6/20/96 Question: Sun? Answer: Yes\r\n");
    EXPECT_EQ(ReadAll(), (std::vector<std::string>{AnnLine, "Bob 6/20/96 Question: Sun? Answer: Yes"}));
}

// Wine's ntdll exports wine_get_version, and the one in Windows does not.
bool RunningUnderWine()
{
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The whole Ask command on the real Windows directory. Only in Wine's
// throw-away prefix: a real Windows directory is no place for a test's file.
TEST(Win32WindowsDirectory, AnAskWithSavingWritesTheLogIntoTheRealWindowsDirectory)
{
    if (!RunningUnderWine())
        GTEST_SKIP() << "writes into the Windows directory; only done under Wine";
    const std::string log = PredictionLog::LogFilePath();
    // An existing log is never touched, so the deletion further down can only remove what this
    // test wrote.
    if (Platform::NativeFiles().Exists(log))
        GTEST_SKIP() << log << " already exists; left alone";

    TestSupport::FixedClock clock;  // midnight: "Yes"
    Platform::ScopedPlatform scope(&clock);
    PredictionLog::LoadDateSettings();
    PlainAskState state;
    state.name = "Ann";
    state.question = "Will it rain?";
    Fortune::AskQuestion(state);

    const std::string bytes = ReadWhole(log);
    // Deleted as soon as its bytes are in memory, whatever the checks below find. The expected
    // date comes from CurrentDateText under the same clock and settings, so it fits every locale.
    DeleteFileA(log.c_str());
    EXPECT_EQ(state.answer, "Yes");
    EXPECT_EQ(state.question, "");
    EXPECT_EQ(bytes, "Ann " + PredictionLog::CurrentDateText() + " Question: Will it rain? Answer: Yes\r\n");
}

}  // namespace
