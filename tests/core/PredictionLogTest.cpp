/*
 * Checks the prediction log through its public calls: records are appended or raw bytes are
 * planted in a fixture's log, and the resulting bytes, lines, errors and open handles are compared
 * with what is expected. Most of the checks are table-driven, with a case struct, a parameterised
 * suite and a list of values whose descriptions become test names. Appending and reading are tied
 * together by two rules, the line rules and the end-of-text mark 0x1A, so a change to either side
 * tends to show in several tables. The failure tests arm one fault before the call and then use
 * the log again, to prove that nothing was left open or half written.
 */
#include "PredictionLog.h"
#include "Fixture.h"
#include "LineSplitter.h"
#include "Raised.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using TestSupport::Call;
using namespace std::string_literals;

namespace {

// Collects whole lines, without their line ends. Each view is copied into a string, so the result
// does not depend on the reader's buffer. An exception from the reader passes through and the
// lines gathered so far are lost, so tests that need them use a callback of their own.
std::vector<std::string> ReadAll()
{
    std::vector<std::string> lines;
    PredictionLog::ReadPredictions([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void AppendAnn() { PredictionLog::AppendPrediction("Ann", "6/19/96", "Will it rain?", "Maybe"); }

const std::string AnnRecord = "Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n";

// Names a table's case after its description.
struct CaseName {
    // Takes the info of any suite whose parameter has a "what" member. GoogleTest accepts only
    // letters, digits and underscores in these names and needs them unique within a suite, so
    // "ctrl z alone" becomes "ctrl_z_alone", and two descriptions must not differ in punctuation
    // alone.
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        std::string name = info.param.what;
        // The cast matters because std::isalnum is undefined for negative values, which a plain
        // char can hold.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};

// --- the record ---------------------------------------------------------

struct RecordCase {
    const char* what;
    std::string name, question, expected;
};
// GoogleTest finds this by argument-dependent lookup and uses it in listings and failure messages;
// without it the struct would be dumped as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.what; }

class RecordBytes : public testing::TestWithParam<RecordCase> {};

// The fixture starts without a log, so the whole file must equal the one record, with nothing
// before or after it.
TEST_P(RecordBytes, AreWrittenExactly)
{
    TestSupport::Fixture fixture;
    PredictionLog::AppendPrediction(GetParam().name, "6/19/96", GetParam().question, "Maybe");
    EXPECT_EQ(fixture.files.ReadLog(), GetParam().expected);
}

// Each forbidden byte is replaced by one space and none is dropped: "A\r\nn" becomes "A", two
// spaces, "n". Empty fields keep their separators, which is why an empty question leaves two
// spaces before "Answer:". Labels inside a field are not escaped, so a record cannot always be
// split back into its fields.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordBytes,
    testing::Values(
        RecordCase{"plain", "Ann", "Will it rain?", AnnRecord},
        RecordCase{"empty name", "", "Will it rain?", " 6/19/96 Question: Will it rain? Answer: Maybe\r\n"},
        RecordCase{"empty question", "Ann", "", "Ann 6/19/96 Question:  Answer: Maybe\r\n"},
        RecordCase{"spaces and labels", " A n ", " Answer: x", " A n  6/19/96 Question:  Answer: x Answer: Maybe\r\n"},
        RecordCase{"8-bit bytes unchanged", "J\xc3\xb6rg\t\x01", "\xe2\x98\x82?\xff",
                   "J\xc3\xb6rg\t\x01 6/19/96 Question: \xe2\x98\x82?\xff Answer: Maybe\r\n"},
        RecordCase{"line ends and end-of-text become spaces", "A\r\nn", "rain\x1a?\r",
                   "A  n 6/19/96 Question: rain ?  Answer: Maybe\r\n"}),
    CaseName{});

// The date text (a locale's pattern may hold a line end) and the answer are
// mended like the typed fields.
TEST(AppendPrediction, MendsEveryFieldNotOnlyTheTypedOnes)
{
    TestSupport::Fixture fixture;
    PredictionLog::AppendPrediction("A\rn", "6/19\n96\x1a", "Q\x1a?", "May\r\nbe");
    // The date's trailing 0x1A becomes a space and the separator adds another, hence two spaces
    // before "Question:". The CR LF in the answer also gives two.
    EXPECT_EQ(fixture.files.ReadLog(), "A n 6/19 96  Question: Q ? Answer: May  be\r\n");
}

TEST(AppendPrediction, CreatesTheLogThenAppendsInOrder)
{
    TestSupport::Fixture fixture;
    AppendAnn();
    PredictionLog::AppendPrediction("Bob", "6/20/96", "Sun?", "No");
    EXPECT_EQ(fixture.files.ReadLog(), AnnRecord + "Bob 6/20/96 Question: Sun? Answer: No\r\n");
    // The last two bytes are taken off because the reader strips the CR LF that the file holds.
    EXPECT_EQ(ReadAll(), (std::vector<std::string>{AnnRecord.substr(0, AnnRecord.size() - 2),
                                                   "Bob 6/20/96 Question: Sun? Answer: No"}));
    EXPECT_EQ(fixture.files.OpenHandles(), 0);
}

TEST(AppendPrediction, WritesInPiecesOf128Bytes)
{
    TestSupport::Fixture fixture;
    PredictionLog::AppendPrediction(std::string(300, 'n'), "6/19/96", "q", "Yes");
    // 300 + 1 + 7 + 11 + 1 + 9 + 3 + 2 = 334 bytes: two full pieces and the rest.
    EXPECT_EQ(fixture.files.Calls(Call::Write), 3);
    // The pieces are 128, 128 and 78 bytes; the total shows that none was lost or written twice.
    EXPECT_EQ(fixture.files.ReadLog().size(), 334u);
}

// --- the end-of-text cut and the record's own line ------------------------

struct TailCase {
    const char* what;
    std::string before, after;  // the log before and after appending AnnRecord
};
void PrintTo(const TailCase& c, std::ostream* os) { *os << c.what; }

class AppendAfter : public testing::TestWithParam<TailCase> {};

// An append looks for the mark in the last 128 bytes only and cuts the log at the first one found
// there. If what remains is not empty and does not end in CR or CR LF, a CR LF goes in before the
// record.
TEST_P(AppendAfter, CutsAtEndOfTextAndStartsOnItsOwnLine)
{
    TestSupport::Fixture fixture;
    fixture.files.WriteLog(GetParam().before);
    AppendAnn();
    EXPECT_EQ(fixture.files.ReadLog(), GetParam().after);
}

// These lengths sit around the 128-byte window: a mark followed by 127 bytes is its first byte,
// and one followed by 128 bytes lies just outside it.
const std::string x127(127, 'x'), x128(128, 'x'), y200(200, 'y');

// In the "first ctrl z of the window" case the log is 209 bytes, so the window starts at offset
// 81: the mark at 0 is out of reach, the one at 203 is where the cut falls, and the later one goes
// with the tail. In the last case the mark is the window's first byte, so whether the remaining
// text ends a line depends on a byte before the window.
INSTANTIATE_TEST_SUITE_P(
    Tails, AppendAfter,
    testing::Values(
        TailCase{"empty", "", AnnRecord},
        TailCase{"line", "old\r\n", "old\r\n" + AnnRecord},
        TailCase{"line ending in cr", "old\r", "old\r" + AnnRecord},
        TailCase{"ctrl z after the last line", "old\r\n\x1a", "old\r\n" + AnnRecord},
        TailCase{"ctrl z alone", "\x1a", AnnRecord},
        TailCase{"ctrl z with 127 bytes after", "old\r\n\x1a" + x127, "old\r\n" + AnnRecord},
        TailCase{"ctrl z with 128 bytes after stays", "old\r\n\x1a" + x128, "old\r\n\x1a" + x128 + "\r\n" + AnnRecord},
        TailCase{"cut at the first ctrl z of the window", "\x1a" + y200 + "\r\n\x1a" + "ab\x1a" + "cd",
                 "\x1a" + y200 + "\r\n" + AnnRecord},
        TailCase{"record cut short", "old\r\nhalf a rec", "old\r\nhalf a rec\r\n" + AnnRecord},
        TailCase{"cut leaves a line open", "old\x1a\r\n", "old\r\n" + AnnRecord},
        TailCase{"bare lf is no line end", "old\n", "old\n\r\n" + AnnRecord},
        TailCase{"long text before a cut at the window start", y200 + "\x1a" + x127,
                 y200 + "\r\n" + AnnRecord}),
    CaseName{});

TEST(AppendPrediction, RecordsAfterAStrandedCtrlZAreSavedButNeverRead)
{
    TestSupport::Fixture fixture;
    // With 128 bytes after it the mark is outside the window and survives the append, while
    // reading stops at the first mark wherever it stands.
    fixture.files.WriteLog("old\r\n\x1a" + x128);
    AppendAnn();
    EXPECT_EQ(ReadAll(), (std::vector<std::string>{"old"}));
}

// --- reading --------------------------------------------------------------

struct ReadCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class ReadLines : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadLines, FollowTheLineRules)
{
    TestSupport::Fixture fixture;
    fixture.files.WriteLog(GetParam().bytes);
    EXPECT_EQ(ReadAll(), GetParam().lines);
    EXPECT_EQ(fixture.files.OpenHandles(), 0);
}

// CR ends a line and an LF right after it belongs to the same end; an LF elsewhere is text. In "lf
// across a piece boundary" the CR is byte 128, so its LF opens the next read and must still be
// swallowed. Literals such as "\x1a" "a" are split because a hex escape would otherwise take the
// following "a" as another digit, and the s suffix keeps the bytes after a NUL.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadLines,
    testing::Values(
        ReadCase{"empty file", "", {}},
        ReadCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
        ReadCase{"cr alone ends a line", "a\rb\r", {"a", "b"}},
        ReadCase{"bare lf stays in the line", "a\nb\nc\n", {"a\nb\nc\n"}},
        ReadCase{"cr cr lf", "a\r\r\n", {"a", ""}},
        ReadCase{"empty lines", "\r\n\r\nb\r\n", {"", "", "b"}},
        ReadCase{"last line without line end", "a\r\nb", {"a", "b"}},
        ReadCase{"cr as the last byte", "a\r", {"a"}},
        ReadCase{"ctrl z ends the text", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
        ReadCase{"ctrl z first", "\x1a" "a\r\n", {}},
        ReadCase{"nothing after the first ctrl z", "a\x1a" "b\x1a" "c", {"a"}},
        ReadCase{"lf across a piece boundary", x127 + "\r\nb", {x127, "b"}},
        ReadCase{"line longer than 255 bytes", std::string(1000, 'z') + "\r\n", {std::string(1000, 'z')}},
        ReadCase{"nul bytes are text", "a\0b\r\n"s, {"a\0b"s}}),
    CaseName{});

// --- reading in chunks ----------------------------------------------------

struct Piece {
    std::string bytes;
    // True when a line ends right after these bytes. The bytes may be empty, either for an empty
    // line or to close a line whose text came earlier.
    bool lineEnds;
    bool operator==(const Piece&) const = default;
};
void PrintTo(const Piece& p, std::ostream* os) { *os << testing::PrintToString(p.bytes) << (p.lineEnds ? " end" : ""); }

struct PieceCase {
    const char* what;
    // One string for each call of Feed, so the split between strings is part of the case.
    std::vector<std::string> fed;
    std::vector<Piece> pieces;
};
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.what; }

class SplitterPieces : public testing::TestWithParam<PieceCase> {};

// The splitter hands on what each feed brings, as far as it goes, and keeps
// nothing back for a line's end: each chunk is the feed's own bytes, its
// pieces as the case says.
TEST_P(SplitterPieces, FollowTheFeeds)
{
    std::vector<Piece> pieces;
    // The callback captures this by reference, so it has to be set before each Feed for the
    // pointer check to compare against the current input.
    std::string_view fed;
    LineSplitter splitter([&](const LineSplitter::Chunk& chunk) {
        // A chunk without bytes can still carry a line end, as when Finish closes an open line,
        // and then there is no address to compare.
        if (!chunk.bytes.empty()) {
            EXPECT_EQ(chunk.bytes.data(), fed.data());
            EXPECT_LE(chunk.bytes.size(), fed.size());
        }
        ForEachPiece(chunk, [&](std::string_view bytes, bool lineEnds) { pieces.push_back({std::string(bytes), lineEnds}); });
    });
    for (const std::string& bytes : GetParam().fed) {
        fed = bytes;
        splitter.Feed(bytes.data(), bytes.size());
    }
    // Cleared so that any bytes handed on by Finish would fail the check: Finish may end a line
    // but has no text left to give.
    fed = {};
    splitter.Finish();
    EXPECT_EQ(pieces, GetParam().pieces);
}

// In "cr lf across feeds" the second feed's LF completes the CR before it, so it yields no piece,
// while the LF of the third feed is text. A line still open at the end is closed by an empty piece
// with its end set, but no end is added when nothing was fed or the last line had already ended.
INSTANTIATE_TEST_SUITE_P(
    Feeds, SplitterPieces,
    testing::Values(
        PieceCase{"nothing", {""}, {}},
        PieceCase{"lines whole in one feed", {"a\r\nb\r"}, {{"a", true}, {"b", true}}},
        PieceCase{"a line across feeds",
                  {"ab", "c", "d\r\ne"},
                  {{"ab", false}, {"c", false}, {"d", true}, {"e", false}, {"", true}}},
        PieceCase{"cr lf across feeds, then a bare lf", {"a\r", "\n", "\nb"}, {{"a", true}, {"\nb", false}, {"", true}}},
        PieceCase{"empty lines", {"\r\r\n", "\r"}, {{"", true}, {"", true}, {"", true}}},
        PieceCase{"end of text inside a line", {"ab", "c\x1a" "d\r"}, {{"ab", false}, {"c", false}, {"", true}}},
        PieceCase{"end of text after a line end", {"ab\r\x1a", "cd"}, {{"ab", true}}}),
    CaseName{});

// A log whose lines end in bare LFs is one line, however long: it comes in
// chunks of no more than one read of the file, and whole to a reader of
// whole lines.
TEST(ReadPredictionChunks, HandOnALineOfAnyLengthAsItIsRead)
{
    TestSupport::Fixture fixture;
    std::string endless;
    while (endless.size() < (1u << 20))
        endless += "Ann 6/19/96 Question: Will it rain? Answer: Maybe\n";
    fixture.files.WriteLog(endless + "\r\nlast\r\n");

    // Starts with one empty string so that back() is valid for the first piece. Each line end
    // opens another, which leaves an empty one at the close for pop_back to remove.
    std::vector<std::string> lines(1);
    std::size_t longest = 0;
    PredictionLog::ReadPredictionChunks([&](const LineSplitter::Chunk& chunk) {
        longest = std::max(longest, chunk.bytes.size());
        ForEachPiece(chunk, [&](std::string_view piece, bool lineEnds) {
            lines.back() += piece;
            if (lineEnds)
                lines.emplace_back();
        });
    });
    lines.pop_back();
    // Over a million bytes without a CR still arrive in chunks of at most 128, so a chunk reader
    // need not hold the line in memory.
    EXPECT_LE(longest, 128u);
    EXPECT_EQ(lines, (std::vector<std::string>{endless, "last"}));
    EXPECT_EQ(ReadAll(), lines);
    EXPECT_EQ(fixture.files.OpenHandles(), 0);
}

// A read that fails in the middle of a line leaves that line unended.
TEST(ReadPredictionChunks, AFailedReadEndsNoLine)
{
    TestSupport::Fixture fixture;
    fixture.files.WriteLog("one\r\n" + std::string(300, 'x') + "\r\n");
    // The first read brings 128 bytes: "one" and its CR LF take 5, leaving 123 of the x bytes. The
    // second read fails, so the open line keeps those 123 and gets no end, which lets the caller
    // tell a broken line from a finished one.
    fixture.files.FailOn(Call::Read, 2, IoError(IoCode::AccessDenied));
    std::vector<Piece> pieces;
    EXPECT_THROW(PredictionLog::ReadPredictionChunks([&](const LineSplitter::Chunk& chunk) {
                     ForEachPiece(chunk, [&](std::string_view bytes, bool lineEnds) {
                         pieces.push_back({std::string(bytes), lineEnds});
                     });
                 }),
                 IoError);
    EXPECT_EQ(pieces, (std::vector<Piece>{{"one", true}, {std::string(123, 'x'), false}}));
    EXPECT_EQ(fixture.files.OpenHandles(), 0);
}

TEST(ReadPredictions, NoLogGivesNoLinesAndCreatesNothing)
{
    TestSupport::Fixture fixture;
    EXPECT_TRUE(ReadAll().empty());
    EXPECT_FALSE(std::filesystem::exists(fixture.files.LogPath()));
}

TEST(ReadPredictions, ALogThatVanishesAfterTheExistenceTestIsFileNotFound)
{
    TestSupport::Fixture fixture;
    fixture.files.WriteLog(AnnRecord);
    // The existence test still says yes, then the file is gone when it is opened. That must
    // surface as an error, unlike a log that was absent from the start, which reads as empty.
    fixture.files.deleteAfterExistenceTest = true;
    EXPECT_EQ(TestSupport::RaisedBy([&] { ReadAll(); }),
              (TestSupport::Raised{2, "File not found"}));
}

// The two sides differ on purpose of the rule being pinned: reading yields no lines and no error,
// while appending has to report that nothing could be saved.
TEST(LogDirectory, ADirectoryNamedLikeTheLogIsNoLogToReadAndRefusesAppends)
{
    TestSupport::Fixture fixture;
    std::filesystem::create_directory(fixture.files.LogPath());
    EXPECT_TRUE(ReadAll().empty());
    EXPECT_EQ(TestSupport::RaisedBy([&] { AppendAnn(); }),
              (TestSupport::Raised{5, "File access denied"}));
    EXPECT_EQ(fixture.files.OpenHandles(), 0);
}

TEST(LogFilePath, IsTheDirectoryThenTheSeparatorThenTheFileName)
{
    TestSupport::Fixture fixture;
    EXPECT_EQ(PredictionLog::LogFilePath(),
              fixture.files.Directory().string() + Platform::NativeFiles().PathSeparator() + "varlun.txt");
    EXPECT_EQ(PredictionLog::WindowsDirectory(), fixture.files.Directory().string());
}

// --- failures of each file call ------------------------------------------

struct FaultCase {
    Call call;
    // Counted from one among the calls of that kind.
    int nth;
};

// Indexed by the enumerator's value, so the names must stay in the order in which Call declares
// them. They also form test names and so must keep to letters and digits.
std::string CallName(Call call)
{
    static const char* const names[] = {"OpenRead", "OpenAppend", "Create", "Size", "Seek",
                                        "Truncate", "Read", "Write", "Sync", "Close"};
    return names[static_cast<int>(call)];
}

void PrintTo(const FaultCase& c, std::ostream* os) { *os << CallName(c.call) << " #" << c.nth; }

// The log holds a line and a stray end-of-text mark, so that an append makes
// every call; the record is long enough to need three pieces.
const std::string OldLine = "old line\r\n";
const std::string OldLog = OldLine + "\x1a";
const std::string LongName(300, 'n');
const std::string LongRecord = LongName + " 6/19/96 Question: q Answer: Yes\r\n";

struct AppendFaultCase {
    FaultCase fault;
    std::string log;  // what the log holds after the failed append
};
void PrintTo(const AppendFaultCase& c, std::ostream* os) { PrintTo(c.fault, os); }

class AppendFault : public testing::TestWithParam<AppendFaultCase> {};

TEST_P(AppendFault, RaisesThatErrorReleasesTheFileAndLosesNothing)
{
    TestSupport::Fixture fixture;
    fixture.files.WriteLog(OldLog);
    // The number 1234 has no message of its own, so seeing it come out shows that the error was
    // passed on unchanged and not replaced by one from the clean-up. The fault strikes once, and
    // the later append and read succeed.
    fixture.files.FailOn(GetParam().fault.call, GetParam().fault.nth, IoError::Unlisted(1234));

    EXPECT_EQ(TestSupport::RaisedBy([&] { PredictionLog::AppendPrediction(LongName, "6/19/96", "q", "Yes"); }),
              (TestSupport::Raised{1234, "I/O error 1234"}));
    EXPECT_EQ(fixture.files.OpenHandles(), 0);
    // When the second write fails, 128 bytes of the record are already in the file and must be
    // taken out again. A failed sync removes all 334. Only a failed close leaves the record in
    // place.
    EXPECT_EQ(fixture.files.ReadLog(), GetParam().log);

    // The next append opens the log again and lands on its own line.
    AppendAnn();
    const std::vector<std::string> lines = ReadAll();
    // Stops here if lines are missing, since front() and back() on an empty vector are undefined.
    // After a failed close there are three lines, as the long record stays between the old line
    // and Ann's.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "old line");
    EXPECT_EQ(lines.back() + "\r\n", AnnRecord);
}

// Before the cut at the end-of-text mark the log is as it was; after it, the
// mark is gone; a partial record is taken back out; a record written and
// synced stays.
INSTANTIATE_TEST_SUITE_P(
    EachCall, AppendFault,
    testing::Values(AppendFaultCase{{Call::OpenAppend, 1}, OldLog}, AppendFaultCase{{Call::Size, 1}, OldLog},
                    AppendFaultCase{{Call::Seek, 1}, OldLog}, AppendFaultCase{{Call::Read, 1}, OldLog},
                    AppendFaultCase{{Call::Truncate, 1}, OldLog}, AppendFaultCase{{Call::Seek, 3}, OldLine},
                    AppendFaultCase{{Call::Write, 1}, OldLine}, AppendFaultCase{{Call::Write, 2}, OldLine},
                    AppendFaultCase{{Call::Write, 3}, OldLine}, AppendFaultCase{{Call::Sync, 1}, OldLine},
                    AppendFaultCase{{Call::Close, 1}, OldLine + LongRecord}),
    [](const auto& info) { return CallName(info.param.fault.call) + std::to_string(info.param.fault.nth); });

TEST(AppendFault, CreatingTheLogFails)
{
    TestSupport::Fixture fixture;
    // The fixture has no log yet, so the append has to create one and meets the fault there.
    fixture.files.FailOn(Call::Create, 1, IoError(IoCode::TooManyOpenFiles));
    EXPECT_EQ(TestSupport::RaisedBy([&] { AppendAnn(); }),
              (TestSupport::Raised{4, "Too many open files"}));
    EXPECT_EQ(fixture.files.OpenHandles(), 0);
}

// Three lines of 100 bytes: the second crosses the boundary of the first two
// 128-byte pieces.
const std::string LineA(98, 'a'), LineB(98, 'b'), LineC(98, 'c');

struct ReadFaultCase {
    FaultCase fault;
    // The failing call still throws; these lines reached the callback before it did.
    std::vector<std::string> lines;  // what was passed on before the failure
};
void PrintTo(const ReadFaultCase& c, std::ostream* os) { PrintTo(c.fault, os); }

class ReadFault : public testing::TestWithParam<ReadFaultCase> {};

TEST_P(ReadFault, KeepsTheLinesPassedBeforeAndReleasesTheFile)
{
    TestSupport::Fixture fixture;
    fixture.files.WriteLog(LineA + "\r\n" + LineB + "\r\n" + LineC + "\r\n");
    fixture.files.FailOn(GetParam().fault.call, GetParam().fault.nth, IoError(IoCode::AccessDenied));

    std::vector<std::string> lines;
    // Calls the reader directly, not through ReadAll, because the lines passed on before the
    // exception have to outlive it.
    EXPECT_THROW(PredictionLog::ReadPredictions([&](std::string_view line) { lines.emplace_back(line); }), IoError);

    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(fixture.files.OpenHandles(), 0);
    // Reading again gives all three lines, so the failure neither changed the log nor blocked the
    // next open.
    EXPECT_EQ(ReadAll().size(), 3u);
}

// The first 128 bytes hold LineA with its CR LF and 28 bytes of LineB. When the second read fails,
// those 28 bytes are not passed on as a line. A failing close comes after all the text, so every
// line has arrived and the error is still raised.
INSTANTIATE_TEST_SUITE_P(EachCall, ReadFault,
                         testing::Values(ReadFaultCase{{Call::OpenRead, 1}, {}}, ReadFaultCase{{Call::Read, 1}, {}},
                                         ReadFaultCase{{Call::Read, 2}, {LineA}},
                                         ReadFaultCase{{Call::Close, 1}, {LineA, LineB, LineC}}),
                         [](const auto& info) {
                             return CallName(info.param.fault.call) + std::to_string(info.param.fault.nth);
                         });

}  // namespace
