#include "DatePattern.h"
#include "PredictionLog.h"
#include "Fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PatternCase {
    std::string pattern, text;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << '"' << c.pattern << "\" -> \"" << c.text << '"'; }

class DatePatternTable : public testing::TestWithParam<PatternCase> {};

// Wednesday, 19 June 1996; short pattern "m/d/yy", long "mmmm d, yyyy".
TEST_P(DatePatternTable, FormatsTheFixedDate)
{
    const DatePattern::Settings settings;
    const Platform::LocalDate date{1996, 6, 19, 3};
    EXPECT_EQ(DatePattern::Format(GetParam().pattern, date, settings), GetParam().text) << GetParam().pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DatePatternTable,
    testing::Values(
        PatternCase{"m/d/yy", "6/19/96"}, PatternCase{"mm/dd/yyyy", "06/19/1996"},
        PatternCase{"DD.MM.YYYY", "19.06.1996"}, PatternCase{"ddd dddd", "Wed Wednesday"},
        PatternCase{"mmm mmmm mmmmmmm", "Jun June June"}, PatternCase{"y yyy yyyyy", "96 1996 1996"},
        PatternCase{"dD mM", "1919 66"},  // a run is one letter in one case
        PatternCase{"[ddddd]", "[6/19/96]"}, PatternCase{"[dddddd]", "[June 19, 1996]"},
        PatternCase{"'d m y' \"yy\" d", "d m y yy 19"}, PatternCase{"''d", "19"},
        PatternCase{"d 'open quote m y", "19 open quote m y"}, PatternCase{"\"open \" 'x", "open  x"},
        PatternCase{"hh:nn:ss h n s", "00:00:00 0 0 0"}, PatternCase{"t|tt", "0:00|0:00:00"},
        PatternCase{"h AM/PM", "12 AM"}, PatternCase{"hh am/pm", "12 am"}, PatternCase{"a/p", "a"},
        PatternCase{"ampm", "AM"}, PatternCase{"c", "6/19/96"},
        // A marker may start inside a run of a; an a that starts none is copied.
        PatternCase{"aam/pm", "aam"}, PatternCase{"AAM/PM", "AAM"}, PatternCase{"AAMPM", "AAM"},
        PatternCase{"aa/p", "aa"}, PatternCase{"h a aA", "0 a aA"},
        // ... and such a marker makes the hour read 12, as does one beside t.
        PatternCase{"h aam/pm", "12 aam"}, PatternCase{"hh AAMPM", "12 AAM"}, PatternCase{"t am/pm", "12:00 am"},
        PatternCase{"tt a/p", "12:00:00 a"},
        // Only a marker outside quotes makes the hour read 12.
        PatternCase{"h 'am/pm'", "0 am/pm"}, PatternCase{"hh \"a/p\"", "00 a/p"}, PatternCase{"h am/pm", "12 am"},
        PatternCase{"t 'ampm' h", "0:00 ampm 0"}, PatternCase{"h 'x' ampm", "12 x AM"},
        PatternCase{"xz!-#%+e g", "xz!-#%+e g"}, PatternCase{"", ""}));

TEST(DatePattern, SmallDaysAndMonthsAndTheCentury)
{
    const DatePattern::Settings settings;
    const Platform::LocalDate date{2005, 1, 2, 0};
    EXPECT_EQ(DatePattern::Format("d/m/y dd/mm/yy yyyy dddd mmm", date, settings), "2/1/05 02/01/05 2005 Sunday Jan");
}

TEST(DatePattern, SeparatorsComeFromTheSettings)
{
    DatePattern::Settings settings;
    settings.dateSeparator = ".";
    settings.timeSeparator = "h";
    EXPECT_EQ(DatePattern::Format("d/m/yyyy hh:nn", {1996, 6, 19, 3}, settings), "19.6.1996 00h00");
}

