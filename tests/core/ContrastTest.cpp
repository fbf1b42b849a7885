#include "Contrast.h"

#include <gtest/gtest.h>

namespace {

using Contrast::Rgb;

constexpr Rgb Black{0, 0, 0}, White{255, 255, 255};

TEST(Contrast, RatiosOfKnownPairs)
{
    struct Case {
        Rgb a, b;
        double ratio;
    };
    // Figures of the usual contrast checkers, to two decimals.
    const Case cases[] = {
        {Black, White, 21.0},
        {White, Black, 21.0},
        {White, White, 1.0},
        {{118, 118, 118}, White, 4.54},            // the lightest grey that reads as text on white
        {Contrast::GlyphColour, Black, 2.49},      // the dark red cross on a black face
        {{119, 119, 119}, White, 4.48},            // one step lighter: no longer
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Contrast::Ratio(c.a, c.b), c.ratio, 0.005)
            << c.a.red << "," << c.a.green << "," << c.a.blue << " on " << c.b.red << "," << c.b.green << "," << c.b.blue;
}

TEST(Contrast, TheDesignedColourGivesWayOnlyWhereItDoesNotRead)
{
    struct Case {
        Rgb designed, background;
        double minimum;
        Rgb expected;
    };
    constexpr Rgb Scheme{1, 2, 3};  // told apart from every designed colour
    const Case cases[] = {
        {Contrast::NameColour, {240, 240, 240}, Contrast::TextMinimum, Contrast::NameColour},
        {Contrast::NameColour, Black, Contrast::TextMinimum, Scheme},
        {Contrast::NameColour, {90, 90, 90}, Contrast::TextMinimum, Scheme},     // 3.0: too dark a face
        {Contrast::NameColour, {118, 118, 118}, Contrast::TextMinimum, Contrast::NameColour},  // 4.6
        {Contrast::GlyphColour, {240, 240, 240}, Contrast::GlyphMinimum, Contrast::GlyphColour},
        {Contrast::GlyphColour, Black, Contrast::GlyphMinimum, Scheme},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Contrast::Readable(c.designed, c.background, Scheme, c.minimum), c.expected)
            << "background " << c.background.red << "," << c.background.green << "," << c.background.blue;
}

}  // namespace
