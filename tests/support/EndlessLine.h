#pragma once
// A hostile log of one endless line: records whose line ends were turned
// into bare LFs, as an editor on another system may leave them, so that
// under the reading rules the whole file is one line. Written a megabyte at
// a time, so that making a log of hundreds of megabytes costs the test no
// memory of its own.
//
// Not done here: where the file goes (the caller's temporary directory, which
// removes it) and reading it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace TestSupport {

struct EndlessLine {
    std::uint64_t fileBytes = 0;  // the whole file: `before`, then the line
    std::string tail;             // the line's last bytes, as many as asked for
};

// Writes `before` (lines of the caller's, each with its CR LF), then one line
// of `lineBytes` bytes without a line end. Throws std::runtime_error when the
// file cannot be written.
EndlessLine WriteEndlessLine(const std::filesystem::path& path, std::string_view before, std::uint64_t lineBytes,
                             std::size_t tailBytes);

}  // namespace TestSupport
