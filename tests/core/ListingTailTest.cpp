// What the listing keeps of a log: the end of it within its limits, the end
// of an overlong line, nothing of a line whose end was not read; the same
// however the log's bytes come in.

#include "LineSplitter.h"
#include "ListingRules.h"
#include "ListingTail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The log's bytes, fed to a splitter that hands its chunks to a tail: all
// at once, or in feeds of `feedSize` bytes as the log's reading does.
std::string KeptOf(std::string_view log, std::size_t feedSize = 0)
{
    ListingTail tail;
    LineSplitter splitter([&tail](const LineSplitter::Chunk& chunk) { tail.Add(chunk); });
    const std::size_t step = feedSize == 0 ? std::max<std::size_t>(log.size(), 1) : feedSize;
    for (std::size_t at = 0; at < log.size(); at += step)
        splitter.Feed(log.data() + at, std::min(step, log.size() - at));
    splitter.Finish();
    return tail.TakeText();
}

// Each line followed by CR LF.
std::string Log(const Lines& lines)
{
    std::string log;
    for (const std::string& line : lines)
        log += line + "\r\n";
    return log;
}

std::string Kept(const Lines& lines, std::size_t feedSize = 128) { return KeptOf(Log(lines), feedSize); }

std::string Joined(const Lines& lines, std::size_t from = 0)
{
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i)
        text += lines[i] + '\r';
    return text;
}

// Kept text against the text expected, told apart by where they first differ
// (the texts run to megabytes: a full diff of them would take minutes).
testing::AssertionResult SameText(const std::string& kept, const std::string& expected)
{
    if (kept == expected)
        return testing::AssertionSuccess();
    const auto lines = [](std::string_view text) { return std::count(text.begin(), text.end(), '\r'); };
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(std::min(kept.size(), expected.size())),
                      expected.begin())
            .first -
        kept.begin());
    return testing::AssertionFailure()
           << "kept " << kept.size() << " bytes in " << lines(kept) << " lines, expected " << expected.size()
           << " bytes in " << lines(expected) << " lines; first different at byte " << at << " (line "
           << lines(std::string_view(kept).substr(0, at)) << "): " << testing::PrintToString(kept.substr(at, 40))
           << " against " << testing::PrintToString(expected.substr(at, 40));
}

// Numbered lines of `length` bytes each, so that a kept line tells which.
Lines Numbered(std::size_t count, std::size_t length)
{
    Lines lines;
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = std::to_string(i) + ':';
        line.resize(length, '.');
        lines.push_back(line);
    }
    return lines;
}

TEST(ListingTail, KeepsAShortListingWholeEachLineEndedByACr)
{
    ListingTail tail;
    LineSplitter splitter([&tail](const LineSplitter::Chunk& chunk) { tail.Add(chunk); });
    // A line end cut between two feeds, a bare LF inside a line, empty lines.
    for (const std::string_view feed : {"one\r", "\nt", "wo\n", "\r\r", "\n"})
        splitter.Feed(feed.data(), feed.size());
    splitter.Finish();
    EXPECT_EQ(tail.TakeText(), "one\rtwo\n\r\r");
    EXPECT_EQ(tail.TakeText(), "");  // taken: empty again
}

// As when a read fails or the window goes in the middle of a line: the line
// is not listed.
TEST(ListingTail, LeavesOutALineWhoseEndWasNotRead)
{
    ListingTail tail;
    LineSplitter splitter([&tail](const LineSplitter::Chunk& chunk) { tail.Add(chunk); });
    const std::string_view log = "whole\r\nhalf";
    splitter.Feed(log.data(), log.size());
    EXPECT_EQ(tail.TakeText(), "whole\r");
}

