// Four programs append to one log at the same time while a fifth reads it
// over and over: the lock keeps the records whole and apart, and a reader,
// which takes no lock, only ever sees whole records plus at most the
// beginning of the one being written.

#include "StressLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <poll.h>
#include <signal.h>

namespace {

constexpr int Writers = 4;
constexpr int RecordsEach = 2000;
// Writers here append back to back, as no person does; on a busy machine a
// writer woken by a close can lose the lock to the one that closed, again
// and again, past its patience. A refused append writes nothing and is made
// again, as a person would press Ask again after the box; what is checked is
// that the lock keeps records whole and apart. Refusals are counted, and a
// record refused this many times in a row (the lock never coming free)
// fails its writer.
constexpr int RefusalsInARow = 5;

// What the reading process reports back through a pipe.
struct ReaderReport {
    long reads = 0;
    long mostLines = 0;
    long unfinishedSeen = 0;  // reads that ended in a record still being written
    char fault[240] = {};
};

// One read of the log while writers may be at work; returns what is wrong
// with it, or nothing.
std::string CheckWhileWriting(const std::vector<std::string>& lines, std::size_t& completeBefore, bool& unfinished)
{
    std::array<int, Writers> next{};
    std::size_t complete = 0;
    unfinished = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const auto owner = Stress::OwnerOf(line);
        const bool whole = owner && owner->writer >= 0 && owner->writer < Writers &&
                           line == Stress::ExpectedLine(Stress::MakeRecord(owner->writer, owner->index));
        if (!whole) {
            if (k + 1 == lines.size() && Stress::IsStartOfARecord(line)) {
                unfinished = true;
                break;
            }
            return "line " + std::to_string(k + 1) + " is no whole record: " + line.substr(0, 80);
        }
        if (owner->index != next[static_cast<std::size_t>(owner->writer)]++)
            return "line " + std::to_string(k + 1) + " is out of its writer's order: " + line.substr(0, 12);
        ++complete;
    }
    if (complete < completeBefore)
        return "records vanished: " + std::to_string(complete) + " after " + std::to_string(completeBefore);
    completeBefore = complete;
    return {};
}

// The reading process: reads until the stop pipe closes, then once more.
int ReadUntilStopped(int stopFd, int reportFd)
{
    ReaderReport report;
    std::size_t complete = 0;
    for (bool stopping = false;;) {
        pollfd stop{stopFd, POLLIN, 0};
        stopping = stopping || ::poll(&stop, 1, 0) > 0;
        const std::vector<std::string> lines = Stress::ReadAll();
        bool unfinished = false;
        const std::string fault = CheckWhileWriting(lines, complete, unfinished);
        ++report.reads;
        report.mostLines = std::max<long>(report.mostLines, static_cast<long>(lines.size()));
        report.unfinishedSeen += unfinished;
        if (!fault.empty()) {
            std::strncpy(report.fault, fault.c_str(), sizeof report.fault - 1);
            break;
        }
        if (stopping)
            break;
    }
    return ::write(reportFd, &report, sizeof report) == static_cast<ssize_t>(sizeof report) ? 0 : 1;
}

TEST(ConcurrentAppends, FourWritersAndAReaderKeepEveryRecordWholeOnceAndInOrder)
{
    Stress::PrivateLog log;
    const auto start = std::chrono::steady_clock::now();

    int stopPipe[2], reportPipe[2];
    ASSERT_EQ(::pipe(stopPipe), 0);
    ASSERT_EQ(::pipe(reportPipe), 0);
    const pid_t reader = Stress::Spawn([&] {
        ::close(stopPipe[1]);
        ::close(reportPipe[0]);
        return ReadUntilStopped(stopPipe[0], reportPipe[1]);
    });
    ::close(stopPipe[0]);
    ::close(reportPipe[1]);

    // Each writer sends back the longest any of its appends took, waiting
    // for the lock included, and how many of its appends were refused.
    struct WriterReport {
        double slowest = 0;
        long refusals = 0;
    };
    int slowestPipe[2];
    ASSERT_EQ(::pipe(slowestPipe), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < Writers; ++w) {
        writers.push_back(Stress::Spawn([&, w] {
            WriterReport report;
            for (int i = 0; i < RecordsEach; ++i) {
                const Stress::Record record = Stress::MakeRecord(w, i);
                for (int refused = 0;; ++refused) {
                    const auto begun = std::chrono::steady_clock::now();
                    try {
                        Stress::Append(record);
                    } catch (const IoError& error) {
                        if (error.Code() != 32 || refused + 1 == RefusalsInARow)
                            throw;
                        ++report.refusals;
                        continue;
                    }
                    report.slowest = std::max(report.slowest, Stress::SecondsSince(begun));
                    break;
                }
            }
            return ::write(slowestPipe[1], &report, sizeof report) == sizeof report ? 0 : 1;
        }));
    }
    ::close(slowestPipe[1]);
    for (int w = 0; w < Writers; ++w)
        EXPECT_EQ(Stress::Reap(writers[static_cast<std::size_t>(w)]), 0)
            << "writer " << w << " failed (100 + the I/O error's code)";
    const double writing = Stress::SecondsSince(start);
    double slowestAppend = 0;
    long refusals = 0;
    for (WriterReport each; ::read(slowestPipe[0], &each, sizeof each) == sizeof each;) {
        slowestAppend = std::max(slowestAppend, each.slowest);
        refusals += each.refusals;
    }
    ::close(slowestPipe[0]);

    ::close(stopPipe[1]);
    ReaderReport report;
    const bool reported = ::read(reportPipe[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    ::close(reportPipe[0]);
    EXPECT_EQ(Stress::Reap(reader), 0);
    ASSERT_TRUE(reported) << "the reader sent no report";
    EXPECT_STREQ(report.fault, "") << "seen by the reader while the writers were at work";
    EXPECT_GT(report.reads, 1);

    // Afterwards: every record exactly once, whole, on its own line, each
    // writer's in the order written, and nothing else in the file.
    const std::vector<std::string> lines = Stress::ReadAll();
    std::array<std::vector<int>, Writers> order;
    std::size_t whole = 0, bytes = 0;
    for (const std::string& line : lines) {
        bytes += line.size() + 2;
        const auto owner = Stress::OwnerOf(line);
        ASSERT_TRUE(owner && owner->writer >= 0 && owner->writer < Writers) << line.substr(0, 80);
        ASSERT_EQ(line, Stress::ExpectedLine(Stress::MakeRecord(owner->writer, owner->index)));
        order[static_cast<std::size_t>(owner->writer)].push_back(owner->index);
        ++whole;
    }
    for (int w = 0; w < Writers; ++w) {
        std::vector<int> expected(RecordsEach);
        for (int i = 0; i < RecordsEach; ++i)
            expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(order[static_cast<std::size_t>(w)], expected) << "writer " << w << "'s records";
    }
    EXPECT_EQ(whole, static_cast<std::size_t>(Writers * RecordsEach));
    EXPECT_EQ(bytes, std::filesystem::file_size(log.Path())) << "bytes outside the records";

    std::cout << "[ figures  ] " << Writers << " processes made " << Writers * RecordsEach << " appends in "
              << writing << " s (the slowest append took " << slowestAppend * 1000 << " ms, " << refusals
              << " refused and made again); checked " << whole << " whole lines (" << bytes << " bytes); the reader made "
              << report.reads << " reads (up to " << report.mostLines << " lines, " << report.unfinishedSeen
              << " of them ending in a record still being written)\n";
}

}  // namespace
