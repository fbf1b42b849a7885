// The date text under the C library's locales: the locale's date format
// turned into the pattern language must give exactly what strftime("%x")
// gives, in UTF-8 whatever the locale's codeset, for every installed locale
// whose format the language can express.

#include "DatePattern.h"
#include "PosixLocale.h"
#include "PredictionLog.h"
#include "StrftimePattern.h"
#include "FixedPlatform.h"
#include "Fixture.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct ConversionCase {
    std::string format, pattern;
    bool exact;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << '"' << c.format << "\" -> \"" << c.pattern << '"'; }

class StrftimeConversionTable : public testing::TestWithParam<ConversionCase> {};

TEST_P(StrftimeConversionTable, GivesThePattern)
{
    const StrftimeConversion converted =
        DatePatternFromStrftime(GetParam().format, SeparatorOf(GetParam().format).empty() ? "/" : SeparatorOf(GetParam().format), ":");
    EXPECT_EQ(converted.pattern, GetParam().pattern);
    EXPECT_EQ(converted.exact, GetParam().exact);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StrftimeConversionTable,
    testing::Values(ConversionCase{"%d.%m.%Y", "dd.mm.yyyy", true}, ConversionCase{"%-d/%-m/%y", "d/m/yy", true},
                    ConversionCase{"%b", "mmm", true}, ConversionCase{"%a %d %B %Y", "ddd dd mmmm yyyy", true},
                    ConversionCase{"%D", "mm/dd/yy", true}, ConversionCase{"%F", "yyyy-mm-dd", true},
                    ConversionCase{"%Y. %m. %d.", "yyyy. mm. dd.", true},
                    ConversionCase{"%d de %B de %Y", "dd 'de' mmmm 'de' yyyy", true},
                    ConversionCase{"it's %d", "'it'\"'\"'s' dd", true}, ConversionCase{"%d/%m:%y", "dd/mm:yy", true},
                    ConversionCase{"%d.%m/%Y", "dd.mm'/'yyyy", true}, ConversionCase{"100%% %d", "100% dd", true},
                    ConversionCase{"%e.%m.%Y", "d.mm.yyyy", false}, ConversionCase{"%Ey", "yy", false},
                    ConversionCase{"%Od", "dd", false}, ConversionCase{"%C%y", "yy", false},
                    ConversionCase{"%_d", "dd", false}, ConversionCase{"%j", "", false}));

TEST(StrftimeConversion, SeparatorIsTheOneCharacterBetweenTheFirstTwoFields)
{
    EXPECT_EQ(SeparatorOf("%d.%m.%Y"), ".");
    EXPECT_EQ(SeparatorOf("%D"), "/");
    EXPECT_EQ(SeparatorOf("%T"), ":");
    EXPECT_EQ(SeparatorOf("%Y\xe5\xb9\xb4%m"), "\xe5\xb9\xb4");  // one character in three bytes
    EXPECT_EQ(SeparatorOf("%Y\xeb\x85\x84 %m"), "");             // two characters
    EXPECT_EQ(SeparatorOf("%Y. %m. %d."), "");
    EXPECT_EQ(SeparatorOf("%d"), "");
}

