#pragma once
// What the stress tests share: a private log directory, the records they
// append (each says which writer made it and its number) and the check of a
// log read back against them.

#include "IoError.h"
#include "PredictionLog.h"
#include "ScopedEnv.h"
#include "TempDirectory.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace Stress {

inline constexpr std::string_view Date = "6/19/96";
inline constexpr std::string_view Answers[] = {"Yes", "Maybe", "No", "Try again"};

// The log in a fresh directory of its own, through the real file layer
// (XDG_DATA_HOME), removed with everything in it afterwards.
class PrivateLog {
public:
    PrivateLog() : directory_("varolune-stress-"), dataHome_("XDG_DATA_HOME", directory_.Path().string()) {}

    std::string Path() const { return (directory_.Path() / "varlun.txt").string(); }

private:
    TestSupport::TempDirectory directory_;
    TestSupport::ScopedEnv dataHome_;
};

struct Record {
    std::string name, question;
    std::string_view answer;
};

// Writer w's record number i. The name "w<w>-<i, six digits>" tells whose
// it is; the question's length runs from nothing to several 128-byte pieces
// (every other one up to 64 KB when long ones are asked for), and every fifth one holds CR, LF,
// byte 26 and 8-bit bytes, which the log stores as spaces or as they are.
inline Record MakeRecord(int writer, int index, bool longOnes = false)
{
    char name[32];
    std::snprintf(name, sizeof name, "w%d-%06d", writer, index);
    const unsigned seed = static_cast<unsigned>(index) * 2654435761u + static_cast<unsigned>(writer) * 40503u;
    std::size_t length = seed % 420;
    if (longOnes && index % 2 == 0)
        length = 16000 + seed % 48000;
    std::string question;
    question.reserve(length);
    for (std::size_t k = 0; k < length; ++k)
        question += static_cast<char>('a' + (seed + k * 7) % 26);
    if (index % 5 == 0)
        question += "\r\nline\x1a end \xe2\x98\x82 \xff\r";
    return {name, question, Answers[seed % 4]};
}

// The line the record must read back as, built here from the rules (CR, LF
// and byte 26 stored as spaces), not by the program's own code.
inline std::string ExpectedLine(const Record& record)
{
    std::string question = record.question;
    for (char& c : question)
        if (c == '\r' || c == '\n' || c == '\x1a')
            c = ' ';
    return record.name + " " + std::string(Date) + " Question: " + question + " Answer: " + std::string(record.answer);
}

inline void Append(const Record& record)
{
    PredictionLog::AppendPrediction(record.name, Date, record.question, record.answer);
}

inline std::vector<std::string> ReadAll()
{
    std::vector<std::string> lines;
    PredictionLog::ReadPredictions([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// Reads writer and number from the start of a line; nullopt when the line
// is too short to tell or is no record of ours.
struct Owner {
    int writer, index;
};
inline std::optional<Owner> OwnerOf(std::string_view line)
{
    if (line.size() < 9 || line[0] != 'w' || line[2] != '-' || line[1] < '0' || line[1] > '9')
        return std::nullopt;
    int index = 0;
    for (std::size_t k = 3; k < 9; ++k) {
        if (line[k] < '0' || line[k] > '9')
            return std::nullopt;
        index = index * 10 + (line[k] - '0');
    }
    return Owner{line[1] - '0', index};
}

// True when the line is the beginning of some record of ours: what a reader
// sees of a record still being written, or a writer killed half-way left.
inline bool IsStartOfARecord(std::string_view line, bool longOnes = false)
{
    if (const auto owner = OwnerOf(line))
        return ExpectedLine(MakeRecord(owner->writer, owner->index, longOnes)).starts_with(line);
    static constexpr std::string_view shape = "w0-000000";
    for (std::size_t k = 0; k < line.size(); ++k) {
        const bool digit = line[k] >= '0' && line[k] <= '9';
        if (shape[k] == '0' ? !digit : line[k] != shape[k])
            return false;
    }
    return line.size() < shape.size();
}

// Runs fn in a child process, which ends with fn's result as its exit code
// (an IoError ends it with 100 + the error's code).
template <typename Fn>
pid_t Spawn(Fn fn)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        int code = 0;
        try {
            code = fn();
        } catch (const IoError& error) {
            std::fprintf(stderr, "child %d: %s\n", static_cast<int>(::getpid()), error.Message().c_str());
            code = 100 + error.Code() % 100;
        } catch (...) {
            code = 99;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    return child;
}

// The exit code of a child that ended normally, -signal when a signal ended it.
inline int Reap(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace Stress
