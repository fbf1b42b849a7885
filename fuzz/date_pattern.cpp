// Fuzz target: the date pattern engine over arbitrary patterns, locale
// settings and dates.
//
// The input gives the locale's patterns, separators and names (each as long
// as the locale's 256-byte buffers allow), a date as the clock could report
// it, and then the pattern. Checked, aborting on any difference:
//  - the text never exceeds 256 characters (Platform::FirstCharacters);
//  - a pattern with no pattern letter, separator or quote comes back as it is
//    (cut after 256 characters);
//  - any bytes between apostrophes come back as they are (cut after 256
//    characters);
//  - "ddddd" gives the locale's short date pattern itself whenever that
//    pattern expands nothing in its turn.

#include "DatePattern.h"
#include "Platform.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

constexpr std::size_t LocaleBuffer = 255;  // the text of a 256-byte buffer

bool IsPatternByte(char c)
{
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 't': case 'c': case 'a':
    case '/': case ':': case '\'': case '"':
        return true;
    default:
        return false;
    }
}

// True when the pattern holds something that expands another pattern: c, or
// a run of five or more d.
bool ExpandsAPattern(std::string_view pattern)
{
    std::size_t run = 0;
    char last = 0;
    for (const char c : pattern) {
        if (c == 'c' || c == 'C')
            return true;
        run = (c == last) ? run + 1 : 1;
        last = c;
        if ((c == 'd' || c == 'D') && run >= 5)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);

    Platform::LocaleDateSettings locale;
    locale.shortDatePattern = input.ConsumeRandomLengthString(LocaleBuffer);
    locale.longDatePattern = input.ConsumeRandomLengthString(LocaleBuffer);
    locale.dateSeparator = input.ConsumeRandomLengthString(4);
    locale.timeSeparator = input.ConsumeRandomLengthString(4);

    // Any date a clock can report, and a few it should not (month 0 or 13,
    // weekday 7), which must still give a bounded text.
    Platform::LocalDate date;
    date.year = input.ConsumeIntegralInRange<int>(0, 65535);
    date.month = input.ConsumeIntegralInRange<int>(0, 13);
    date.day = input.ConsumeIntegralInRange<int>(0, 32);
    date.dayOfWeek = input.ConsumeIntegralInRange<int>(-1, 7);
    const std::size_t month = static_cast<std::size_t>(std::clamp(date.month, 1, 12) - 1);
    const std::size_t weekday = static_cast<std::size_t>(std::clamp(date.dayOfWeek, 0, 6));
    locale.shortMonthNames[month] = input.ConsumeRandomLengthString(LocaleBuffer);
    locale.longMonthNames[month] = input.ConsumeRandomLengthString(LocaleBuffer);
    locale.shortDayNames[weekday] = input.ConsumeRandomLengthString(LocaleBuffer);
    locale.longDayNames[weekday] = input.ConsumeRandomLengthString(LocaleBuffer);

    DatePattern::Settings settings;
    DatePattern::ApplyLocale(settings, locale, true);
    const std::string pattern = input.ConsumeRemainingBytesAsString();

    const std::string text = DatePattern::Format(pattern, date, settings);
    const auto first = [](std::string_view whole) { return Platform::FirstCharacters(whole, DatePattern::MaxLength); };
    Require(first(text) == text);

    if (std::none_of(pattern.begin(), pattern.end(), IsPatternByte))
        Require(text == first(pattern));

    std::string quoted = pattern;
    quoted.erase(std::remove(quoted.begin(), quoted.end(), '\''), quoted.end());
    Require(DatePattern::Format("'" + quoted + "'", date, settings) == first(quoted));

    if (!ExpandsAPattern(settings.shortDatePattern)) {
        const std::string shortDate = DatePattern::Format(settings.shortDatePattern, date, settings);
        Require(DatePattern::Format("ddddd", date, settings) == shortDate);
        Require(DatePattern::Format("DDDDD", date, settings) == shortDate);
    }
    return 0;
}