// One character of UTF-8 is one code point: one well-formed sequence.
TEST(Utf8Separator, IsOneCodePoint)
{
    struct Case {
        const char* text;
        bool one;
    };
    const Case cases[] = {
        {"/", true},           {"\xc2\xb7", true},            {"\xe5\xb9\xb4", true},
        {"\xf0\x9f\x98\x80", true}, {"", false},                 {"..", false},
        {"\xc2", false},        {"\xe5\xb9", false},             {"\xb7", false},
        {"\xc0\xaf", false},    {"\xed\xa0\x80", false},         {"\xf4\x90\x80\x80", false},
        {"a\xcc\x81", false},   {"\xc2\xb7.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::IsOneCharacter(c.text), c.one) << testing::PrintToString(std::string(c.text));

    DatePattern::Settings settings;
    Platform::LocaleDateSettings locale;
    locale.dateSeparator = "\xe5\xb9\xb4";
    locale.timeSeparator = "\xc2\xb7";
    DatePattern::ApplyLocale(settings, locale, false);
    EXPECT_EQ(DatePattern::Format("d/m hh:nn", {1996, 6, 19, 3}, settings), "19\xe5\xb9\xb4" "6 00\xc2\xb7" "00");
    locale.dateSeparator = "\xe5\xb9";  // a character cut short: the fallback stands
    DatePattern::ApplyLocale(settings, locale, false);
    EXPECT_EQ(settings.dateSeparator, "/");
}

// The date text keeps its first 256 characters, counted as code points, and
// never ends in the first bytes of one: a long Cyrillic month name keeps 256
// letters (512 bytes), not 128, and one byte more in front does not leave
// half a letter at the end of it.
TEST(Utf8DateText, IsCutAfter256CodePointsNeverInsideOne)
{
    struct Case {
        std::string text;
        std::size_t count;
        std::string first;
    };
    const std::string cyrillicI = "\xd0\x98", year = "\xe5\xb9\xb4", smile = "\xf0\x9f\x98\x80";
    const Case cases[] = {
        {"", 3, ""},
        {"abc", 2, "ab"},
        {"ab", 5, "ab"},
        {cyrillicI + cyrillicI, 1, cyrillicI},
        {"x" + cyrillicI, 1, "x"},
        {year + "x", 1, year},
        {smile + "a", 1, smile},
        {"a" + smile, 2, "a" + smile},
        {"\xd0", 1, "\xd0"},                   // a lead byte cut off: a character of its own
        {"\x98\x98x", 2, "\x98\x98"},           // stray continuation bytes: one each
        {"\xc0\xaf" "a", 2, "\xc0\xaf"},          // an overlong form is no one character
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::FirstCharacters(c.text, c.count), c.first)
            << testing::PrintToString(c.text) << " " << c.count;

    const auto repeated = [](const std::string& character, std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += character;
        return text;
    };
    const struct {
        std::string monthName, pattern, dateText;
    } dates[] = {
        {repeated(cyrillicI, 300), "mmmm", repeated(cyrillicI, 256)},
        {repeated(cyrillicI, 300), "x mmmm", "x " + repeated(cyrillicI, 254)},
        {repeated(cyrillicI, 300), "d.mmmm", "19." + repeated(cyrillicI, 253)},
        {repeated(smile, 100), "mmmm|mmmm|mmmm", repeated(smile, 100) + "|" + repeated(smile, 100) + "|" + repeated(smile, 54)},
        {"Juni", std::string(255, 'x') + "mmmm", std::string(255, 'x') + "J"},
        {"Juni", std::string(255, 'x') + year + "zz", std::string(255, 'x') + year},  // copied a byte at a time
    };
    TestSupport::Fixture fixture;
    for (const auto& d : dates) {
        fixture.locale.settings.longMonthNames[5] = d.monthName;
        fixture.locale.settings.shortDatePattern = d.pattern;
        PredictionLog::LoadDateSettings();
        EXPECT_EQ(PredictionLog::CurrentDateText(), d.dateText) << d.pattern;
    }
    fixture.locale.settings = {};
    PredictionLog::LoadDateSettings();
}

// The end of a long line kept for the listing starts with a whole letter:
// the rest of one begun before the cut is left out, and nothing else.
TEST(Utf8LineEnd, StartsAtAWholeCharacter)
{
    struct Case {
        std::string text;
        std::size_t from;
        std::string end;
    };
    const std::string cyrillicI = "\xd0\x98", year = "\xe5\xb9\xb4", smile = "\xf0\x9f\x98\x80";
    const Case cases[] = {
        {"abc", 1, "bc"},
        {"abc", 5, ""},
        {"a" + cyrillicI + "b", 1, cyrillicI + "b"},                 // at a character's start
        {"a" + cyrillicI + "b", 2, "b"},                             // inside one of two bytes
        {year + year, 1, year}, {year + year, 2, year},             // inside one of three
        {smile + "a", 1, "a"}, {smile + "a", 3, "a"}, {smile + "a", 4, "a"},
        {"\x98\x98" "ab", 1, "\x98" "ab"},                           // stray continuation bytes: one each
        {"\xc0\xaf" "a", 1, "\xaf" "a"},                             // an overlong form starts no character
        {"\xe5\xb9" "a", 1, "\xb9" "a"},                             // nor does a lead byte cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::FromCharacterStart(c.text, c.from), c.end) << testing::PrintToString(c.text) << " " << c.from;
}

// strftime in the C locale against the pattern made from the same format,
// over dates with one- and two-digit days and months.
TEST(StrftimeConversion, ConvertedPatternsFormatAsStrftimeDoes)
{
    const std::vector<std::string> formats = {"%d.%m.%Y", "%-d/%-m/%y", "%a, %b %-d %Y", "%A %d %B %y", "%D",
                                              "%F", "it's %d", "Day %d of %B", "%d/%m:%y\t%%"};
    const std::vector<std::tm> dates = {
        {0, 0, 0, 19, 5, 96, 3, 0, 0, 0, nullptr}, {0, 0, 0, 2, 0, 105, 0, 0, 0, 0, nullptr},
        {0, 0, 0, 9, 11, 124, 1, 0, 0, 0, nullptr}, {0, 0, 0, 31, 9, 101, 3, 0, 0, 0, nullptr}};
    for (const std::string& format : formats) {
        const std::string separator = SeparatorOf(format);
        DatePattern::Settings settings;
        settings.dateSeparator = separator.empty() ? "/" : separator;
        const StrftimeConversion converted = DatePatternFromStrftime(format, settings.dateSeparator, ":");
        ASSERT_TRUE(converted.exact) << format;
        for (const std::tm& tm : dates) {
            char expected[256];
            ASSERT_GT(std::strftime(expected, sizeof expected, format.c_str(), &tm), 0u);
            const Platform::LocalDate date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
            EXPECT_EQ(DatePattern::Format(converted.pattern, date, settings), expected)
                << format << " -> " << converted.pattern;
        }
    }
}

TEST(NativeLocale, TheCLocalesSupplyNothing)
{
    for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
        TestSupport::ScopedEnv lcAll("LC_ALL", name);
        const Platform::LocaleDateSettings settings = Platform::ReadLocaleDateSettings();
        EXPECT_EQ(settings.shortDatePattern, "") << name;
        EXPECT_EQ(settings.longMonthNames[0], "") << name;

        TestSupport::FixedClock clock;
        Platform::ScopedPlatform scope(&clock, &Platform::NativeLocale());
        PredictionLog::LoadDateSettings();
        EXPECT_EQ(PredictionLog::CurrentDateText(), "6/19/96") << name;
    }
}

// The LC_TIME category is named by LC_ALL, else LC_TIME, else LANG; an empty
// variable names nothing.
TEST(NativeLocale, IsNamedByLcAllThenLcTimeThenLang)
{
    using Env = std::optional<std::string>;
    const struct {
        Env lcAll, lcTime, lang;
        std::string dateText;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", "19.06.1996"},
        {std::nullopt, "fr_FR.UTF-8", "de_DE.UTF-8", "19/06/1996"},
        {"", "fr_FR.UTF-8", "de_DE.UTF-8", "19/06/1996"},
        {std::nullopt, std::nullopt, "en_US.UTF-8", "06/19/1996"},
        {"", "", "de_DE.UTF-8", "19.06.1996"},
        {"C", "de_DE.UTF-8", "de_DE.UTF-8", "6/19/96"},
        {std::nullopt, "C", "de_DE.UTF-8", "6/19/96"},
        {std::nullopt, std::nullopt, std::nullopt, "6/19/96"},
    };
    for (const auto& c : cases) {
        TestSupport::ScopedEnv lcAll("LC_ALL", c.lcAll);
        TestSupport::ScopedEnv lcTime("LC_TIME", c.lcTime);
        TestSupport::ScopedEnv lang("LANG", c.lang);
        TestSupport::FixedClock clock;
        Platform::ScopedPlatform scope(&clock, &Platform::NativeLocale());
        PredictionLog::LoadDateSettings();
        EXPECT_EQ(PredictionLog::CurrentDateText(), c.dateText)
            << "LC_ALL=" << c.lcAll.value_or("(unset)") << " LC_TIME=" << c.lcTime.value_or("(unset)")
            << " LANG=" << c.lang.value_or("(unset)");
    }
    PredictionLog::LoadDateSettings();  // back to the C locale of the test run
}

// Texts come out in UTF-8; one that does not convert, and every text of a
// codeset iconv cannot open, comes out empty, and the built-in names and
// patterns take its place rather than bytes of an unknown encoding.
TEST(NativeLocale, TextsThatCannotBeConvertedGiveTheFallbacks)
{
    const struct {
        const char* codeset;
        std::string text, utf8;
    } cases[] = {
        {"ISO-8859-1", "M\xe4rz", "M\xc3\xa4rz"},
        {"KOI8-R", "\xe9\xc0\xce\xd8", "\xd0\x98\xd1\x8e\xd0\xbd\xd1\x8c"},  // June in Russian
        {"UTF-8", "M\xc3\xa4rz", "M\xc3\xa4rz"},
        {"ANSI_X3.4-1968", "M\xe4rz", ""},  // not ASCII
        {"VAROLUNE-NO-SUCH-CODESET", "M\xe4rz", ""},
        {"VAROLUNE-NO-SUCH-CODESET", "Juni", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::Utf8Converter(c.codeset)(c.text), c.utf8) << c.codeset << " " << c.text;

    const Platform::Utf8Converter unknown("VAROLUNE-NO-SUCH-CODESET");
    Platform::LocaleDateSettings locale;
    locale.shortDatePattern = unknown("dd.mm.yyyy");
    locale.dateSeparator = unknown(".");
    locale.longMonthNames[5] = unknown("Juni");
    locale.shortDayNames[3] = unknown("Mi");
    DatePattern::Settings settings;
    DatePattern::ApplyLocale(settings, locale, true);
    EXPECT_EQ(DatePattern::Format(settings.shortDatePattern + " mmmm ddd", {1996, 6, 19, 3}, settings),
              "6/19/96 June Wed");
}

std::vector<std::string> InstalledLocales()
{
    std::vector<std::string> names;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("locale -a 2>/dev/null", "r"), ::pclose);
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        if (!name.empty() && name != "C" && name != "POSIX" && !name.starts_with("C."))
            names.push_back(name);
    }
    return names;
}

// A text of the locale's codeset in UTF-8, converted apart from the program.
std::string InUtf8(const std::string& text, locale_t locale)
{
    const std::string codeset = ::nl_langinfo_l(CODESET, locale);
    if (codeset == "UTF-8")
        return text;
    const iconv_t convert = ::iconv_open("UTF-8", codeset.c_str());
    if (convert == reinterpret_cast<iconv_t>(-1))
        return "<no conversion from " + codeset + ">";
    std::string out(4 * text.size() + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size(), outLeft = out.size();
    char* to = out.data();
    // The second call hands out what a stateful codeset held back (CP1255
    // keeps a letter until it knows no combining mark follows).
    const bool converted = ::iconv(convert, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) &&
                           ::iconv(convert, nullptr, nullptr, &to, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(convert);
    if (!converted)
        return "<not " + codeset + ">";
    out.resize(out.size() - outLeft);
    return out;
}

bool IsAscii(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::string Strftime(const char* format, const Platform::LocalDate& date, locale_t locale)
{
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_wday = date.dayOfWeek;
    char text[512];
    const std::size_t length = ::strftime_l(text, sizeof text, format, &tm, locale);
    return std::string(text, length);
}

// The pattern language has no space-padded day; for %e it takes the day
// without padding, which is what strftime gives for %-d.
std::string NearestFormat(std::string format)
{
    for (std::size_t at = format.find("%e"); at != std::string::npos; at = format.find("%e", at))
        format.replace(at, 2, "%-d");
    return format;
}

TEST(NativeLocale, EveryExpressibleInstalledLocaleMatchesStrftimeInUtf8)
{
    const std::vector<std::string> locales = InstalledLocales();
    if (locales.empty())
        GTEST_SKIP() << "no locale installed besides C";

    const std::vector<Platform::LocalDate> dates = {
        {1996, 6, 19, 3}, {2005, 1, 2, 0}, {2024, 12, 9, 1}, {2001, 10, 31, 3}, {2026, 3, 7, 6}};
    int checked = 0, legacy = 0, legacyNonAscii = 0;
    std::vector<std::string> excluded, legacyNames;
    for (const std::string& name : locales) {
        const locale_t reference = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
        if (!reference)
            continue;
        const std::string dateFormat = ::nl_langinfo_l(D_FMT, reference);
        const std::string format = NearestFormat(dateFormat);
        if (!DatePatternFromStrftime(format, "/", ":").exact) {
            excluded.push_back(name + " (" + dateFormat + ")");
            ::freelocale(reference);
            continue;
        }
        const bool utf8 = std::string(::nl_langinfo_l(CODESET, reference)) == "UTF-8";
        bool nonAscii = false;
        TestSupport::ScopedEnv lcAll("LC_ALL", name);
        TestSupport::FixedClock clock;
        Platform::ScopedPlatform scope(&clock, &Platform::NativeLocale());
        PredictionLog::LoadDateSettings();
        for (const Platform::LocalDate& date : dates) {
            clock.today = date;
            const std::string expected = InUtf8(Strftime(format.c_str(), date, reference), reference);
            nonAscii = nonAscii || !IsAscii(expected);
            EXPECT_EQ(PredictionLog::CurrentDateText(), expected) << name << " with " << dateFormat;
        }
        ::freelocale(reference);
        ++checked;
        if (!utf8) {
            ++legacy;
            if (nonAscii) {
                ++legacyNonAscii;
                legacyNames.push_back(name);
            }
        }
    }
    std::cout << "checked " << checked << " locales, " << legacy << " of them not UTF-8 (" << legacyNonAscii
              << " with non-ASCII dates:";
    for (const std::string& name : legacyNames)
        std::cout << ' ' << name;
    std::cout << "); excluded " << excluded.size() << " whose date format the pattern language cannot express:\n";
    for (const std::string& name : excluded)
        std::cout << "  " << name << "\n";
    EXPECT_GT(checked, 0);
}

// The month and weekday names of every installed locale, long and short, all
// twelve months and seven days, in UTF-8, as strftime gives them.
TEST(NativeLocale, NamesOfEveryInstalledLocaleAreUtf8)
{
    const std::vector<std::string> locales = InstalledLocales();
    if (locales.empty())
        GTEST_SKIP() << "no locale installed besides C";
    int checked = 0;
    for (const std::string& name : locales) {
        const locale_t reference = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
        if (!reference)
            continue;
        TestSupport::ScopedEnv lcAll("LC_ALL", name);
        DatePattern::Settings settings;
        DatePattern::ApplyLocale(settings, Platform::ReadLocaleDateSettings(), true);
        for (int month = 1; month <= 12; ++month) {
            const int day = month % 7;
            const Platform::LocalDate date{2024, month, 1, day};
            EXPECT_EQ(DatePattern::Format("dddd|ddd|mmmm|mmm", date, settings),
                      InUtf8(Strftime("%A|%a|%B|%b", date, reference), reference))
                << name;
        }
        ::freelocale(reference);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
