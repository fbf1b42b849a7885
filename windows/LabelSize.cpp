/*
 * Measures a label's text twice, once by layout and once by the pixels its letters leave on a
 * bitmap in memory, and resizes the label to the wider result. Fit reads text and font back from
 * the label itself, so both must be set before it is called. The height comes from the layout
 * alone.
 */
#include "LabelSize.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace LabelSize {
namespace {

// How far right the text's ink reaches when it is drawn at 0, 0 in the font.
int InkRight(HDC reference, HFONT font, const std::string& text, SIZE extent)
{
    // Two line heights and 8 pixels of spare room let letters run past the measured width and
    // still be found: a text of 40 by 13 gets a bitmap of 74 by 15.
    const int width = extent.cx + extent.cy * 2 + 8, height = extent.cy + 2;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(reference);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    int right = 0;
    if (bitmap && bits) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HGDIOBJ oldFont = SelectObject(dc, font);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
        // GDI may still hold the drawing in its batch, and the pixels are read straight from
        // memory below.
        GdiFlush();
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        for (int y = 0; y < height; ++y) {
            // Each row is searched from the right, and only down to the furthest ink so far: after
            // a row whose ink ends at x = 41, right is 42 and later rows stop there.
            for (int x = width - 1; x >= right; --x) {
                if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
                    right = x + 1;
                    break;
                }
            }
        }
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    // Still 0 when the bitmap could not be made, so Fit then keeps the layout width.
    return right;
}

}  // namespace

void Fit(HWND label)
{
    const int length = GetWindowTextLengthA(label);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(label, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    // An empty label is as high as a line.
    if (text.empty())
        text.push_back(' ');

    HDC dc = GetDC(label);
    if (!dc)
        return;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font);
    // Measured as the label draws it (SS_LEFTNOWORDWRAP), and widened to
    // where the drawn letters really end.
    RECT bounds{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &bounds, DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
    const int width = std::max(static_cast<int>(bounds.right - bounds.left),
                               InkRight(dc, font, text, SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top}));
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, width, bounds.bottom - bounds.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace LabelSize
