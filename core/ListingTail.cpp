#include "ListingTail.h"

#include "Platform.h"

#include <algorithm>

void ListingTail::ShortenLine(bool lineEnds)
{
    const std::string_view line = std::string_view(text_).substr(lineStart_);
    // While the line goes on, its last bytes are enough to cut it at its
    // end; there the cut falls where a character starts.
    const std::size_t kept =
        lineEnds ? Platform::FromCharacterStart(line, line.size() - MaxLineBytes).size() : LineKept;
    text_.erase(lineStart_, line.size() - kept);
}

void ListingTail::Trim()
{
    // Whole lines go from the front: first enough that no more than MaxBytes
    // remain, though never one of the last MinLines, then more while there
    // are too many lines. Every line kept ends in a line end, so a line
    // starts at the text's start or after a line end.
    const std::string_view lines(text_.data(), lineStart_);
    std::size_t cut = 0;
    if (lines.size() > MaxBytes) {
        cut = lines.find(LineEnd, lines.size() - MaxBytes - 1) + 1;
        std::size_t lastLinesStart = lines.size();
        for (std::size_t n = 0; n < MinLines && lastLinesStart != 0; ++n) {
            const std::size_t before = lastLinesStart >= 2 ? lines.rfind(LineEnd, lastLinesStart - 2) : lines.npos;
            lastLinesStart = before == lines.npos ? 0 : before + 1;
        }
        cut = std::min(cut, lastLinesStart);
    }
    std::size_t dropped = static_cast<std::size_t>(std::count(lines.begin(), lines.begin() + cut, LineEnd));
    for (; lines_ - dropped > MaxLines; ++dropped)
        cut = lines.find(LineEnd, cut) + 1;
    text_.erase(0, cut);
    lineStart_ -= cut;
    lines_ -= dropped;
}

std::string ListingTail::TakeText()
{
    text_.resize(lineStart_);
    if (lines_ > MaxLines || (text_.size() > MaxBytes && lines_ > MinLines))
        Trim();
    std::string text = std::move(text_);
    text_ = std::string();
    lineStart_ = 0;
    lines_ = 0;
    return text;
}
