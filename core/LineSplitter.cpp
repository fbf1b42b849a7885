#include "LineSplitter.h"

#include <cstring>

namespace {
constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char EndOfText = '\x1a';
}  // namespace

bool LineSplitter::Feed(const char* data, std::size_t size)
{
    if (ended_)
        return false;
    const char* at = data;
    const char* end = data + size;
    // Nothing from the first byte 26 on is text.
    if (const void* mark = std::memchr(data, EndOfText, size)) {
        end = static_cast<const char*>(mark);
        ended_ = true;
    }
    if (afterCr_ && at != end) {
        afterCr_ = false;
        if (*at == Lf)
            ++at;
    }
    while (at != end) {
        const auto* cr = static_cast<const char*>(std::memchr(at, Cr, static_cast<std::size_t>(end - at)));
        if (!cr) {
            consumer_(std::string_view(at, static_cast<std::size_t>(end - at)), false);
            open_ = true;
            break;
        }
        consumer_(std::string_view(at, static_cast<std::size_t>(cr - at)), true);
        open_ = false;
        at = cr + 1;
        if (at == end)
            afterCr_ = true;
        else if (*at == Lf)
            ++at;
    }
    return !ended_;
}

void LineSplitter::Finish()
{
    if (open_)
        consumer_(std::string_view(), true);
    open_ = false;
    ended_ = true;
}

void LineJoiner::Add(std::string_view piece, bool lineEnds)
{
    if (!lineEnds) {
        line_.append(piece);
        return;
    }
    // A line lying whole in one piece goes on without a copy.
    if (line_.empty()) {
        consumer_(piece);
        return;
    }
    line_.append(piece);
    consumer_(line_);
    line_.clear();
}
