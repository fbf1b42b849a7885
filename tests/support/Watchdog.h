#pragma once
// Runs a call that might block for ever or read without end in a child
// process with a deadline and a memory bound, so that such a call fails its
// test in seconds, naming what it was doing, instead of hanging the test
// program or filling the machine's memory.
//
// The call tells what it has done through `say` as it goes; that text comes
// back when it ends, and when it is stopped the reason quotes it, so the
// step after the last one said is the one that blocked.
//
// Not done here: Windows (fork); effects the caller must see in its own
// memory (the child's memory goes with it; files it writes stay).

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace TestSupport {

struct WatchdogLimits {
    // Far above what a call that does not block takes on a loaded machine,
    // far below the test's own time bound.
    std::chrono::milliseconds deadline{10000};
    // How much the child may grow beyond what it started with.
    std::size_t memoryBytes = std::size_t{256} << 20;
};

struct Watched {
    bool finished = false;  // the call returned and the child ended
    std::string said;       // all the call said
    std::string stopped;    // when not finished: why, where it stood, what it had said
    // How far the child's resident memory rose at its peak above what it
    // started with (the system's own count of its peak, not a sample).
    std::size_t peakGrowthBytes = 0;
};

using Say = std::function<void(const std::string&)>;

// Runs call in a child process; `what` names it in the reason it was stopped
// ("reading and appending on a FIFO"). An exception out of call ends the
// child as a failure too, with its text.
Watched UnderWatchdog(const std::string& what, const std::function<void(const Say& say)>& call,
                      WatchdogLimits limits = {});

}  // namespace TestSupport
