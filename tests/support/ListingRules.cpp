#include "ListingRules.h"

#include "ListingTail.h"
#include "Platform.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace TestSupport {

std::string ListingByTheRules(const std::vector<std::string>& lines)
{
    // Each line as the box shows it: of a long one, its end.
    std::vector<std::string_view> shown;
    for (const std::string& line : lines) {
        shown.push_back(line.size() > ListingTail::MaxLineBytes
                            ? Platform::FromCharacterStart(line, line.size() - ListingTail::MaxLineBytes)
                            : std::string_view(line));
    }
    // The last MaxLines, fewer while they take more than MaxBytes, but no
    // fewer than MinLines.
    std::size_t count = std::min(ListingTail::MaxLines, shown.size());
    std::size_t bytes = 0;
    for (std::size_t i = shown.size() - count; i < shown.size(); ++i)
        bytes += shown[i].size() + 1;
    for (; count > ListingTail::MinLines && bytes > ListingTail::MaxBytes; --count)
        bytes -= shown[shown.size() - count].size() + 1;
    std::string text;
    for (std::size_t i = shown.size() - count; i < shown.size(); ++i)
        (text += shown[i]) += '\r';
    return text;
}

}  // namespace TestSupport
