#pragma once
// A client area whose controls never move with the window's size: when the
// window is made smaller than its controls reach, scroll bars appear on the
// window and scroll the controls instead.
//
// Contract:
//  - The extent is the right and bottom edge of the controls in the
//    unscrolled client area, taken by Fit.
//  - Which bars show is decided on the client area as it is without bars:
//    each bar when the controls reach past that area, or past what the other
//    bar, if needed, leaves of it.
//  - A click on a bar's arrow scrolls 8 pixels at 96 dpi, scaled; a click
//    beside the thumb a page, the client area's width or height.
//  - A bar whose range shrinks takes the scroll position back within it.
// Not done here: making or placing the controls (Forms), the window's other
// messages.

#include <windows.h>

#include <span>

class ScrollingClient {
public:
    // Runs the scroll bars of window, whose controls are laid out for dpi.
    void Attach(HWND window, int dpi);
    // The window is gone: nothing more to run.
    void Detach() noexcept;
    // The window takes another dpi and lays out its controls anew: the
    // client area goes back to its origin, and the bars' arrows scroll by
    // the new dpi's amount. Fit then takes the new extent.
    void Rescale(int dpi);

    // Takes the extent of the controls as they are now and sets the bars.
    void Fit(std::span<const HWND> controls);
    // Moves a control to a new left edge, in pixels in the unscrolled client
    // area; Fit takes the new extent.
    void MoveLeft(HWND control, int left) const;

    // The client area as it is without the scroll bars (which the extent,
    // not the window's size, may have brought).
    SIZE SizeWithoutBars() const;

    // The window's WM_SIZE, and WM_HSCROLL and WM_VSCROLL from its own bars.
    // True when the message was handled (its answer is then 0).
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void UpdateScrollBars();
    // How thick a bar (SB_HORZ, SB_VERT) is that shows, 0 when it does not;
    // how thick it would be if it came.
    int BarThickness(int bar) const;
    int NewBarThickness(int bar) const;
    void ScrollTo(int bar, int position);
    void OnScroll(int bar, WPARAM wParam);

    HWND window_ = nullptr;
    int dpi_ = 0;
    SIZE extent_{0, 0};  // right and bottom of the controls, unscrolled
    POINT scroll_{0, 0};  // how far the client area is scrolled
    bool updating_ = false;
};
