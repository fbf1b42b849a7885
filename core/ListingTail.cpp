#include "ListingTail.h"

#include "Platform.h"

#include <algorithm>
#include <string_view>

std::size_t ListingTail::ShownStart(const Line& line) const
{
    if (line.end - line.start <= MaxLineBytes)
        return line.start;
    // The cut falls where a character starts.
    const std::string_view text(buffer_.get() + line.start, line.end - line.start);
    return line.end - Platform::FromCharacterStart(text, text.size() - MaxLineBytes).size();
}

std::size_t ListingTail::FirstKept() const
{
    // The last MaxLines, fewer while they take more than MaxBytes (a line end
    // counting one), but never fewer than MinLines.
    const std::size_t candidates = std::min(ended_, MaxLines);
    std::size_t bytes = 0;
    std::size_t kept = 0;
    for (; kept < candidates; ++kept) {
        const Line& line = lines_[(ended_ - 1 - kept) & RingMask];
        bytes += line.end - ShownStart(line) + 1;
        if (kept >= MinLines && bytes > MaxBytes)
            break;
    }
    return ended_ - kept;
}

void ListingTail::ShortenLine()
{
    // While the line goes on, its last bytes are enough to cut it at its end.
    std::memmove(buffer_.get() + lineStart_, buffer_.get() + used_ - LineKept, LineKept);
    used_ = lineStart_ + LineKept;
}

void ListingTail::MakeRoom(std::size_t bytes)
{
    // What is still wanted: what the box shows of the lines kept, and the
    // line being read. It moves to the front, packed, of a buffer that it
    // and the bytes to come fill no more than half, so that the next move
    // comes only after at least as many bytes again.
    const std::size_t first = FirstKept();
    std::size_t live = used_ - lineStart_;
    for (std::size_t n = first; n < ended_; ++n) {
        const Line& line = lines_[n & RingMask];
        live += line.end - ShownStart(line);
    }
    std::size_t room = std::max(room_, MinRoom);
    while (room < 2 * (live + bytes))
        room *= 2;
    std::unique_ptr<char[]> grown;
    if (room != room_)
        grown = std::make_unique_for_overwrite<char[]>(room);
    char* to = grown ? grown.get() : buffer_.get();
    // In place each line moves towards the front or stays: the lines lie in
    // the order they were read.
    std::size_t at = 0;
    const auto move = [&](std::size_t start, std::size_t end) {
        if (end != start)
            std::memmove(to + at, buffer_.get() + start, end - start);
        at += end - start;
    };
    for (std::size_t n = first; n < ended_; ++n) {
        Line& line = lines_[n & RingMask];
        const std::size_t start = at;
        move(ShownStart(line), line.end);
        line = {start, at};
    }
    const std::size_t lineStart = at;
    move(lineStart_, used_);
    lineStart_ = lineStart;
    used_ = at;
    if (grown) {
        buffer_ = std::move(grown);
        room_ = room;
    }
}

std::string ListingTail::TakeText()
{
    const std::size_t first = FirstKept();
    std::size_t size = 0;
    for (std::size_t n = first; n < ended_; ++n) {
        const Line& line = lines_[n & RingMask];
        size += line.end - ShownStart(line) + 1;
    }
    std::string text(size, LineEnd);
    std::size_t at = 0;
    for (std::size_t n = first; n < ended_; ++n) {
        const Line& line = lines_[n & RingMask];
        const std::size_t start = ShownStart(line);
        if (line.end != start)
            std::memcpy(text.data() + at, buffer_.get() + start, line.end - start);
        at += line.end - start + 1;
    }
    buffer_.reset();
    room_ = used_ = lineStart_ = 0;
    ended_ = 0;
    return text;
}
