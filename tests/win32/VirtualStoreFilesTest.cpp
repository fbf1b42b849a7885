// The log's VirtualStore twin, over a temporary directory that stands in for
// the Windows directory and another that stands in for the user's local
// application data: which file each open takes, the copy of a log that the
// directory refuses to write, and what a copy that fails leaves behind.
// The real Windows directory, made unwritable, and the token that decides
// are in UserLogTest.cpp.

#include "ForwardingFiles.h"
#include "IoError.h"
#include "Platform.h"
#include "PredictionLog.h"
#include "Raised.h"
#include "TempDirectory.h"
#include "TempLogFiles.h"
#include "VirtualStoreFiles.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using TestSupport::Call;
using TestSupport::ReadWhole;
using TestSupport::WriteWhole;

const std::string AnnLine = "Ann 6/19/96 Question: Will it rain? Answer: Maybe";
const std::string BobLine = "Bob 6/20/96 Question: Sun? Answer: Yes";

// --- which path has a twin ---------------------------------------------------

class ReportedWindowsDirectory final : public TestSupport::ForwardingFiles {
public:
    explicit ReportedWindowsDirectory(std::string directory) : directory_(std::move(directory)) {}
    std::string WindowsDirectory() override { return directory_; }

private:
    std::string directory_;
};

struct TwinCase {
    const char* name;
    const char* windowsDirectory;
    const char* path;
    const char* twin;  // nullptr: none
};

void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.name; }

class TwinPath : public testing::TestWithParam<TwinCase> {};

