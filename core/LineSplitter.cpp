#include "LineSplitter.h"

namespace {
constexpr char Lf = '\n';
constexpr char EndOfText = '\x1a';
}  // namespace

bool LineSplitter::Feed(const char* data, std::size_t size)
{
    if (ended_)
        return false;
    std::string_view bytes(data, size);
    if (afterCr_ && !bytes.empty()) {
        afterCr_ = false;
        if (bytes.front() == Lf)
            bytes.remove_prefix(1);
    }
    while (!bytes.empty()) {
        const std::size_t stop = bytes.find_first_of(std::string_view("\r\x1a", 2));
        if (stop == std::string_view::npos) {
            line_.append(bytes);
            return true;
        }
        if (bytes[stop] == EndOfText) {
            line_.append(bytes.substr(0, stop));
            ended_ = true;
            return false;
        }
        // A CR: the line is complete. A line lying whole inside this piece
        // is delivered without a copy.
        if (line_.empty()) {
            consumer_(bytes.substr(0, stop));
        } else {
            line_.append(bytes.substr(0, stop));
            consumer_(line_);
            line_.clear();
        }
        bytes.remove_prefix(stop + 1);
        if (bytes.empty())
            afterCr_ = true;
        else if (bytes.front() == Lf)
            bytes.remove_prefix(1);
    }
    return true;
}

void LineSplitter::Finish()
{
    if (!line_.empty())
        consumer_(line_);
    line_.clear();
    ended_ = true;
}
