// The floor of View > Predictions in reading: the log read as the listing
// reads it, through ReadPredictionPieces alone, 128-byte reads and line
// splitting included, each piece handed to a consumer that only counts the
// line ends. (ReadPredictions, which joins the pieces into whole lines,
// costs more.) Run by ui_bench_launch without the probe; it writes to the
// file named by VAROLUNE_BENCH_REPORT, as key=value words:
//
//   painted=<CLOCK_MONOTONIC ns when it was ready to read> listing_ns
//   listing_cpu_ns lines: the read in time and in the process's CPU time,
//   and the lines it delivered
//
// The log is the program's: varlun.txt in XDG_DATA_HOME.

#include "PredictionLog.h"

#include <cstdio>
#include <cstdlib>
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

int main()
{
    const long long start = Now();
    const long long cpuStart = Now(CLOCK_PROCESS_CPUTIME_ID);
    long long lines = 0;
    try {
        PredictionLog::ReadPredictionPieces([&lines](std::string_view, bool lineEnds) { lines += lineEnds; });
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
