// The date text under the C library's locales: the locale's date format
// turned into the pattern language must give exactly what strftime("%x")
// gives, for every installed locale whose format the language can express.

#include "DatePattern.h"
#include "PosixLocale.h"
#include "PredictionLog.h"
#include "StrftimePattern.h"
#include "TestPlatform.h"

#include <gtest/gtest.h>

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

class ScopedLcAll {
public:
    explicit ScopedLcAll(const std::string& name)
    {
        if (const char* old = std::getenv("LC_ALL"))
            saved_ = old;
        ::setenv("LC_ALL", name.c_str(), 1);
    }
    ~ScopedLcAll()
    {
        if (saved_)
            ::setenv("LC_ALL", saved_->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }

private:
    std::optional<std::string> saved_;
};

struct ConversionCase {
    std::string format, pattern;
    bool exact;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << '"' << c.format << "\" -> \"" << c.pattern << '"'; }

class StrftimeConversionTable : public testing::TestWithParam<ConversionCase> {};

TEST_P(StrftimeConversionTable, GivesThePattern)
{
    const StrftimeConversion converted =
        DatePatternFromStrftime(GetParam().format, SeparatorOf(GetParam().format).empty() ? '/' : SeparatorOf(GetParam().format)[0], ':');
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

TEST(StrftimeConversion, SeparatorIsTheOneByteBetweenTheFirstTwoFields)
{
    EXPECT_EQ(SeparatorOf("%d.%m.%Y"), ".");
    EXPECT_EQ(SeparatorOf("%D"), "/");
    EXPECT_EQ(SeparatorOf("%T"), ":");
    EXPECT_EQ(SeparatorOf("%Y\xe5\xb9\xb4%m"), "");  // more than one byte
    EXPECT_EQ(SeparatorOf("%Y. %m. %d."), "");
    EXPECT_EQ(SeparatorOf("%d"), "");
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
        settings.dateSeparator = separator.empty() ? '/' : separator[0];
        const StrftimeConversion converted = DatePatternFromStrftime(format, settings.dateSeparator, ':');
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
        ScopedLcAll lcAll(name);
        const Platform::LocaleDateSettings settings = Platform::ReadLocaleDateSettings();
        EXPECT_EQ(settings.shortDatePattern, "") << name;
        EXPECT_EQ(settings.longMonthNames[0], "") << name;

        TestPlatform::FixedClock clock;
        Platform::ScopedPlatform scope(&clock, &Platform::NativeLocale());
        PredictionLog::LoadDateSettings();
        EXPECT_EQ(PredictionLog::CurrentDateText(), "6/19/96") << name;
    }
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

TEST(NativeLocale, EveryExpressibleInstalledLocaleMatchesStrftime)
{
    const std::vector<std::string> locales = InstalledLocales();
    if (locales.empty())
        GTEST_SKIP() << "no locale installed besides C";

    const std::vector<Platform::LocalDate> dates = {
        {1996, 6, 19, 3}, {2005, 1, 2, 0}, {2024, 12, 9, 1}, {2001, 10, 31, 3}, {2026, 3, 7, 6}};
    int checked = 0;
    std::vector<std::string> excluded;
    for (const std::string& name : locales) {
        const locale_t reference = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
        if (!reference)
            continue;
        const std::string dateFormat = ::nl_langinfo_l(D_FMT, reference);
        if (!DatePatternFromStrftime(dateFormat, '/', ':').exact) {
            excluded.push_back(name + " (" + dateFormat + ")");
            ::freelocale(reference);
            continue;
        }
        ScopedLcAll lcAll(name);
        TestPlatform::FixedClock clock;
        Platform::ScopedPlatform scope(&clock, &Platform::NativeLocale());
        PredictionLog::LoadDateSettings();
        for (const Platform::LocalDate& date : dates) {
            clock.today = date;
            std::tm tm{};
            tm.tm_year = date.year - 1900;
            tm.tm_mon = date.month - 1;
            tm.tm_mday = date.day;
            tm.tm_wday = date.dayOfWeek;
            char expected[512];
            ::strftime_l(expected, sizeof expected, "%x", &tm, reference);
            EXPECT_EQ(PredictionLog::CurrentDateText(), expected) << name << " with " << dateFormat;
        }
        ::freelocale(reference);
        ++checked;
    }
    std::cout << "checked " << checked << " locales; excluded " << excluded.size()
              << " whose date format the pattern language cannot express:\n";
    for (const std::string& name : excluded)
        std::cout << "  " << name << "\n";
    EXPECT_GT(checked, 0);
}

}  // namespace
