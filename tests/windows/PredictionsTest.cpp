// The predictions window: the log's lines as they stood when it opened, in a
// text box nobody can type into, and what a failing read leaves.

#include "WindowTest.h"

#include "EndlessLine.h"
#include "ForwardingFiles.h"
#include "ListingPace.h"
#include "ListingTail.h"

#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <thread>

namespace {

using namespace WinTest;

HWND Memo(scores::Tpredictions* listing) { return listing->Control(ListingIds::Memo1); }

// A log of one line of hundreds of megabytes, whose record ends were turned
// into bare LFs, and what listing it may cost in memory: holding that line,
// or a good part of it, goes far beyond (and a 32-bit program has 2 GB).
constexpr std::uint64_t EndlessLineBytes = 300'000'000;
constexpr SIZE_T ListingMemoryBound = SIZE_T{64} << 20;

PROCESS_MEMORY_COUNTERS ProcessMemory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) << GetLastError();
    return counters;
}

// The test's file layer, counting the reads of the log where another thread
// can see them.
class SharedReadCount final : public TestSupport::ForwardingFiles {
public:
    explicit SharedReadCount(Platform::Files& target) : ForwardingFiles(target) {}

    std::atomic<std::int64_t> reads{0};

    Platform::Failure Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override
    {
        ++reads;
        return ForwardingFiles::Read(handle, buffer, count, got);
    }
};

// The test's file layer, 0.3 ms or more a read, noting at each read whether
// the busy cursor shows, and how long after the listing's first call (for
// the log's path, once the listing has begun to count its time) it was
// first seen. The reads take their time busily: a sleep lasts a millisecond
// at least, and with reads that slow the listing would look at the clock
// only every 32 ms or more, near the pace of its rounds, which would blur
// when its first round comes.
class SlowReads final : public TestSupport::ForwardingFiles {
public:
    explicit SlowReads(Platform::Files& target) : ForwardingFiles(target) {}

    int reads = 0;
    int firstBusyRead = 0;  // 0: none
    int busyReads = 0;
    std::chrono::steady_clock::duration busyAfter{};

    std::string WindowsDirectory() override
    {
        if (!firstCall_)
            firstCall_ = std::chrono::steady_clock::now();
        return ForwardingFiles::WindowsDirectory();
    }

    Platform::Failure Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override
    {
        ++reads;
        if (GetCursor() == LoadCursorA(nullptr, MAKEINTRESOURCEA(32514))) {  // IDC_WAIT
            if (!firstBusyRead) {
                firstBusyRead = reads;
                busyAfter = std::chrono::steady_clock::now() - firstCall_.value_or(std::chrono::steady_clock::now());
            }
            ++busyReads;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        while (std::chrono::steady_clock::now() < until) {
        }
        return ForwardingFiles::Read(handle, buffer, count, got);
    }

private:
    std::optional<std::chrono::steady_clock::time_point> firstCall_;
};

enum class InPlace { Nothing, Log, Directory };

struct ListingCase {
    const char* name;
    InPlace inPlace;
    const char* log;  // the bytes of the log
    std::size_t logSize;
    const char* shown;  // the text box's text
};
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

template <std::size_t N>
constexpr std::size_t Bytes(const char (&)[N])
{
    return N - 1;
}

class Listing : public ProgramTest, public testing::WithParamInterface<ListingCase> {};

TEST_P(Listing, ShowsTheLogsLines)
{
    const ListingCase& c = GetParam();
    if (c.inPlace == InPlace::Log)
        files_.WriteLog(std::string(c.log, c.logSize));
    if (c.inPlace == InPlace::Directory)
        std::filesystem::create_directory(files_.LogPath());

    scores::Tpredictions* listing = OpenListing();
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(Text(Memo(listing)), c.shown);
}

#define LOG(bytes) InPlace::Log, bytes, Bytes(bytes)
INSTANTIATE_TEST_SUITE_P(
    Windows, Listing,
    testing::Values(
        ListingCase{"NoLog", InPlace::Nothing, "", 0, ""},
        ListingCase{"DirectoryInItsPlace", InPlace::Directory, "", 0, ""},
        ListingCase{"EmptyLog", LOG(""), ""},
        ListingCase{"Records", LOG("Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n"
                                   "Bo 6/19/96 Question: Now? Answer: Yes\r\n"),
                    "Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n"
                    "Bo 6/19/96 Question: Now? Answer: Yes\r\n"},
        ListingCase{"EmptyLineStays", LOG("one\r\n\r\ntwo\r\n"), "one\r\n\r\ntwo\r\n"},
        ListingCase{"LastLineWithoutEnd", LOG("one\r\ntwo"), "one\r\ntwo\r\n"},
        ListingCase{"NothingAfterCtrlZ", LOG("one\r\n\x1Atwo\r\n"), "one\r\n"},
        ListingCase{"AnsiBytesAsTheyAre", LOG("Zo\xEB 19.6.1996 Question: O\xF9? Answer: No\r\n"),
                    "Zo\xEB 19.6.1996 Question: O\xF9? Answer: No\r\n"}),
    [](const testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });
#undef LOG

using PredictionsWindow = ProgramTest;

TEST_F(PredictionsWindow, TextBoxTakesNoInput)
{
    files_.WriteLog("one\r\ntwo\r\n");
    scores::Tpredictions* listing = OpenListing();
    ASSERT_NE(listing, nullptr);
    const HWND memo = Memo(listing);
    EXPECT_EQ(ClassName(memo), "Edit");
    EXPECT_FALSE(IsWindowEnabled(memo));
    const LONG style = GetWindowLongA(memo, GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & ES_READONLY);
    // Word wrap, no scroll bars.
    EXPECT_FALSE(style & (ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL)) << std::hex << style;

    // Nothing in it takes the focus, and typing there changes nothing.
    ASSERT_TRUE(WaitUntil([&] { return GetActiveWindow() == listing->Handle(); }, "the listing active"));
    EXPECT_NE(GetFocus(), memo);
    TypeText(L"typed");
    PressKey(VK_TAB);
    ASSERT_TRUE(Settle());
    EXPECT_NE(GetFocus(), memo);
    EXPECT_EQ(Text(memo), "one\r\ntwo\r\n");
}

TEST_F(PredictionsWindow, ASecondListingOpensOverTheFirstWithTheNewRecord)
{
    files_.WriteLog("Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n");
    scores::Tpredictions* first = OpenListing();
    ASSERT_NE(first, nullptr);
    const std::string firstText = Text(Memo(first));

    ASSERT_TRUE(Foreground(Main()));
    TypeInto(MainIds::Edit1, L"Again?");
    Click(MainControl(MainIds::BitBtn1));
    ASSERT_TRUE(WaitUntil([&] { return Text(MainControl(MainIds::Edit1)).empty(); }, "the question asked"));
    EXPECT_EQ(Text(Memo(first)), firstText);

    ASSERT_TRUE(Foreground(Main()));
    scores::Tpredictions* second = OpenListing();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsWindowVisible(first->Handle()));
    EXPECT_EQ(ScreenRect(second->Handle()), ScreenRect(first->Handle()));
    // The stacking follows the activation a moment later.
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(second->Handle(), first->Handle()); }, "the second listing over the first"));
    EXPECT_EQ(Text(Memo(first)), firstText);
    EXPECT_EQ(Text(Memo(second)), files_.ReadLog());
    EXPECT_NE(files_.ReadLog(), firstText);
}

