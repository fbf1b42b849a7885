#pragma once
// The windows' font and the screen's dpi: every window is designed for
// "MS Sans Serif" 8 points on a 96 dpi screen, and its outer size, control
// rectangles and font height are scaled by the screen's dpi / 96 (MulDiv).
// Not done here: which sizes a window scales (Forms, about), the screen's
// size.

#include <windows.h>

namespace WindowFont {

// "MS Sans Serif" 8 points: 11 pixels high at 96 dpi.
inline constexpr char Face[] = "MS Sans Serif";
inline constexpr int Height = -11;
inline constexpr int DesignedDpi = 96;

// The screen's dots per inch (the system dpi the manifest asks for).
int ScreenDpi();
// value at 96 dpi, at dpi.
int Scale(int value, int dpi);
// The window font at dpi. The caller deletes it.
HFONT Create(int dpi);

}  // namespace WindowFont
