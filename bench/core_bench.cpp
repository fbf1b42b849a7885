// Speed of the fortune core, each figure as a ratio against a floor measured
// in the same run:
//   - reading a 10 MB log against plain 128-byte reads of the same file;
//   - an append to a 100 MB log against an append to an empty one;
//   - the draw against reading the clock, the date text against the C
//     library's own date formatting.
// Usage: core_bench [google-benchmark flags]

#include "Fortune.h"
#include "PredictionLog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path root = fs::temp_directory_path() / ("varolune-bench-" + std::to_string(::getpid()));

fs::path LogDirectory(const std::string& name)
{
    const fs::path directory = root / name;
    fs::create_directories(directory);
    return directory;
}

// A log of records of about 70 bytes up to the given size.
fs::path MakeLog(const std::string& name, std::size_t bytes)
{
    const fs::path path = LogDirectory(name) / "varlun.txt";
    if (fs::exists(path) && fs::file_size(path) >= bytes)
        return path;
    std::string block;
    for (int i = 0; block.size() < (1 << 20); ++i)
        block += "Ann 6/19/96 Question: Will it rain tomorrow, #" + std::to_string(i) + "? Answer: Maybe\r\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < bytes; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return path;
}

void UseLogIn(const fs::path& directory) { ::setenv("XDG_DATA_HOME", directory.c_str(), 1); }

void ReadFloor(benchmark::State& state)
{
    const fs::path path = MakeLog("read", 10 << 20);
    char piece[128];
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t total = 0;
        for (ssize_t n; (n = ::read(fd, piece, sizeof piece)) > 0;)
            total += static_cast<std::size_t>(n);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fs::file_size(path)));
}

void ReadPredictions10MB(benchmark::State& state)
{
    const fs::path path = MakeLog("read", 10 << 20);
    UseLogIn(path.parent_path());
    for (auto _ : state) {
        std::size_t lines = 0;
        PredictionLog::ReadPredictions([&](std::string_view line) { lines += line.size() > 0; });
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fs::file_size(path)));
}

void Append(benchmark::State& state, const fs::path& directory)
{
    UseLogIn(directory);
    for (auto _ : state)
        PredictionLog::AppendPrediction("Ann", "6/19/96", "Will it rain?", "Maybe");
}

void AppendToEmptyLog(benchmark::State& state)
{
    const fs::path directory = LogDirectory("empty");
    fs::remove(directory / "varlun.txt");
    Append(state, directory);
}

void AppendTo100MBLog(benchmark::State& state) { Append(state, MakeLog("big", 100 << 20).parent_path()); }

// What the draw cannot avoid: reading the clock.
void ClockFloor(benchmark::State& state)
{
    for (auto _ : state) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        benchmark::DoNotOptimize(now);
    }
}

// What the date text cannot avoid: the local date, and the C library
// formatting it by the locale.
void StrftimeFloor(benchmark::State& state)
{
    char text[64];
    for (auto _ : state) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        benchmark::DoNotOptimize(std::strftime(text, sizeof text, "%x", &local));
    }
}

void DrawAnswer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Fortune::DrawAnswer());
}

void CurrentDateText(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PredictionLog::CurrentDateText());
}

BENCHMARK(ReadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPredictions10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendToEmptyLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendTo100MBLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(ClockFloor);
BENCHMARK(StrftimeFloor);
BENCHMARK(DrawAnswer);
BENCHMARK(CurrentDateText);

// Keeps each benchmark's time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e9 /
                                                benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    PredictionLog::LoadDateSettings();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& ns = reporter.nanoseconds;
    const auto ratio = [&](const char* what, const char* measured, const char* floor) {
        if (ns.count(measured) && ns.count(floor) && ns[floor] > 0)
            std::printf("%-52s %8.2f x\n", what, ns[measured] / ns[floor]);
    };
    std::printf("\nRatios against the floors measured in this run:\n");
    ratio("ReadPredictions, 10 MB / plain 128-byte reads", "ReadPredictions10MB", "ReadFloor");
    ratio("Append to a 100 MB log / append to an empty log", "AppendTo100MBLog", "AppendToEmptyLog");
    ratio("DrawAnswer / reading the clock", "DrawAnswer", "ClockFloor");
    ratio("CurrentDateText / localtime_r + strftime(\"%x\")", "CurrentDateText", "StrftimeFloor");

    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
