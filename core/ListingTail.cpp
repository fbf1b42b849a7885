#include "ListingTail.h"

#include "Platform.h"

#include <algorithm>
#include <string_view>

std::size_t ListingTail::CutLine(std::size_t start, std::size_t end) const
{
    // The cut falls where a character starts.
    const std::string_view line(buffer_.get() + start, end - start);
    return end - Platform::FromCharacterStart(line, line.size() - MaxLineBytes).size();
}

void ListingTail::ShortenLine()
{
    // While the line goes on, its last bytes are enough to cut it at its end.
    std::memmove(buffer_.get() + lineStart_, buffer_.get() + used_ - LineKept, LineKept);
    used_ = lineStart_ + LineKept;
}

void ListingTail::MakeRoom(std::size_t bytes)
{
    // What is still wanted: the text of the lines kept and the line being
    // read. It moves to the front, packed, of a buffer that it and the bytes
    // to come fill no more than half, so that the next move comes only after
    // at least as many bytes again.
    const std::size_t live = keptBytes_ - count_ + (used_ - lineStart_);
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
    for (std::size_t i = 0; i < count_; ++i) {
        Line& line = lines_[(first_ + i) & (RingSize - 1)];
        const std::size_t start = at;
        move(line.start, line.end);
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
    std::string text(keptBytes_, LineEnd);
    std::size_t at = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const Line& line = lines_[(first_ + i) & (RingSize - 1)];
        if (line.end != line.start)
            std::memcpy(text.data() + at, buffer_.get() + line.start, line.end - line.start);
        at += line.end - line.start + 1;
    }
    buffer_.reset();
    room_ = used_ = lineStart_ = 0;
    first_ = count_ = keptBytes_ = 0;
    return text;
}