TEST_P(TwinPath, IsThePathWithoutItsDriveUnderTheStore)
{
    const TwinCase& c = GetParam();
    ReportedWindowsDirectory files(c.windowsDirectory);
    Platform::VirtualStoreFiles redirected(files, "C:\\Users\\u\\AppData\\Local\\VirtualStore");
    const std::optional<std::string> twin = redirected.TwinOf(c.path);
    if (c.twin)
        EXPECT_EQ(twin, std::optional<std::string>(c.twin));
    else
        EXPECT_EQ(twin, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Win32, TwinPath,
    testing::Values(
        TwinCase{"TheLog", "C:\\Windows", "C:\\Windows\\varlun.txt",
                 "C:\\Users\\u\\AppData\\Local\\VirtualStore\\Windows\\varlun.txt"},
        TwinCase{"InAnotherCase", "C:\\Windows", "c:\\WINDOWS\\varlun.txt",
                 "C:\\Users\\u\\AppData\\Local\\VirtualStore\\Windows\\varlun.txt"},
        TwinCase{"OfADriveRootWithTwoBackslashes", "D:\\", "D:\\\\varlun.txt",
                 "C:\\Users\\u\\AppData\\Local\\VirtualStore\\varlun.txt"},
        TwinCase{"NotInAFolderThatOnlyBeginsAlike", "C:\\Windows", "C:\\WindowsApps\\varlun.txt", nullptr},
        TwinCase{"NotOnAnotherDrive", "C:\\Windows", "D:\\Windows\\varlun.txt", nullptr},
        TwinCase{"NotOfTheDirectoryItself", "C:\\Windows", "C:\\Windows\\", nullptr}),
    [](const testing::TestParamInfo<TwinCase>& info) { return std::string(info.param.name); });

// --- the twin over real files ------------------------------------------------

// The log in a temporary "Windows directory" (with the fault injection of
// TempLogFiles), the store in another temporary directory.
class VirtualStore : public testing::Test {
protected:
    ~VirtualStore() override
    {
        // A read-only file would stay behind the temporary directory's removal.
        SetFileAttributesA(Original().c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    TestSupport::TempLogFiles files;
    TestSupport::TempDirectory localAppData;
    const std::string store = (localAppData.Path() / "VirtualStore").string();
    Platform::VirtualStoreFiles redirected{files, store};
    Platform::ScopedPlatform scope{nullptr, nullptr, &redirected};

    std::string Original() const { return files.LogPath().string(); }
    std::string Twin() { return redirected.TwinOf(Original()).value(); }
    bool Found(const std::string& path) const { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // An original that the directory refuses to write, as the Windows
    // directory refuses an ordinary user.
    void WriteRefusedOriginal(const std::string& bytes)
    {
        WriteWhole(Original(), bytes);
        ASSERT_TRUE(SetFileAttributesA(Original().c_str(), FILE_ATTRIBUTE_READONLY));
    }
    void WriteTwin(const std::string& bytes)
    {
        const std::string twin = Twin();
        for (std::size_t at = store.size(); at != std::string::npos; at = twin.find('\\', at + 1))
            CreateDirectoryA(twin.substr(0, at).c_str(), nullptr);
        WriteWhole(twin, bytes);
    }

    static void AppendBob() { PredictionLog::AppendPrediction("Bob", "6/20/96", "Sun?", "Yes"); }
    static std::vector<std::string> ReadAll()
    {
        std::vector<std::string> lines;
        PredictionLog::ReadPredictions([&](std::string_view line) { lines.emplace_back(line); });
        return lines;
    }
};

TEST_F(VirtualStore, AWritableDirectoryIsUsedAsItStandsAndNoStoreIsMade)
{
    PredictionLog::AppendPrediction("Ann", "6/19/96", "Will it rain?", "Maybe");  // creates it
    AppendBob();
    EXPECT_EQ(ReadWhole(Original()), AnnLine + "\r\n" + BobLine + "\r\n");
    EXPECT_EQ(ReadAll(), (std::vector<std::string>{AnnLine, BobLine}));
    EXPECT_FALSE(Found(store));
}

// A log of more than one copying piece, with every byte value in it (a byte
// 26 and bare line ends too, far enough from the end to stay).
std::string LargeLog()
{
    std::string bytes;
    for (int round = 0; round < 300; ++round)
        for (int value = 0; value < 256; ++value)
            bytes += static_cast<char>(value);
    return bytes + "\r\n" + AnnLine + "\r\n";
}

TEST_F(VirtualStore, ARefusedLogIsCopiedByteForByteAndTheRecordGoesToTheCopy)
{
    const std::string original = LargeLog();
    WriteRefusedOriginal(original);

    AppendBob();

    EXPECT_EQ(ReadWhole(Twin()), original + BobLine + "\r\n");
    EXPECT_EQ(ReadWhole(Original()), original);
    EXPECT_EQ(GetFileAttributesA(Original().c_str()) & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY});
    EXPECT_FALSE(Found(Twin() + ".partial"));
    EXPECT_EQ(files.OpenHandles(), 0);
}

TEST_F(VirtualStore, TheTwinWinsForReadingAndAppendingOverAWritableOriginal)
{
    WriteWhole(Original(), AnnLine + "\r\n");
    WriteTwin(BobLine + "\r\n\x1a");

    EXPECT_EQ(ReadAll(), std::vector<std::string>{BobLine});
    PredictionLog::AppendPrediction("Cid", "6/21/96", "Snow?", "No");

    EXPECT_EQ(ReadWhole(Twin()), BobLine + "\r\nCid 6/21/96 Question: Snow? Answer: No\r\n");
    EXPECT_EQ(ReadWhole(Original()), AnnLine + "\r\n");
    EXPECT_EQ(ReadAll(), (std::vector<std::string>{BobLine, "Cid 6/21/96 Question: Snow? Answer: No"}));
}

TEST_F(VirtualStore, APartialCopyThatACrashLeftBehindIsReplaced)
{
    WriteRefusedOriginal(AnnLine + "\r\n");
    WriteTwin("");
    const std::string partial = Twin() + ".partial";
    ASSERT_TRUE(MoveFileA(Twin().c_str(), partial.c_str()));
    WriteWhole(partial, std::string(1000, 'x'));

    AppendBob();

    EXPECT_EQ(ReadWhole(Twin()), AnnLine + "\r\n" + BobLine + "\r\n");
    EXPECT_FALSE(Found(partial));
}

// --- a copy that fails -------------------------------------------------------

struct CopyFault {
    const char* name;
    Call call;  // in the copy: Read and Write of the pieces, Sync and Close of the new file
    int nth;
    int code;
};

void PrintTo(const CopyFault& c, std::ostream* os) { *os << c.name; }

class FailedCopy : public VirtualStore, public testing::WithParamInterface<CopyFault> {};

// The append fails with the failed call's code; the original stays as it was,
// no twin and no partial file are left to hide it, no handle stays open; and
// once the fault is gone, the next append copies and appends as ever.
TEST_P(FailedCopy, FailsTheAppendAndLeavesOnlyTheOriginal)
{
    const CopyFault& c = GetParam();
    const std::string original = LargeLog();
    WriteRefusedOriginal(original);
    files.FailOn(c.call, c.nth, IoError(c.code));

    EXPECT_EQ(TestSupport::RaisedBy([] { AppendBob(); }).code, c.code);

    EXPECT_EQ(ReadWhole(Original()), original);
    EXPECT_FALSE(Found(Twin()));
    EXPECT_FALSE(Found(Twin() + ".partial"));
    EXPECT_EQ(files.OpenHandles(), 0);

    AppendBob();
    EXPECT_EQ(ReadWhole(Twin()), original + BobLine + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Win32, FailedCopy,
    testing::Values(CopyFault{"DiskFullAfterTheFirstPiece", Call::Write, 2, ERROR_DISK_FULL},
                    CopyFault{"ReadingTheOriginal", Call::Read, 2, ERROR_CRC},
                    CopyFault{"FlushingTheCopy", Call::Sync, 1, ERROR_DISK_FULL},
                    CopyFault{"ClosingTheCopy", Call::Close, 1, ERROR_DISK_FULL}),
    [](const testing::TestParamInfo<CopyFault>& info) { return std::string(info.param.name); });

TEST_F(VirtualStore, AStoreFolderThatCannotBeMadeFailsTheAppendAndLeavesTheOriginal)
{
    WriteRefusedOriginal(AnnLine + "\r\n");
    WriteWhole(store, "a file where the store's folder belongs");

    EXPECT_EQ(TestSupport::RaisedBy([] { AppendBob(); }), (TestSupport::Raised{3, "Invalid filename"}));

    EXPECT_EQ(ReadWhole(Original()), AnnLine + "\r\n");
    EXPECT_EQ(ReadWhole(store), "a file where the store's folder belongs");
    EXPECT_EQ(ReadAll(), std::vector<std::string>{AnnLine});
}

// Another instance of the program made the twin while this one was copying:
// its twin stays and takes the record.
class TwinMadeMeanwhile final : public TestSupport::ForwardingFiles {
public:
    TwinMadeMeanwhile(Platform::Files& target, std::string twin, std::string bytes)
        : ForwardingFiles(target), twin_(std::move(twin)), bytes_(std::move(bytes))
    {
    }
    Platform::Failure Sync(Platform::FileHandle handle) override
    {
        if (!made_) {
            made_ = true;
            WriteWhole(twin_, bytes_);
        }
        return ForwardingFiles::Sync(handle);
    }

private:
    std::string twin_, bytes_;
    bool made_ = false;
};

TEST_F(VirtualStore, ATwinThatAnotherInstanceMadeDuringTheCopyIsUsed)
{
    WriteRefusedOriginal(AnnLine + "\r\n");
    TwinMadeMeanwhile racing(files, Twin(), "Dee 6/22/96 Question: Fog? Answer: Maybe\r\n");
    Platform::VirtualStoreFiles racingRedirected(racing, store);
    Platform::ScopedPlatform racingScope(nullptr, nullptr, &racingRedirected);

    AppendBob();

    EXPECT_EQ(ReadWhole(Twin()), "Dee 6/22/96 Question: Fog? Answer: Maybe\r\n" + BobLine + "\r\n");
    EXPECT_FALSE(Found(Twin() + ".partial"));
}

}  // namespace