TEST_F(PredictionsWindow, FailingReadKeepsTheWindowAndTheLinesBeforeIt)
{
    // The first read takes the two short lines whole; the second fails.
    files_.WriteLog("one\r\ntwo\r\n" + std::string(300, 'x') + "\r\nlast\r\n");
    files_.FailOn(TestSupport::Call::Read, 2, IoError(IoCode::AccessDenied));

    boxes_.Expect(1);
    const auto* before = scores::predictions;
    ChooseMenuItem('V', 'P');
    ASSERT_TRUE(WaitUntil([&] { return boxes_.Seen().size() == 1; }, "the error box"));
    EXPECT_EQ(boxes_.Seen().front().text, "File access denied.");
    EXPECT_EQ(boxes_.Seen().front().caption, "Quenwick Varolune");

    ASSERT_NE(scores::predictions, before);
    ASSERT_NE(scores::predictions, nullptr);
    // The box gives the activation back to the listing, the window the user
    // was in when it came, not to the main window.
    EXPECT_TRUE(WaitUntil([] { return GetActiveWindow() == scores::predictions->Handle(); }, "the listing active again"));
    EXPECT_TRUE(IsWindowVisible(scores::predictions->Handle()));
    EXPECT_TRUE(IsWindowEnabled(scores::predictions->Handle()));
    EXPECT_EQ(Text(Memo(scores::predictions)), "one\r\ntwo\r\n");
    EXPECT_EQ(files_.OpenHandles(), 0);
}

