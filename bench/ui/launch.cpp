// Starts one benchmark run and prints what it measured on one line:
//
//   ui_bench_launch PROBE REPORT -- PROGRAM [ARGS...]
//
// PROGRAM runs with the probe library (PROBE) preloaded, or with none when
// PROBE is "-" (for a program that reports on its own); the time from just
// before the process is started to the first paint of its main window
// (startup_ms), its peak resident memory (maxrss_kb, from wait4) and the
// probe's own words from REPORT follow on the line.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

long long Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: ui_bench_launch PROBE REPORT -- PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string probe = argv[1];
    const std::string report = argv[2];
    std::remove(report.c_str());

    std::vector<std::string> environment{"VAROLUNE_BENCH_REPORT=" + report};
    if (probe != "-")
        environment.push_back("LD_PRELOAD=" + probe);
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "LD_PRELOAD=", 11) != 0 && std::strncmp(*variable, "VAROLUNE_BENCH_REPORT=", 22) != 0)
            environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const long long start = Now();
    pid_t child = 0;
    if (const int failed = ::posix_spawn(&child, argv[4], nullptr, nullptr, argv + 4, envp.data())) {
        std::fprintf(stderr, "ui_bench_launch: cannot start %s: %s\n", argv[4], std::strerror(failed));
        return 1;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "ui_bench_launch: %s did not end normally\n", argv[4]);
        return 1;
    }

    std::ifstream in(report);
    std::string words;
    std::getline(in, words);
    std::istringstream parts(words);
    std::string word;
    std::string rest;
    long long painted = -1;
    while (parts >> word) {
        if (word.rfind("painted=", 0) == 0)
            painted = std::atoll(word.c_str() + 8);
        else
            rest += " " + word;
    }
    if (painted < 0) {
        std::fprintf(stderr, "ui_bench_launch: no report from %s\n", argv[4]);
        return 1;
    }
    std::printf("startup_ms=%.3f maxrss_kb=%ld%s\n", (painted - start) / 1e6, usage.ru_maxrss, rest.c_str());
    return 0;
}
