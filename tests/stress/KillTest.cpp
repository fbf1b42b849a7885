// A program appending to the log is killed (SIGKILL) at random moments, over
// and over, each time a new one taking over: every record it finished before
// the kill stays whole, and whatever the kill cut short, the next record
// still starts on a line of its own.

#include "StressLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include <poll.h>
#include <signal.h>

namespace {

constexpr int TargetKills = 150;
constexpr double TimeBudget = 20.0;  // seconds; no more kills after that
constexpr int FewestKills = 30;      // fewer would prove little
constexpr int KillsPerLog = 25;      // then a fresh log

// The appending process: records from `first` on, each number sent down the
// pipe once its append has returned. Every other record is long, so that a
// kill often falls among its 128-byte pieces.
int AppendUntilKilled(int first, int reportFd)
{
    for (std::int32_t i = first;; ++i) {
        Stress::Append(Stress::MakeRecord(0, i, true));
        if (::write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i))
            return 1;
    }
}

struct Tally {
    int whole = 0;         // whole lines
    int cutShort = 0;      // lines a kill left unfinished
    int unreported = 0;    // whole records whose writer died before telling
};

// Checks the log against what the writers reported: every reported record
// present once and whole, in order; the one record in flight at each kill
// absent, whole or cut short on a line of its own; nothing else.
::testing::AssertionResult LogHolds(const std::set<int>& reported, const std::set<int>& inFlight, Tally& tally)
{
    tally = {};
    const std::vector<std::string> lines = Stress::ReadAll();
    auto wanted = reported.begin();
    int last = -1;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const auto owner = Stress::OwnerOf(line);
        // A line too short to tell whose it is can only be the start of an
        // unfinished record.
        if (!owner) {
            if (!Stress::IsStartOfARecord(line, true) || line.empty())
                return ::testing::AssertionFailure() << "line " << k + 1 << " is no record: " << line.substr(0, 80);
            ++tally.cutShort;
            continue;
        }
        const int index = owner->index;
        if (owner->writer != 0 || index <= last)
            return ::testing::AssertionFailure() << "line " << k + 1 << " is out of order: " << line.substr(0, 12);
        if (wanted != reported.end() && *wanted < index)
            return ::testing::AssertionFailure() << "record " << *wanted << " was reported saved but is missing";
        const std::string expected = Stress::ExpectedLine(Stress::MakeRecord(0, index, true));
        if (reported.count(index)) {
            if (line != expected)
                return ::testing::AssertionFailure() << "reported record " << index << " is damaged or glued: "
                                                     << line.substr(0, 80) << "... (" << line.size() << " bytes)";
            ++wanted;
            ++tally.whole;
        } else if (inFlight.count(index)) {
            if (!expected.starts_with(line))
                return ::testing::AssertionFailure() << "unfinished record " << index << " is damaged or glued: "
                                                     << line.substr(0, 80) << "... (" << line.size() << " bytes)";
            ++(line == expected ? tally.unreported : tally.cutShort);
            tally.whole += line == expected;
        } else {
            return ::testing::AssertionFailure() << "record " << index << " was never appended";
        }
        last = index;
    }
    if (wanted != reported.end())
        return ::testing::AssertionFailure() << "record " << *wanted << " was reported saved but is missing";
    return ::testing::AssertionSuccess();
}

TEST(KilledWriters, LeaveEveryFinishedRecordWholeAndTheNextOnItsOwnLine)
{
    Stress::PrivateLog log;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::cout << "[ seed     ] " << seed << "\n";

    std::set<int> reported, inFlight;
    int next = 0, kills = 0;
    Tally total;
    std::size_t reportedTotal = 0;

    // Ends one log: an append that nothing kills lands on a line of its own
    // too. The next kills start on a fresh log, which keeps each check short.
    const auto finishLog = [&] {
        Stress::Append(Stress::MakeRecord(0, next, true));
        reported.insert(next++);
        Tally tally;
        const ::testing::AssertionResult holds = LogHolds(reported, inFlight, tally);
        total.whole += tally.whole;
        total.cutShort += tally.cutShort;
        total.unreported += tally.unreported;
        reportedTotal += reported.size();
        reported.clear();
        inFlight.clear();
        std::filesystem::remove(log.Path());
        return holds;
    };

    const auto start = std::chrono::steady_clock::now();
    while (kills < TargetKills && Stress::SecondsSince(start) < TimeBudget) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const int first = next;
        const pid_t writer = Stress::Spawn([&] {
            ::close(pipeFds[0]);
            return AppendUntilKilled(first, pipeFds[1]);
        });
        ::close(pipeFds[1]);

        // Let it finish a few records (or none), then kill it somewhere in
        // the next one: opening, locking, writing its pieces or syncing.
        const int waitFor = std::uniform_int_distribution<int>(0, 3)(random);
        int last = first - 1;
        for (int got = 0; got < waitFor; ++got) {
            pollfd ready{pipeFds[0], POLLIN, 0};
            std::int32_t index = 0;
            if (::poll(&ready, 1, 5000) <= 0 || ::read(pipeFds[0], &index, sizeof index) != sizeof index)
                break;
            reported.insert(index);
            last = index;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2500)(random)));
        ::kill(writer, SIGKILL);
        const int ended = Stress::Reap(writer);
        ASSERT_EQ(ended, -SIGKILL) << "the writer ended by itself (100 + the I/O error's code)";
        ++kills;
        for (std::int32_t index = 0; ::read(pipeFds[0], &index, sizeof index) == sizeof index;) {
            reported.insert(index);
            last = index;
        }
        ::close(pipeFds[0]);

        // The record after the last one reported may be anywhere from not
        // begun to whole; the next writer starts after it.
        inFlight.insert(last + 1);
        next = last + 2;
        Tally tally;
        ASSERT_TRUE(LogHolds(reported, inFlight, tally)) << "after kill " << kills << " (seed " << seed << ")";
        if (kills % KillsPerLog == 0) {
            ASSERT_TRUE(finishLog()) << "after kill " << kills << " (seed " << seed << ")";
        }
    }
    if (kills % KillsPerLog != 0) {
        ASSERT_TRUE(finishLog()) << "after the last kill (seed " << seed << ")";
    }
    EXPECT_GE(kills, FewestKills) << "too few kills in the time given to prove anything";

    std::cout << "[ figures  ] " << kills << " kills survived in " << Stress::SecondsSince(start) << " s; "
              << reportedTotal << " records reported saved, all whole; checked " << total.whole
              << " whole lines (" << total.unreported << " finished but unreported), " << total.cutShort
              << " records cut short by a kill, each followed by a record on its own line\n";
}

}  // namespace
