#include "DatePattern.h"

#include <algorithm>
#include <cctype>

namespace DatePattern {

void ApplyLocale(Settings& settings, const Platform::LocaleDateSettings& locale, bool withNames)
{
    const Settings fallback;
    settings.shortDatePattern =
        locale.shortDatePattern.empty() ? fallback.shortDatePattern : locale.shortDatePattern;
    settings.longDatePattern =
        locale.longDatePattern.empty() ? fallback.longDatePattern : locale.longDatePattern;
    settings.dateSeparator =
        Platform::IsOneCharacter(locale.dateSeparator) ? locale.dateSeparator : fallback.dateSeparator;
    settings.timeSeparator =
        Platform::IsOneCharacter(locale.timeSeparator) ? locale.timeSeparator : fallback.timeSeparator;
    if (!withNames)
        return;
    const auto take = [](auto& names, const auto& given, const auto& fallbackNames) {
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = given[i].empty() ? fallbackNames[i] : given[i];
    };
    take(settings.shortMonthNames, locale.shortMonthNames, fallback.shortMonthNames);
    take(settings.longMonthNames, locale.longMonthNames, fallback.longMonthNames);
    take(settings.shortDayNames, locale.shortDayNames, fallback.shortDayNames);
    take(settings.longDayNames, locale.longDayNames, fallback.longDayNames);
}

namespace {

constexpr int MaxExpansionLevel = 2;
// Bytes in one character of the program's 8-bit encoding, at most: four in
// UTF-8, one or two in an ANSI code page.
constexpr std::size_t LongestCharacter = 4;

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

class Formatter {
public:
    Formatter(const Platform::LocalDate& date, const Settings& settings) : date_(date), settings_(settings) {}

    std::string Run(std::string_view pattern)
    {
        Expand(pattern, 1);
        out_.resize(Platform::FirstCharacters(out_, MaxLength).size());
        return std::move(out_);
    }

private:
    // The rest of the pattern would only be cut off again: MaxLength
    // characters are out, and bytes enough after them for the longest
    // character, so that the last character kept is whole. (The text of a
    // pattern comes out a run of equal bytes at a time, so a character may
    // still be unfinished at the end of it.)
    bool Full() const { return out_.size() >= Platform::FirstCharacters(out_, MaxLength).size() + LongestCharacter; }

    void Append(std::string_view text) { out_.append(text); }

    void AppendNumber(int value, int minDigits)
    {
        std::string digits = std::to_string(value < 0 ? -value : value);
        if (digits.size() < static_cast<std::size_t>(minDigits))
            digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
        Append(digits);
    }

    void AppendMonthName(const std::array<std::string, 12>& names)
    {
        if (date_.month >= 1 && date_.month <= 12)
            Append(names[static_cast<std::size_t>(date_.month - 1)]);
    }

    void AppendDayName(const std::array<std::string, 7>& names)
    {
        if (date_.dayOfWeek >= 0 && date_.dayOfWeek <= 6)
            Append(names[static_cast<std::size_t>(date_.dayOfWeek)]);
    }

    // The length of the am/pm marker that starts the text; 0 when none does.
    static std::size_t MarkerLength(std::string_view text)
    {
        if (StartsWithNoCase(text, "am/pm")) return 5;
        if (StartsWithNoCase(text, "a/p")) return 3;
        if (StartsWithNoCase(text, "ampm")) return 4;
        return 0;
    }

    // The length of the quoted text that starts the pattern, quotes included;
    // a quote without its partner takes the rest of the pattern.
    static std::size_t QuotedLength(std::string_view pattern)
    {
        const std::size_t close = pattern.find(pattern.front(), 1);
        return close == std::string_view::npos ? pattern.size() : close + 1;
    }

    // The length of the run of one letter in one case that starts the pattern.
    static std::size_t RunLength(std::string_view pattern)
    {
        std::size_t run = 1;
        while (run < pattern.size() && pattern[run] == pattern.front())
            ++run;
        return run;
    }

    // The pattern that a run of d or a c expands in place, if any.
    const std::string* ExpandedPattern(char letter, std::size_t run) const
    {
        if (letter == 'c' || (letter == 'd' && run == 5))
            return &settings_.shortDatePattern;
        if (letter == 'd' && run > 5)
            return &settings_.longDatePattern;
        return nullptr;
    }

