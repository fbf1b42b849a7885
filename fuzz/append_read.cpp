// Fuzz target: appending records of arbitrary name and question bytes to a
// log of arbitrary earlier bytes, through the real Linux file layer, then
// reading the log back.
//
// Each input is a fresh log: no file, or a file holding the first bytes of
// the input; then one to three records, each appended and read back.
// Checked after every append, aborting on any difference:
//  - the append succeeds;
//  - the file holds what it held, cut at the first byte 26 among its last 128
//    bytes, then a CR LF if that text ends inside a line, then the record,
//    then CR LF;
//  - read back, the log gives every earlier line unchanged and the record as
//    exactly one more line, equal to the record with CR, LF and byte 26
//    turned into spaces; when a byte 26 stays before that window, nothing
//    after it is read, so the lines are exactly the earlier ones.
//
// The log lives in a directory of its own under TMPDIR (scripts/fuzz.sh puts
// that in memory, so that syncing costs nothing).

#include "Fortune.h"
#include "PredictionLog.h"
#include "ScopedEnv.h"
#include "TempDirectory.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

constexpr std::string_view Date = "6/19/96";
constexpr std::size_t Window = 128;

std::string logPath;

std::string Slurp()
{
    std::string bytes;
    const int fd = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return bytes;
    Require(fd >= 0);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

void Replace(std::string_view bytes)
{
    const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd >= 0);
    Require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

Lines ReadAll()
{
    Lines lines;
    PredictionLog::ReadPredictions([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string Spaced(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\x1a')
            c = ' ';
    return out;
}

void AppendAndCheck(std::string_view name, std::string_view question, std::string_view answer)
{
    const std::string before = Slurp();
    const Lines linesBefore = ReadAll();
    const std::string record =
        Spaced(name) + " " + std::string(Date) + " Question: " + Spaced(question) + " Answer: " + std::string(answer);

    // What the file must hold afterwards.
    const std::size_t windowStart = before.size() > Window ? before.size() - Window : 0;
    const std::size_t cut = before.find('\x1a', windowStart);
    std::string expected = before.substr(0, cut);
    const bool endsInsideALine = !expected.empty() && expected.back() != '\r' && !expected.ends_with("\r\n");
    if (endsInsideALine)
        expected += "\r\n";
    expected += record + "\r\n";

    try {
        PredictionLog::AppendPrediction(name, Date, question, answer);
    } catch (...) {
        __builtin_trap();
    }
    Require(Slurp() == expected);

    Lines linesAfter = ReadAll();
    const bool strandedEndOfText = before.find('\x1a') < windowStart;
    if (!strandedEndOfText) {
        Require(!linesAfter.empty() && linesAfter.back() == record);
        linesAfter.pop_back();
    }
    Require(linesAfter == linesBefore);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Kept until the process ends; the directory goes with everything in it
    // when the fuzzer exits normally.
    static const TestSupport::TempDirectory directory("varolune-fuzz-");
    static const TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", directory.Path().string());
    logPath = PredictionLog::LogFilePath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // A fresh log for every input keeps the file small and a crash
    // reproducible from its input alone.
    if (input.ConsumeBool())
        Replace(input.ConsumeRandomLengthString(600));
    else
        ::unlink(logPath.c_str());

    const int records = input.ConsumeIntegralInRange(1, 3);
    for (int i = 0; i < records; ++i) {
        const std::string name = input.ConsumeRandomLengthString(300);
        const std::string question = input.ConsumeRandomLengthString(300);
        const std::string_view answer = Fortune::AnswerTable[input.ConsumeIntegralInRange<std::size_t>(0, Fortune::AnswerTable.size() - 1)];
        AppendAndCheck(name, question, answer);
    }
    return 0;
}
