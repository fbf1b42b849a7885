// Which file the 64-bit program takes as the log, in the real Windows
// directory and the real VirtualStore, for an ordinary user (a token that is
// not elevated) and an elevated one. run-user-log-tests.sh runs each suite
// with the token and the Windows directory it needs (writable or not, with a
// log or without); each test checks both first and fails naming what it
// found otherwise.

#include "IoError.h"
#include "PredictionLog.h"
#include "Raised.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

using TestSupport::ReadWhole;
using TestSupport::WriteWhole;

// The records that AppendAnn and AppendBob produce, without their line end; a change to the
// arguments there needs the same change here.
const std::string AnnLine = "Ann 6/19/96 Question: Will it rain? Answer: Maybe";
const std::string BobLine = "Bob 6/20/96 Question: Sun? Answer: Yes";

bool Found(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool TokenIsElevated()
{
    HANDLE token = nullptr;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    // The calls are chained, so a failure in either one reads as not elevated. The token is closed
    // below even when only the query failed.
    const bool elevated = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                          GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                          elevation.TokenIsElevated;
    if (token)
        CloseHandle(token);
    return elevated;
}

std::string WindowsDirectory()
{
    char buffer[MAX_PATH] = {};
    GetWindowsDirectoryA(buffer, sizeof buffer);
    return buffer;
}

std::string StoreFolder()
{
    char buffer[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer);
    return std::string(buffer) + "\\VirtualStore";
}

// C:\Windows\varlun.txt and %LOCALAPPDATA%\VirtualStore\Windows\varlun.txt.
std::string WindowsLog() { return WindowsDirectory() + "\\varlun.txt"; }
// substr(2) drops the drive: "C:\Windows" becomes "\Windows", which gives a folder ending in
// "\VirtualStore\Windows".
std::string StoreLogFolder() { return StoreFolder() + WindowsDirectory().substr(2); }
std::string StoreLog() { return StoreLogFolder() + "\\varlun.txt"; }

// ERROR_SUCCESS when a new file can be made in the Windows directory, else
// the system's reason.
DWORD CreatingInTheWindowsDirectory()
{
    // CREATE_NEW asks for the right to add a file, not merely to open one, and delete-on-close
    // removes the probe with its handle. A probe file already there gives a third result, which
    // Require accepts in neither case.
    const HANDLE probe = CreateFileA((WindowsDirectory() + "\\varolune-probe.tmp").c_str(), GENERIC_WRITE, 0,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(probe);
    return ERROR_SUCCESS;
}

// Filled by position: {false, true, false} means not elevated, a writable directory and no log in
// it.
struct Needs {
    bool elevated;
    bool writable;  // the Windows directory
    bool log;       // a log in it
};

class UserLog : public testing::Test {
protected:
    // Called from SetUp, where a fatal failure makes GoogleTest skip the test body, so no test
    // appends to a log in a state it did not ask for.
    void Require(const Needs& needs)
    {
        ASSERT_EQ(TokenIsElevated(), needs.elevated)
            << "the test runs with " << (needs.elevated ? "a token that is not elevated" : "an elevated token")
            << "; run-user-log-tests.sh starts it " << (needs.elevated ? "directly" : "through run_limited.exe");
        // An unwritable directory must refuse with exactly ERROR_ACCESS_DENIED; another reason,
        // such as a full disk, fails the check too.
        ASSERT_EQ(CreatingInTheWindowsDirectory(), needs.writable ? DWORD{ERROR_SUCCESS} : DWORD{ERROR_ACCESS_DENIED})
            << WindowsDirectory() << " should " << (needs.writable ? "" : "not ") << "be writable";
        ASSERT_EQ(Found(WindowsLog()), needs.log) << WindowsLog();
        // A leftover copy would be read in place of the Windows directory's log by an ordinary
        // user and so falsify the results.
        ASSERT_FALSE(Found(StoreLog())) << StoreLog() << " is left from an earlier test";
        if (needs.log)
            original = ReadWhole(WindowsLog());
    }

    void TearDown() override
    {
        // The file goes first, then its folder, then the store, because RemoveDirectoryA removes
        // only an empty directory. A store that holds anything else therefore stays, and calls for
        // things never made simply fail.
        DeleteFileA(StoreLog().c_str());
        RemoveDirectoryA(StoreLogFolder().c_str());
        RemoveDirectoryA(StoreFolder().c_str());
    }

    static void WriteStoreLog(const std::string& bytes)
    {
        // CreateDirectoryA makes one level at a time, so the parent comes first; a folder already
        // there just makes the call fail. Two levels suffice for a Windows directory that lies
        // directly under its drive.
        CreateDirectoryA(StoreFolder().c_str(), nullptr);
        CreateDirectoryA(StoreLogFolder().c_str(), nullptr);
        WriteWhole(StoreLog(), bytes);
    }
    static void AppendAnn() { PredictionLog::AppendPrediction("Ann", "6/19/96", "Will it rain?", "Maybe"); }
    static void AppendBob() { PredictionLog::AppendPrediction("Bob", "6/20/96", "Sun?", "Yes"); }
    static std::vector<std::string> ReadAll()
    {
        std::vector<std::string> lines;
        // Each line is copied into a string, since a string_view does not own its text.
        PredictionLog::ReadPredictions([&](std::string_view line) { lines.emplace_back(line); });
        return lines;
    }

    std::string original;  // the log in the Windows directory as the test found it
};

// --- an ordinary user, the Windows directory writable ------------------------

class OrdinaryUserWritableDirectory : public UserLog {
protected:
    void SetUp() override { Require({false, true, false}); }
    void TearDown() override
    {
        // This suite starts without a log and its tests make one, so it is removed here; the base
        // class clears only the store.
        DeleteFileA(WindowsLog().c_str());
        UserLog::TearDown();
    }
};

TEST_F(OrdinaryUserWritableDirectory, TheLogIsMadeAndAppendedInTheWindowsDirectoryWithNoVirtualStore)
{
    AppendAnn();
    AppendBob();

    EXPECT_EQ(ReadWhole(WindowsLog()), AnnLine + "\r\n" + BobLine + "\r\n");
    EXPECT_EQ(ReadAll(), (std::vector<std::string>{AnnLine, BobLine}));
    EXPECT_FALSE(Found(StoreFolder())) << StoreFolder();
}

TEST_F(OrdinaryUserWritableDirectory, AVirtualStoreCopyWinsForReadingAndAppending)
{
    WriteWhole(WindowsLog(), AnnLine + "\r\n");
    WriteStoreLog(BobLine + "\r\n");

    // Only Bob's line comes back: the copy replaces the original for reading, and the two are not
    // merged.
    EXPECT_EQ(ReadAll(), std::vector<std::string>{BobLine});
    PredictionLog::AppendPrediction("Cid", "6/21/96", "Snow?", "No");

    EXPECT_EQ(ReadWhole(StoreLog()), BobLine + "\r\nCid 6/21/96 Question: Snow? Answer: No\r\n");
    EXPECT_EQ(ReadWhole(WindowsLog()), AnnLine + "\r\n");
}

// --- an ordinary user, the Windows directory unwritable ----------------------

class OrdinaryUserLockedDirectory : public UserLog {
protected:
    void SetUp() override { Require({false, false, false}); }
};

TEST_F(OrdinaryUserLockedDirectory, ANewLogIsMadeInTheVirtualStore)
{
    AppendAnn();
    AppendBob();

    // Windows itself redirects only 32-bit programs, so in this 64-bit one a log in the store is
    // the work of the program's own code.
    EXPECT_EQ(ReadWhole(StoreLog()), AnnLine + "\r\n" + BobLine + "\r\n");
    EXPECT_FALSE(Found(WindowsLog()));
    EXPECT_EQ(ReadAll(), (std::vector<std::string>{AnnLine, BobLine}));
}

class OrdinaryUserLockedDirectoryWithLog : public UserLog {
protected:
    void SetUp() override { Require({false, false, true}); }
};

TEST_F(OrdinaryUserLockedDirectoryWithLog, TheLogIsCopiedToTheVirtualStoreAndAppendedThere)
{
    // The expected copy below is original + BobLine, which holds only if the original's last
    // record is already ended.
    ASSERT_TRUE(original.ends_with("\r\n")) << "the log that run-user-log-tests.sh left ends in CR LF";
    // Read before the append, while no copy exists, so these lines come from the Windows
    // directory; the last check expects the same lines plus Bob's from the copy.
    std::vector<std::string> lines = ReadAll();
    ASSERT_FALSE(lines.empty());

    AppendBob();

    EXPECT_EQ(ReadWhole(StoreLog()), original + BobLine + "\r\n");
    EXPECT_EQ(ReadWhole(WindowsLog()), original);
    lines.push_back(BobLine);
    EXPECT_EQ(ReadAll(), lines);
}

// --- an elevated user: the Windows directory itself --------------------------

class ElevatedUserLockedDirectoryWithLog : public UserLog {
protected:
    void SetUp() override { Require({true, false, true}); }
};

TEST_F(ElevatedUserLockedDirectoryWithLog, TheRefusalIsTheAppendsErrorAndNoCopyIsMade)
{
    // Code 5 is the system's access-denied error, the same refusal that Require's probe met. For
    // an ordinary user this append would make a copy; here the refusal reaches the caller.
    EXPECT_EQ(TestSupport::RaisedBy([] { AppendBob(); }), (TestSupport::Raised{5, "File access denied"}));
    EXPECT_EQ(ReadWhole(WindowsLog()), original);
    EXPECT_FALSE(Found(StoreFolder())) << StoreFolder();
}

TEST_F(ElevatedUserLockedDirectoryWithLog, AVirtualStoreCopyIsNotRead)
{
    const std::vector<std::string> lines = ReadAll();
    ASSERT_FALSE(lines.empty());
    // Ties the result to the file itself: the first line read must be the text before the first CR
    // LF.
    EXPECT_EQ(lines.front(), original.substr(0, original.find("\r\n")));

    // The store now holds a different log, so an unchanged result shows that reading passes it by.
    WriteStoreLog(BobLine + "\r\n");
    EXPECT_EQ(ReadAll(), lines);
}

}  // namespace