// The busy cursor comes only once the read has lasted long enough for a
// person to notice, and stays until the listing is filled; then the cursor
// is the one before.
TEST_F(PredictionsWindow, TheCursorIsBusyOnceTheReadLasts)
{
    // The listing counts its time in the system's ticks, which come about
    // every 16 ms (under Wine too, and not always evenly): the tick it starts
    // from may be that old. Two ticks of margin; a cursor shown at the first
    // round, some 40 ms after the start, still falls far short of it.
    constexpr auto TickMargin = std::chrono::milliseconds(32);
    // The pointer over the main window beside the Ask button, where no
    // control lies and the listing does not come: the cursor before is the
    // main window's, and after the read only the listing's restoring sets
    // it (over the listing, the listing's own cursor would come back anyway).
    // Left where the test before left it, the thread may have no cursor yet
    // and get one only when the listing opens.
    const Rect ask = RectIn(MainControl(MainIds::BitBtn1), Main());
    POINT spot{ask.left + ask.width + 40, ask.top + ask.height / 2};
    ClientToScreen(Main(), &spot);
    SetCursorPos(spot.x, spot.y);
    const auto mainCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(Main(), GCLP_HCURSOR));
    ASSERT_TRUE(WaitUntil([&] { return GetCursor() == mainCursor; }, "the main window's cursor under the pointer"));

    struct Case {
        const char* what;
        int records;  // of 41 bytes
        bool busy;
    };
    for (const Case& c : {Case{"a short log: a few reads", 10, false},
                          Case{"a long log: some 640 reads of 0.3 ms or more", 2000, true}}) {
        SCOPED_TRACE(c.what);
        std::string log;
        for (int i = 0; i < c.records; ++i) {
            char record[64];
            std::snprintf(record, sizeof record, "Ann 6/19/96 Question: #%04d? Answer: No\r\n", i);
            log += record;
        }
        files_.WriteLog(log);
        SlowReads files(files_);
        Platform::ScopedPlatform platform(nullptr, nullptr, &files);
        const HCURSOR before = GetCursor();
        scores::Tpredictions* listing = OpenListing();
        ASSERT_NE(listing, nullptr);
        ASSERT_EQ(WindowFromPoint(spot), Main()) << "the listing lies under the pointer";
        EXPECT_EQ(Text(Memo(listing)), log);
        ASSERT_GT(files.reads, 0);
        if (c.busy) {
            // Not at once, nor at the first round, and from then on to the
            // end of the read.
            EXPECT_GT(files.firstBusyRead, 1);
            EXPECT_GE(files.busyAfter, ListingPace::BusyAfter - TickMargin)
                << "busy " << std::chrono::duration_cast<std::chrono::milliseconds>(files.busyAfter).count()
                << " ms after the listing's first call, at read " << files.firstBusyRead;
            EXPECT_EQ(files.busyReads, files.reads - files.firstBusyRead + 1) << "first busy at " << files.firstBusyRead;
        } else {
            EXPECT_EQ(files.busyReads, 0);
        }
        EXPECT_EQ(GetCursor(), before);
    }
}

// Read to its end, the process's peak working set (as the system counts it)
// stays within the bound above what it was before, and the box lists the
// end of the line.
TEST_F(PredictionsWindow, AnEndlessLineIsListedInBoundedMemory)
{
    const TestSupport::EndlessLine line =
        TestSupport::WriteEndlessLine(files_.LogPath(), "before\r\n", EndlessLineBytes, ListingTail::MaxLineBytes);
    const SIZE_T before = ProcessMemory().WorkingSetSize;
    scores::Tpredictions* listing = OpenListing();
    ASSERT_NE(listing, nullptr);
    const SIZE_T growth = ProcessMemory().PeakWorkingSetSize - before;
    std::printf("peak working set %.1f MiB above the working set before\n", growth / 1048576.0);
    EXPECT_LE(growth, ListingMemoryBound) << (growth >> 20) << " MiB above the working set before";
    EXPECT_EQ(Text(Memo(listing)), "before\r\n" + line.tail + "\r\n");
    EXPECT_EQ(files_.OpenHandles(), 0);
}

// Closed in the middle of an endless line by a message another thread
// sends, as another program would (the user's input waits until the listing
// is filled), the listing stops reading at its next round, not at the
// line's end: it keeps the lines before and nothing of that line.
TEST_F(PredictionsWindow, ACloseDuringAnEndlessLineEndsTheReadAtOnce)
{
    TestSupport::WriteEndlessLine(files_.LogPath(), "before\r\n", EndlessLineBytes, 0);
    const std::int64_t logReads = EndlessLineBytes / 128;
    SharedReadCount files(files_);
    Platform::ScopedPlatform platform(nullptr, nullptr, &files);

    // Once the read is under way; the send returns once the listing has
    // handled the close. Bounded, so that a read that never starts or a
    // close never handled ends the thread too.
    std::atomic<bool> done{false}, finished{false};
    std::atomic<std::int64_t> readsWhenClosed{-1};
    std::thread closer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (files.reads < 1000 && !done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        DWORD_PTR result = 0;
        if (HWND listing = FindWindowA("Tpredictions", nullptr);
            files.reads >= 1000 && listing && SendMessageTimeoutA(listing, WM_CLOSE, 0, 0, SMTO_NORMAL, 60000, &result))
            readsWhenClosed = files.reads.load();
        finished = true;
    });
    const auto* before = scores::predictions;
    ChooseMenuItem('V', 'P');
    done = true;
    // Messages are handled meanwhile: the thread may still be sending.
    EXPECT_TRUE(WaitUntil([&] { return finished.load(); }, "the closing thread done", std::chrono::seconds(90)));
    closer.join();

    ASSERT_NE(scores::predictions, before);
    ASSERT_NE(scores::predictions, nullptr);
    ASSERT_GE(readsWhenClosed.load(), 1000) << "the close was not sent during the read";
    EXPECT_LT(files.reads.load(), logReads / 4)
        << files.reads << " reads of " << logReads << "; the close was handled after read " << readsWhenClosed;
    EXPECT_FALSE(IsWindowVisible(scores::predictions->Handle()));
    const std::string shown = Text(Memo(scores::predictions));
    EXPECT_TRUE(shown == "before\r\n") << shown.size() << " bytes: " << testing::PrintToString(shown.substr(0, 40));
    EXPECT_EQ(files_.OpenHandles(), 0);
}

}  // namespace