TEST(DatePattern, ExpandsNestedPatternsOneLevelDeepOnly)
{
    DatePattern::Settings settings;
    settings.shortDatePattern = "<ddddd|dddddd|c|d>";
    settings.longDatePattern = "{ddddd}";
    const Platform::LocalDate date{1996, 6, 19, 3};
    EXPECT_EQ(DatePattern::Format("ddddd", date, settings), "<|||19>");
    EXPECT_EQ(DatePattern::Format("dddddd", date, settings), "{}");
    EXPECT_EQ(DatePattern::Format("d ddddd", date, settings), "19 <|||19>");
}

// A marker in a pattern expanded into the pattern counts for its hours, a
// quoted one does not.
TEST(DatePattern, MarkersOfExpandedPatternsSetTheClock)
{
    DatePattern::Settings settings;
    const Platform::LocalDate date{1996, 6, 19, 3};
    settings.shortDatePattern = "a/p";
    EXPECT_EQ(DatePattern::Format("h ddddd", date, settings), "12 a");
    settings.shortDatePattern = "'a/p'";
    EXPECT_EQ(DatePattern::Format("h ddddd", date, settings), "0 a/p");
    settings.longDatePattern = "hh \"am/pm\" ampm";
    EXPECT_EQ(DatePattern::Format("h dddddd", date, settings), "12 12 am/pm AM");
}

TEST(DatePattern, CutsTheTextAt256Bytes)
{
    DatePattern::Settings settings;
    settings.longMonthNames[5] = std::string(100, 'J');
    const Platform::LocalDate date{1996, 6, 19, 3};
    EXPECT_EQ(DatePattern::Format("mmmm mmmm mmmm", date, settings), std::string(100, 'J') + " " + std::string(100, 'J') + " " + std::string(54, 'J'));
    EXPECT_EQ(DatePattern::Format(std::string(1000, 'x'), date, settings), std::string(256, 'x'));
}

TEST(DateSettings, TheLocaleOverridesEachFallbackItSupplies)
{
    DatePattern::Settings settings;
    Platform::LocaleDateSettings locale;
    locale.shortDatePattern = "dd.mm.yyyy";
    locale.dateSeparator = "..";  // not one character: the fallback stands
    locale.timeSeparator = ".";
    locale.longMonthNames[5] = "Juni";
    DatePattern::ApplyLocale(settings, locale, true);

    EXPECT_EQ(settings.shortDatePattern, "dd.mm.yyyy");
    EXPECT_EQ(settings.longDatePattern, "mmmm d, yyyy");
    EXPECT_EQ(settings.dateSeparator, "/");
    EXPECT_EQ(settings.timeSeparator, ".");
    EXPECT_EQ(settings.longMonthNames[5], "Juni");
    EXPECT_EQ(settings.longMonthNames[6], "July");
    EXPECT_EQ(settings.shortDayNames[0], "Sun");
}

TEST(CurrentDateText, UsesTheLocaleAndReloadsFormatsButNotNames)
{
    TestSupport::Fixture fixture;
    EXPECT_EQ(PredictionLog::CurrentDateText(), "6/19/96");

    fixture.locale.settings.shortDatePattern = "dd/mmmm/yyyy";
    fixture.locale.settings.dateSeparator = "-";
    fixture.locale.settings.longMonthNames[5] = "Juni";
    PredictionLog::LoadDateSettings();
    EXPECT_EQ(PredictionLog::CurrentDateText(), "19-Juni-1996");

    fixture.locale.settings.shortDatePattern = "yyyy/mmmm/d";
    fixture.locale.settings.dateSeparator = ".";
    fixture.locale.settings.longMonthNames[5] = "junio";
    PredictionLog::ReloadDateFormats();
    EXPECT_EQ(PredictionLog::CurrentDateText(), "1996.Juni.19");

    fixture.clock.today = {2024, 12, 9, 1};
    EXPECT_EQ(PredictionLog::CurrentDateText(), "2024.December.9");
}

}  // namespace