    // The hour reads as on a 12-hour clock (12 at midnight) when an am/pm
    // marker stands in the pattern or in a pattern expanded into it, outside
    // quotes: quoted text is copied, not read.
    bool UsesTwelveHourClock(std::string_view pattern, int level) const
    {
        if (level > MaxExpansionLevel)
            return false;
        std::size_t i = 0;
        while (i < pattern.size()) {
            const std::string_view rest = pattern.substr(i);
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(rest.front())));
            if (letter == 'a' && MarkerLength(rest) > 0)
                return true;
            if (letter == '\'' || letter == '"') {
                i += QuotedLength(rest);
                continue;
            }
            const std::size_t run = letter == 'a' ? 1 : RunLength(rest);
            if (const std::string* expanded = ExpandedPattern(letter, run);
                expanded && UsesTwelveHourClock(*expanded, level + 1))
                return true;
            i += run;
        }
        return false;
    }

    void Expand(std::string_view pattern, int level)
    {
        if (level > MaxExpansionLevel)
            return;
        const bool twelveHour = UsesTwelveHourClock(pattern, level);
        std::size_t i = 0;
        while (i < pattern.size() && !Full()) {
            const char c = pattern[i];
            const std::string_view rest = pattern.substr(i);
            std::size_t run = RunLength(rest);
            switch (std::tolower(static_cast<unsigned char>(c))) {
            case 'd':
                if (run <= 2) AppendNumber(date_.day, static_cast<int>(run));
                else if (run == 3) AppendDayName(settings_.shortDayNames);
                else if (run == 4) AppendDayName(settings_.longDayNames);
                else Expand(*ExpandedPattern('d', run), level + 1);
                break;
            case 'm':
                if (run <= 2) AppendNumber(date_.month, static_cast<int>(run));
                else if (run == 3) AppendMonthName(settings_.shortMonthNames);
                else AppendMonthName(settings_.longMonthNames);
                break;
            case 'y':
                if (run <= 2) AppendNumber(date_.year % 100, 2);
                else AppendNumber(date_.year, 4);
                break;
            case 'h':
                AppendNumber(twelveHour ? 12 : 0, run >= 2 ? 2 : 1);
                break;
            case 'n':
            case 's':
                AppendNumber(0, run >= 2 ? 2 : 1);
                break;
            case 't':
                // Short (t) or long (tt and more) time of day.
                AppendNumber(twelveHour ? 12 : 0, 1);
                Append(settings_.timeSeparator);
                AppendNumber(0, 2);
                if (run >= 2) {
                    Append(settings_.timeSeparator);
                    AppendNumber(0, 2);
                }
                break;
            case 'c':
                // Date and time; the time of a date is midnight and is left out.
                Expand(*ExpandedPattern('c', run), level + 1);
                break;
            case 'a':
                // Not a pattern letter of its own: a marker is tried at each
                // a, so one that starts inside a run of a is found.
                run = MarkerLength(rest);
                if (run == 5) Append(rest.substr(0, 2));       // am/pm: "am" as written
                else if (run == 3) Append(rest.substr(0, 1));  // a/p: "a" as written
                else if (run == 4) Append("AM");               // ampm: midnight is AM
                else Append(rest.substr(0, run = 1));
                break;
            case '/':
                for (std::size_t k = 0; k < run; ++k)
                    Append(settings_.dateSeparator);
                break;
            case ':':
                for (std::size_t k = 0; k < run; ++k)
                    Append(settings_.timeSeparator);
                break;
            case '\'':
            case '"': {
                run = QuotedLength(rest);
                const bool closed = run > 1 && rest[run - 1] == c;
                Append(rest.substr(1, run - (closed ? 2 : 1)));
                break;
            }
            default:
                Append(rest.substr(0, run));
                break;
            }
            i += run;
        }
    }

    const Platform::LocalDate& date_;
    const Settings& settings_;
    std::string out_;
};

}  // namespace

std::string Format(std::string_view pattern, const Platform::LocalDate& date, const Settings& settings)
{
    return Formatter(date, settings).Run(pattern);
}

}  // namespace DatePattern
