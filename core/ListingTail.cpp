#include "ListingTail.h"

#include "Platform.h"

#include <algorithm>

void ListingTail::MakeRoom(std::size_t bytes)
{
    buffer_.resize(std::max({2 * buffer_.size(), used_ + bytes, std::size_t{4096}}));
}

void ListingTail::ShortenLine(bool lineEnds)
{
    const std::string_view line(buffer_.data() + lineStart_, used_ - lineStart_);
    // While the line goes on, its last bytes are enough to cut it at its
    // end; there the cut falls where a character starts.
    const std::string_view kept =
        lineEnds ? Platform::FromCharacterStart(line, line.size() - MaxLineBytes) : line.substr(line.size() - LineKept);
    std::memmove(buffer_.data() + lineStart_, kept.data(), kept.size());
    used_ = lineStart_ + kept.size();
}

void ListingTail::Trim()
{
    // Whole lines go from the front: all but the last MaxLines, and more
    // while they take more than MaxBytes, though never one of the last
    // MinLines.
    const std::size_t lines = lineEnds_.size();
    const auto startOf = [this](std::size_t line) { return line == 0 ? std::size_t{0} : lineEnds_[line - 1]; };
    std::size_t dropped = lines > MaxLines ? lines - MaxLines : 0;
    if (lineStart_ - startOf(dropped) > MaxBytes && lines > MinLines) {
        // The first line that starts no more than MaxBytes before the end.
        const auto ending = std::lower_bound(lineEnds_.begin(), lineEnds_.end(), lineStart_ - MaxBytes);
        const std::size_t fitting = static_cast<std::size_t>(ending - lineEnds_.begin()) + 1;
        dropped = std::max(dropped, std::min(fitting, lines - MinLines));
    }
    const std::size_t cut = startOf(dropped);
    std::memmove(buffer_.data(), buffer_.data() + cut, used_ - cut);
    used_ -= cut;
    lineStart_ -= cut;
    lineEnds_.erase(lineEnds_.begin(), lineEnds_.begin() + static_cast<std::ptrdiff_t>(dropped));
    for (std::size_t& end : lineEnds_)
        end -= cut;
}

std::string ListingTail::TakeText()
{
    used_ = lineStart_;
    if (lineEnds_.size() > MaxLines || (used_ > MaxBytes && lineEnds_.size() > MinLines))
        Trim();
    buffer_.resize(used_);
    std::string text = std::move(buffer_);
    buffer_ = std::string();
    used_ = 0;
    lineStart_ = 0;
    lineEnds_.clear();
    return text;
}
