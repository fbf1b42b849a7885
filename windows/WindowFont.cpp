/*
 * Reads the screen's dpi, 96 if that fails, and sizes lengths and fonts by it.
 */
#include "WindowFont.h"

namespace WindowFont {

int ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : DesignedDpi;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : DesignedDpi;
}

int Scale(int value, int dpi) { return MulDiv(value, dpi, DesignedDpi); }

HFONT Create(int dpi)
{
    // The negative height sets the character height without internal leading; at 120 dpi, -11
    // becomes -13.75, rounded to -14.
    return CreateFontA(Scale(Height, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, Face);
}

}  // namespace WindowFont
