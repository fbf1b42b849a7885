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
        locale.dateSeparator.size() == 1 ? locale.dateSeparator[0] : fallback.dateSeparator;
    settings.timeSeparator =
        locale.timeSeparator.size() == 1 ? locale.timeSeparator[0] : fallback.timeSeparator;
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
        if (out_.size() > MaxLength)
            out_.resize(MaxLength);
        return std::move(out_);
    }

private:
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

    // Time of day at midnight; with an am/pm marker anywhere in the pattern
    // the hour reads as on a 12-hour clock.
    static bool UsesTwelveHourClock(std::string_view pattern)
    {
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const std::string_view rest = pattern.substr(i);
            if (StartsWithNoCase(rest, "am/pm") || StartsWithNoCase(rest, "a/p") || StartsWithNoCase(rest, "ampm"))
                return true;
        }
        return false;
    }

    void Expand(std::string_view pattern, int level)
    {
        if (level > MaxExpansionLevel)
            return;
        const bool twelveHour = UsesTwelveHourClock(pattern);
        std::size_t i = 0;
        while (i < pattern.size() && out_.size() <= MaxLength) {
            const char c = pattern[i];
            const std::string_view rest = pattern.substr(i);
            std::size_t run = 1;
            while (i + run < pattern.size() && pattern[i + run] == c)
                ++run;
            switch (std::tolower(static_cast<unsigned char>(c))) {
            case 'd':
                if (run <= 2) AppendNumber(date_.day, static_cast<int>(run));
                else if (run == 3) AppendDayName(settings_.shortDayNames);
                else if (run == 4) AppendDayName(settings_.longDayNames);
                else if (run == 5) Expand(settings_.shortDatePattern, level + 1);
                else Expand(settings_.longDatePattern, level + 1);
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
                Append(std::string_view(&settings_.timeSeparator, 1));
                AppendNumber(0, 2);
                if (run >= 2) {
                    Append(std::string_view(&settings_.timeSeparator, 1));
                    AppendNumber(0, 2);
                }
                break;
            case 'c':
                // Date and time; the time of a date is midnight and is left out.
                Expand(settings_.shortDatePattern, level + 1);
                break;
            case 'a':
                if (StartsWithNoCase(rest, "am/pm")) {
                    Append(rest.substr(0, 2));
                    run = 5;
                } else if (StartsWithNoCase(rest, "a/p")) {
                    Append(rest.substr(0, 1));
                    run = 3;
                } else if (StartsWithNoCase(rest, "ampm")) {
                    Append("AM");
                    run = 4;
                } else {
                    Append(rest.substr(0, run));
                }
                break;
            case '/':
                for (std::size_t k = 0; k < run; ++k)
                    Append(std::string_view(&settings_.dateSeparator, 1));
                break;
            case ':':
                for (std::size_t k = 0; k < run; ++k)
                    Append(std::string_view(&settings_.timeSeparator, 1));
                break;
            case '\'':
            case '"': {
                const std::size_t close = pattern.find(c, i + 1);
                if (close == std::string_view::npos) {
                    Append(pattern.substr(i + 1));
                    run = pattern.size() - i;
                } else {
                    Append(pattern.substr(i + 1, close - i - 1));
                    run = close - i + 1;
                }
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
