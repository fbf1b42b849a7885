// What the listing keeps of a log: the end of it within its limits, the end
// of an overlong line, nothing of a line whose end was not read.

#include "ListingTail.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Each line fed whole, or in pieces of `pieceSize` bytes as the log's reading
// hands on a line longer than one read.
std::string Kept(const Lines& lines, std::size_t pieceSize = 0)
{
    ListingTail tail;
    for (const std::string& line : lines) {
        if (pieceSize == 0) {
            tail.Add(line, true);
            continue;
        }
        for (std::size_t at = 0; at < line.size(); at += pieceSize)
            tail.Add(std::string_view(line).substr(at, pieceSize), false);
        tail.Add({}, true);
    }
    return tail.TakeText();
}

std::string Joined(const Lines& lines, std::size_t from = 0)
{
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i)
        text += lines[i] + '\r';
    return text;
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
    tail.Add("one", true);
    tail.Add("t", false);
    tail.Add("wo\n", false);  // a bare LF is text of its line
    tail.Add("", true);
    tail.Add("", true);  // an empty line
    EXPECT_EQ(tail.TakeText(), "one\rtwo\n\r\r");
    EXPECT_EQ(tail.TakeText(), "");  // taken: empty again
}

// As when a read fails or the window goes in the middle of a line: the line
// is not listed.
TEST(ListingTail, LeavesOutALineWhoseEndWasNotRead)
{
    ListingTail tail;
    tail.Add("whole", true);
    tail.Add("half", false);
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
    EXPECT_EQ(Kept(c.lines), Joined(c.lines, c.firstKept));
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
        // Several times over, so that the tail is cut down on the way.
        LimitCase{"the last MaxLines of many more", Numbered(5 * ListingTail::MaxLines + 3, 10),
                  4 * ListingTail::MaxLines + 3},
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
// it comes whole or in the pieces of many reads; the lines around it stay.
TEST(ListingTail, KeepsTheEndOfAnOverlongLine)
{
    std::string line;
    for (std::size_t i = 0; line.size() < 10 * ListingTail::MaxLineBytes + 7; ++i)
        line += std::to_string(i) + ' ';
    const Lines lines{"before", line, "after"};
    const std::string expected = "before\r" + line.substr(line.size() - ListingTail::MaxLineBytes) + "\rafter\r";
    EXPECT_EQ(Kept(lines), expected);
    EXPECT_EQ(Kept(lines, 128), expected);
    EXPECT_EQ(Kept(lines, 1), expected);

    const std::string exactly = line.substr(0, ListingTail::MaxLineBytes);
    EXPECT_EQ(Kept({exactly}, 128), exactly + '\r');
}

}  // namespace
