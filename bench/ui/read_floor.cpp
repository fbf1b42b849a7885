// The floors of View > Predictions in reading, in a process with no window:
//
//   ui_read_floor lines    ReadPredictions, each whole line handed to a
//                          consumer that counts it: the reading the program
//                          offered before the listing read in chunks;
//   ui_read_floor chunks   ReadPredictionChunks, each read handed on with the
//                          line ends in it to a consumer that counts them:
//                          the 128-byte reads and the line splitting alone,
//                          the least any listing of the log can cost.
//
// Run by ui_bench_launch without the probe; it writes to the file named by
// VAROLUNE_BENCH_REPORT, as key=value words:
//
//   painted=<CLOCK_MONOTONIC ns when it was ready to read> listing_ns
//   listing_cpu_ns lines: the read in time and in the process's CPU time,
//   and the lines it delivered
//
// The log is the program's: varlun.txt in XDG_DATA_HOME.

#include "PredictionLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string_view>

namespace {

long long Now(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool whole = argc == 2 && std::strcmp(argv[1], "lines") == 0;
    if (argc != 2 || (!whole && std::strcmp(argv[1], "chunks") != 0)) {
        std::fprintf(stderr, "usage: ui_read_floor lines|chunks\n");
        return 2;
    }
    const long long start = Now();
    const long long cpuStart = Now(CLOCK_PROCESS_CPUTIME_ID);
    long long lines = 0;
    try {
        if (whole)
            PredictionLog::ReadPredictions([&lines](std::string_view) { ++lines; });
        else
            PredictionLog::ReadPredictionChunks([&lines](const LineSplitter::Chunk& chunk) {
                lines += static_cast<long long>(chunk.ends.size());
            });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ui_read_floor: %s\n", error.what());
        return 1;
    }
    const long long end = Now();
    const long long cpuEnd = Now(CLOCK_PROCESS_CPUTIME_ID);

    const char* path = std::getenv("VAROLUNE_BENCH_REPORT");
    FILE* report = path ? std::fopen(path, "w") : stdout;
    if (!report)
        return 1;
    std::fprintf(report, "painted=%lld listing_ns=%lld listing_cpu_ns=%lld lines=%lld\n", start, end - start,
                 cpuEnd - cpuStart, lines);
    return report == stdout || std::fclose(report) == 0 ? 0 : 1;
}
