#include "WindowFont.h"

namespace WindowFont {
namespace {

DpiSource source = nullptr;

// GetDpiForWindow of user32.dll, which the program imports anyway; nullptr
// on a Windows without it.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
GetDpiForWindowFunction SystemGetDpiForWindow()
{
    static const auto function = [] {
        HMODULE user32 = GetModuleHandleA("user32.dll");
        return user32 ? reinterpret_cast<GetDpiForWindowFunction>(
                            reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetDpiForWindow")))
                      : nullptr;
    }();
    return function;
}

}  // namespace

int ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : DesignedDpi;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : DesignedDpi;
}

int WindowDpi(HWND window)
{
    if (source)
        return source(window);
    const GetDpiForWindowFunction function = SystemGetDpiForWindow();
    const int dpi = function ? static_cast<int>(function(window)) : 0;
    return dpi > 0 ? dpi : ScreenDpi();
}

void SetDpiSource(DpiSource newSource) { source = newSource; }

int Scale(int value, int dpi) { return MulDiv(value, dpi, DesignedDpi); }

HFONT Create(int dpi)
{
    // The negative height sets the character height without internal leading; at 120 dpi, -11
    // becomes -13.75, rounded to -14.
    return CreateFontA(Scale(Height, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, Face);
}

}  // namespace WindowFont
