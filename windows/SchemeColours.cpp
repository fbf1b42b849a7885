#include "SchemeColours.h"

namespace SchemeColours {
namespace {

bool SystemHighContrast()
{
    HIGHCONTRASTA setting{};
    setting.cbSize = sizeof setting;
    return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0)
        && (setting.dwFlags & HCF_HIGHCONTRASTON);
}

HighContrastQuery highContrast = &SystemHighContrast;

}  // namespace

COLORREF Ink(Contrast::Rgb designed, double minimum, int schemeColour)
{
    const Contrast::Rgb scheme = ToRgb(GetSysColor(schemeColour));
    if (HighContrast())
        return ToColorref(scheme);
    return ToColorref(Contrast::Readable(designed, ToRgb(GetSysColor(COLOR_BTNFACE)), scheme, minimum));
}

bool HighContrast() { return highContrast(); }

HighContrastQuery SetHighContrastQuery(HighContrastQuery query)
{
    const HighContrastQuery previous = highContrast;
    highContrast = query ? query : &SystemHighContrast;
    return previous;
}

Contrast::Rgb ToRgb(COLORREF colour) { return {GetRValue(colour), GetGValue(colour), GetBValue(colour)}; }

COLORREF ToColorref(Contrast::Rgb colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

}  // namespace SchemeColours
