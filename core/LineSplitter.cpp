/*
 * Marks where lines end in blocks of bytes and joins lines cut across blocks. Feed passes each
 * block on with its line ends, while afterCr_ and open_ carry the state to the next one. Finish
 * has to follow the last Feed, or an unterminated last line never ends.
 */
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
    std::size_t length = size;
    // Nothing from the first byte 26 on is text.
    if (const void* mark = std::memchr(data, EndOfText, size)) {
        length = static_cast<std::size_t>(static_cast<const char*>(mark) - data);
        ended_ = true;
    }
    // A feed that starts with byte 26 brings no text, but open_ stays as it was, so Finish can
    // still end the line.
    if (length == 0)
        return !ended_;
    Chunk chunk;
    chunk.bytes = std::string_view(data, length);
    std::size_t at = 0;
    if (afterCr_) {
        afterCr_ = false;
        if (data[0] == Lf)
            at = 1;
    }
    chunk.begin = at;
    ends_.clear();
    while (at < length) {
        const auto* cr = static_cast<const char*>(std::memchr(data + at, Cr, length - at));
        if (!cr)
            break;
        const auto end = static_cast<std::size_t>(cr - data);
        at = end + 1;
        if (at == length)
            afterCr_ = true;
        else if (data[at] == Lf)
            ++at;
        // For "a", CR, LF, "b" this records end 1 and next 3.
        ends_.push_back({end, at});
    }
    // A lone LF completing an earlier CR opens no line.
    open_ = at < length || (open_ && ends_.empty());
    chunk.ends = ends_;
    consumer_(chunk);
    return !ended_;
}

void LineSplitter::Finish()
{
    if (open_) {
        const LineEnd end{0, 0};
        Chunk chunk;
        chunk.ends = std::span<const LineEnd>(&end, 1);
        consumer_(chunk);
    }
    open_ = false;
    ended_ = true;
}

void LineJoiner::Add(const LineSplitter::Chunk& chunk)
{
    ForEachPiece(chunk, [this](std::string_view piece, bool lineEnds) {
        if (!lineEnds) {
            line_.append(piece);
            return;
        }
        // A line lying whole in one chunk goes on without a copy.
        if (line_.empty()) {
            consumer_(piece);
            return;
        }
        line_.append(piece);
        consumer_(line_);
        // The view just handed on points into line_, so it holds only during the call.
        line_.clear();
    });
}
