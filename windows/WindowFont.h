#pragma once
// The windows' font and dpi: every window is designed for "MS Sans Serif"
// 8 points on a 96 dpi screen, and its outer size, control rectangles and
// font height are scaled by its monitor's dpi / 96 (MulDiv). The program is
// aware of each monitor's dpi (per-monitor version 2, from the manifest;
// system-aware before Windows 8.1): a window takes the dpi of the monitor it
// opens on, and another when it is moved to a monitor of another dpi or the
// user changes the scale (DpiChanged).
// Not done here: which sizes a window scales and when (Forms, about), the
// screen's size.

#include <windows.h>

namespace WindowFont {

// "MS Sans Serif" 8 points: 11 pixels high at 96 dpi.
inline constexpr char Face[] = "MS Sans Serif";
inline constexpr int Height = -11;
inline constexpr int DesignedDpi = 96;

// The message a window gets when its dpi changes (WM_DPICHANGED, which the
// headers hide from a program for Windows Vista): the new dpi in both words
// of wParam, lParam the window's suggested rectangle (a RECT*) on the screen.
inline constexpr UINT DpiChanged = 0x02E0;

// The screen's dots per inch (the system dpi).
int ScreenDpi();
// The dpi of the monitor the window is on: GetDpiForWindow where the system
// has it (Windows 10 from 1607), looked up when first asked, so that the
// program still starts on Windows Vista; else the screen's.
int WindowDpi(HWND window);
// For tests: where WindowDpi takes its answer from instead (nullptr: the
// system, as above).
using DpiSource = int (*)(HWND window);
void SetDpiSource(DpiSource source);

// value at 96 dpi, at dpi.
int Scale(int value, int dpi);
// The window font at dpi. The caller deletes it.
HFONT Create(int dpi);

}  // namespace WindowFont
