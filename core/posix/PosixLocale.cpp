#include "PosixLocale.h"

#include "StrftimePattern.h"

#include <cstdlib>
#include <locale.h>
#include <langinfo.h>
#include <string_view>

namespace Platform {
namespace {

// The name the environment gives the LC_TIME category.
std::string_view TimeLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        if (const char* value = std::getenv(variable); value && value[0] != '\0')
            return value;
    }
    return "C";
}

bool IsCLocale(std::string_view name)
{
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

class TimeLocale {
public:
    TimeLocale() : locale_(::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {}
    ~TimeLocale()
    {
        if (locale_)
            ::freelocale(locale_);
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    explicit operator bool() const { return locale_ != static_cast<locale_t>(0); }
    std::string Item(nl_item item) const { return ::nl_langinfo_l(item, locale_); }

private:
    locale_t locale_;
};

}  // namespace

LocaleDateSettings ReadLocaleDateSettings()
{
    LocaleDateSettings settings;
    if (IsCLocale(TimeLocaleName()))
        return settings;
    const TimeLocale locale;
    if (!locale)
        return settings;  // not installed: the C library falls back to C as well

    const std::string dateFormat = locale.Item(D_FMT);
    settings.dateSeparator = SeparatorOf(dateFormat);
    settings.timeSeparator = SeparatorOf(locale.Item(T_FMT));
    const char dateSeparator = settings.dateSeparator.size() == 1 ? settings.dateSeparator[0] : '/';
    const char timeSeparator = settings.timeSeparator.size() == 1 ? settings.timeSeparator[0] : ':';
    settings.shortDatePattern = DatePatternFromStrftime(dateFormat, dateSeparator, timeSeparator).pattern;
    // The C library has no long date format: the program's fallback stands.

    static constexpr nl_item shortMonths[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6,
                                              ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static constexpr nl_item longMonths[] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6,
                                             MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static constexpr nl_item shortDays[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    static constexpr nl_item longDays[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    for (std::size_t i = 0; i < 12; ++i) {
        settings.shortMonthNames[i] = locale.Item(shortMonths[i]);
        settings.longMonthNames[i] = locale.Item(longMonths[i]);
    }
    for (std::size_t i = 0; i < 7; ++i) {
        settings.shortDayNames[i] = locale.Item(shortDays[i]);
        settings.longDayNames[i] = locale.Item(longDays[i]);
    }
    return settings;
}

}  // namespace Platform
