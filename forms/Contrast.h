#pragma once
// The design's two colours of its own (the product's name black, the close
// glyph dark red) and when they give way to the colour scheme's, on both
// front-ends: a designed colour stays where it reads against the window's
// face colour, and the scheme's text colour takes its place where it does
// not. Readability is the contrast ratio of relative luminances (sRGB,
// (L1 + 0.05) / (L2 + 0.05)), at least 4.5 for text and 3 for a glyph.
// Plain arithmetic.
// Not done here: the scheme's colours (each front-end asks its own toolkit,
// and Windows' high-contrast setting overrides the design outright there),
// painting.

#include <algorithm>
#include <cmath>

namespace Contrast {

struct Rgb {
    int red = 0, green = 0, blue = 0;  // 0 to 255 each
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The design's colours.
inline constexpr Rgb NameColour{0, 0, 0};       // "Quenwick Varolune" in the About window
inline constexpr Rgb GlyphColour{160, 0, 0};    // the About button's close cross

// The least contrast against the background at which each still reads.
inline constexpr double TextMinimum = 4.5;
inline constexpr double GlyphMinimum = 3.0;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline double Luminance(Rgb colour)
{
    const auto linear = [](int channel) {
        const double c = std::clamp(channel, 0, 255) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

// Contrast ratio of two colours, 1 (the same) to 21 (black on white), the
// same whichever comes first.
inline double Ratio(Rgb a, Rgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The designed colour where it reaches minimum against background, else the
// scheme's text colour.
inline Rgb Readable(Rgb designed, Rgb background, Rgb schemeText, double minimum)
{
    return Ratio(designed, background) >= minimum ? designed : schemeText;
}

}  // namespace Contrast
