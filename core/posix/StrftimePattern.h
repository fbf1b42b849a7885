#pragma once
// Turns a C library date format (the locale's D_FMT, for strftime) into the
// log's date pattern language, e.g. "%d.%m.%Y" -> "dd.mm.yyyy",
// "%-d/%-m/%y" -> "d/m/yy", "%b" -> "mmm". Literal letters are quoted so that
// they stay literal.

#include <string>
#include <string_view>

struct StrftimeConversion {
    std::string pattern;
    // False when the format uses something the pattern language cannot say
    // (a space-padded day, an era year, alternative digits, a century...);
    // the pattern then holds the nearest expression of it.
    bool exact = true;
};

// dateSeparator/timeSeparator: what '/' and ':' in the pattern will stand for.
StrftimeConversion DatePatternFromStrftime(std::string_view format, std::string_view dateSeparator,
                                           std::string_view timeSeparator);

// The single character between the first two fields of a format ("%d.%m.%Y"
// gives ".", "%Y年%m月%d日" gives "年"), or empty when that is not exactly one
// character (Platform::IsOneCharacter).
std::string SeparatorOf(std::string_view format);
