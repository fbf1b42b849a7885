#pragma once
// The date pattern language of the log's date text.
//
// Letters count in either case; a run is one letter repeated in the same case.
//   d, dd      day of the month, at least one / two digits
//   ddd, dddd  short / long weekday name
//   ddddd      the whole short date pattern, expanded in place
//   dddddd+    the whole long date pattern, expanded in place
//   m, mm      month number, at least one / two digits
//   mmm        short month name;  mmmm+ long month name
//   y, yy      the year's last two digits;  yyy+ the year with four digits
//   h n s t c, am/pm a/p ampm   the time of day, which for a date is midnight;
//              h reads 12 (a 12-hour clock) when a marker stands outside
//              quotes in the pattern or in a pattern expanded into it, else 0
//   a          a marker is tried at every a, also inside a run of a; an a
//              that starts none is copied as it is
//   /  the date separator      :  the time separator
//   '...' or "..."  copied without the quotes; a quote without its partner
//                   copies the rest of the pattern
// Every other character is copied unchanged. A pattern expanded from inside a
// pattern is expanded one level deep only, and the text is cut after its
// first 256 characters (Platform::FirstCharacters: code points in UTF-8,
// bytes in an ANSI code page).

#include "Platform.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace DatePattern {

inline constexpr std::size_t MaxLength = 256;  // characters

struct Settings {
    std::string shortDatePattern = "m/d/yy";
    std::string longDatePattern = "mmmm d, yyyy";
    // One character each (see Platform::IsOneCharacter), so possibly several bytes.
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames{"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
    std::array<std::string, 7> shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> longDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

// Takes what the locale supplies over the built-in fallbacks: the patterns
// and separators, and (withNames) the month and weekday names. A separator
// counts only when it is exactly one character.
void ApplyLocale(Settings& settings, const Platform::LocaleDateSettings& locale, bool withNames);

std::string Format(std::string_view pattern, const Platform::LocalDate& date, const Settings& settings);

}  // namespace DatePattern