struct LimitCase {
    const char* what;
    Lines lines;
    std::size_t firstKept;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

class ListingLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(ListingLimits, KeepTheLastLinesThatFit)
{
    const LimitCase& c = GetParam();
    EXPECT_TRUE(SameText(Kept(c.lines), Joined(c.lines, c.firstKept)));
}

// Lines of 1,023 bytes: with their line ends, 512 of them fill MaxBytes.
constexpr std::size_t FittingLines = ListingTail::MaxBytes / 1024;
static_assert(FittingLines * 1024 == ListingTail::MaxBytes && FittingLines > ListingTail::MinLines &&
              FittingLines < ListingTail::MaxLines);
// MinLines of the longest lines kept are more than MaxBytes.
static_assert(ListingTail::MinLines * (ListingTail::MaxLineBytes + 1) > ListingTail::MaxBytes);

Lines OneLongerFirst(Lines lines)
{
    lines.front() += '+';
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ListingLimits,
    testing::Values(
        LimitCase{"all of a few", Numbered(3, 10), 0},
        LimitCase{"the last MaxLines", Numbered(ListingTail::MaxLines + 1, 10), 1},
        // Many times over, so that the lines kept move within the tail on
        // the way.
        LimitCase{"the last MaxLines of many more", Numbered(100 * ListingTail::MaxLines + 3, 10),
                  99 * ListingTail::MaxLines + 3},
        LimitCase{"the last MaxLines of empty lines", Lines(3 * ListingTail::MaxLines, ""), 2 * ListingTail::MaxLines},
        LimitCase{"exactly MaxBytes", Numbered(FittingLines, 1023), 0},
        LimitCase{"one byte over MaxBytes", OneLongerFirst(Numbered(FittingLines, 1023)), 1},
        LimitCase{"no fewer than MinLines, however long",
                  Numbered(3 * ListingTail::MinLines, ListingTail::MaxLineBytes), 2 * ListingTail::MinLines}),
    [](const testing::TestParamInfo<LimitCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A line longer than MaxLineBytes keeps its last MaxLineBytes bytes, whether
// it comes whole or in many reads; the lines around it stay.
TEST(ListingTail, KeepsTheEndOfAnOverlongLine)
{
    std::string line;
    for (std::size_t i = 0; line.size() < 10 * ListingTail::MaxLineBytes + 7; ++i)
        line += std::to_string(i) + ' ';
    const Lines lines{"before", line, "after"};
    const std::string expected = "before\r" + line.substr(line.size() - ListingTail::MaxLineBytes) + "\rafter\r";
    EXPECT_TRUE(SameText(Kept(lines, 0), expected));
    EXPECT_TRUE(SameText(Kept(lines, 128), expected));
    EXPECT_TRUE(SameText(Kept(lines, 1), expected));

    const std::string exactly = line.substr(0, ListingTail::MaxLineBytes);
    EXPECT_TRUE(SameText(Kept({exactly}), exactly + '\r'));
}

// A log of several shapes one after the other: records, lines long enough
// that the bytes limit the listing, lines so long that they are cut, of
// characters of one to four bytes with bare LFs among them, and one line of
// megabytes; after each, the tail keeps what the rules give for the whole
// lines, however the bytes come in, while the lines kept move within it
// many times over.
TEST(ListingTail, KeepsWhatTheRulesGiveHoweverTheLogIsRead)
{
    std::uint32_t seed = 7;
    const auto draw = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    const std::string letters[] = {"a", "\n", "\xc3\xa9", "\xe9\x9b\xa8", "\xf0\x9f\x98\x80", " "};
    const auto line = [&](std::size_t length) {
        std::string text;
        while (text.size() < length)
            text += letters[draw(6)];
        return text;
    };
    Lines lines;
    for (int i = 0; i < 30'000; ++i)
        lines.push_back(i % 97 == 0 ? std::string() : "Ann 6/19/96 Question: #" + std::to_string(i) + "? Answer: No");
    for (int i = 0; i < 1'500; ++i)
        lines.push_back(line(200 + draw(3'000)));
    for (int i = 0; i < 150; ++i)
        lines.push_back(line(ListingTail::MaxLineBytes - 2 + draw(2 * ListingTail::MaxLineBytes)));
    lines.push_back(line(30 * ListingTail::MaxLineBytes));
    for (int i = 0; i < 10; ++i)
        lines.push_back("after " + std::to_string(i));

    const std::string log = Log(lines);
    for (const std::size_t feedSize : {std::size_t{128}, std::size_t{4'099}, std::size_t{0}}) {
        SCOPED_TRACE(feedSize);
        EXPECT_TRUE(SameText(KeptOf(log, feedSize), TestSupport::ListingByTheRules(lines)));
    }
    // Each shape at its own end.
    for (const std::size_t end : {std::size_t{30'000}, std::size_t{31'500}, std::size_t{31'650}}) {
        SCOPED_TRACE(end);
        const Lines part(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(end));
        EXPECT_TRUE(SameText(Kept(part), TestSupport::ListingByTheRules(part)));
    }
}

}  // namespace
