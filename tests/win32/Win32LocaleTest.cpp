// The date settings as the system's default locale gives them, and the date
// text the log gets from them. Each row holds one locale's data as Wine 8
// gives it; a row runs when the system locale is that one (the test stage
// starts this program once per locale; VAROLUNE_EXPECT_LCID names the locale
// it asked for, so that a locale Wine did not take is not passed over).

#include "FixedPlatform.h"
#include "Platform.h"
#include "PredictionLog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct LocaleCase {
    const char* name;
    LCID lcid;
    const char* shortDatePattern;
    const char* longDatePattern;
    const char* dateSeparator;
    const char* timeSeparator;
    const char* shortSunday;
    const char* longSunday;
    const char* shortWednesday;
    const char* longSaturday;
    const char* shortJanuary;
    const char* longMarch;  // in the locale's ANSI code page
    const char* dateText;   // 19 June 1996, a Wednesday
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class SystemLocale : public testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        if (GetSystemDefaultLCID() != GetParam().lcid)
            GTEST_SKIP() << "the system locale is " << std::hex << GetSystemDefaultLCID();
    }
};

TEST_P(SystemLocale, GivesItsDateSettingsWithTheWeekFromSunday)
{
    const LocaleCase& c = GetParam();
    const Platform::LocaleDateSettings settings = Platform::NativeLocale().DateSettings();
    EXPECT_EQ(settings.shortDatePattern, c.shortDatePattern);
    EXPECT_EQ(settings.longDatePattern, c.longDatePattern);
    EXPECT_EQ(settings.dateSeparator, c.dateSeparator);
    EXPECT_EQ(settings.timeSeparator, c.timeSeparator);
    EXPECT_EQ(settings.shortDayNames[0], c.shortSunday);
    EXPECT_EQ(settings.longDayNames[0], c.longSunday);
    EXPECT_EQ(settings.shortDayNames[3], c.shortWednesday);
    EXPECT_EQ(settings.longDayNames[6], c.longSaturday);
    EXPECT_EQ(settings.shortMonthNames[0], c.shortJanuary);
    EXPECT_EQ(settings.longMonthNames[2], c.longMarch);
    for (const std::string& name : settings.longMonthNames)
        EXPECT_FALSE(name.empty());
    for (const std::string& name : settings.shortDayNames)
        EXPECT_FALSE(name.empty());
}

TEST_P(SystemLocale, DatesTheRecordsWithItsShortDatePattern)
{
    TestSupport::FixedClock clock;
    Platform::ScopedPlatform scope(&clock);
    PredictionLog::LoadDateSettings();
    EXPECT_EQ(PredictionLog::CurrentDateText(), GetParam().dateText);
    EXPECT_EQ(PredictionLog::PredictionRecord("Ann", PredictionLog::CurrentDateText(), "Will it rain?", "Maybe"),
              std::string("Ann ") + GetParam().dateText + " Question: Will it rain? Answer: Maybe");
}

INSTANTIATE_TEST_SUITE_P(
    Win32, SystemLocale,
    testing::Values(LocaleCase{"EnglishUnitedStates", 0x0409, "M/d/yyyy", "dddd, MMMM d, yyyy", "/", ":", "Sun",
                               "Sunday", "Wed", "Saturday", "Jan", "March", "6/19/1996"},
                    LocaleCase{"GermanGermany", 0x0407, "d.M.yyyy", "dddd, d. MMMM yyyy", ".", ":", "So.",
                               "Sonntag", "Mi.", "Samstag", "Jan", "M\xE4rz", "19.6.1996"}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

// In an ANSI code page every byte is a character: the date text keeps its
// first 256 bytes, whatever letters they are.
TEST(AnsiDateText, IsCutAfter256Bytes)
{
    EXPECT_EQ(Platform::FirstCharacters("\xC8\xC8\xC8", 2), "\xC8\xC8");
    EXPECT_EQ(Platform::FirstCharacters("ab", 5), "ab");
    // Likewise the end of a long line kept for the listing.
    EXPECT_EQ(Platform::FromCharacterStart("\xC8\xC8\xC8", 1), "\xC8\xC8");
    EXPECT_EQ(Platform::FromCharacterStart("ab", 5), "");

    TestSupport::FixedClock clock;
    TestSupport::FixedLocale locale;
    locale.settings.shortDatePattern = "d.mmmm";
    locale.settings.longMonthNames[5] = std::string(300, '\xC8');  // a Cyrillic letter in code page 1251
    Platform::ScopedPlatform scope(&clock, &locale);
    PredictionLog::LoadDateSettings();
    EXPECT_EQ(PredictionLog::CurrentDateText(), "19." + std::string(253, '\xC8'));
    locale.settings = {};
    PredictionLog::LoadDateSettings();
}

TEST(SystemLocale, IsTheOneTheTestRunAskedFor)
{
    const char* expected = std::getenv("VAROLUNE_EXPECT_LCID");
    if (!expected)
        GTEST_SKIP() << "no locale asked for";
    EXPECT_EQ(GetSystemDefaultLCID(), std::strtoul(expected, nullptr, 16));
}

}  // namespace
