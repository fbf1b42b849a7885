#include "ScrollingClient.h"

#include "WindowFont.h"

#include <algorithm>

namespace {

// How far one click on a scroll bar's arrow moves, at 96 dpi.
constexpr int ScrollLine = 8;

}  // namespace

void ScrollingClient::Attach(HWND window, int dpi)
{
    window_ = window;
    dpi_ = dpi;
}

void ScrollingClient::Detach() noexcept { window_ = nullptr; }

void ScrollingClient::Rescale(int dpi)
{
    dpi_ = dpi;
    if (!window_)
        return;
    for (const int bar : {SB_HORZ, SB_VERT})
        ScrollTo(bar, 0);
}

SIZE ScrollingClient::SizeWithoutBars() const
{
    RECT client{};
    GetClientRect(window_, &client);
    return SIZE{client.right + BarThickness(SB_VERT), client.bottom + BarThickness(SB_HORZ)};
}

int ScrollingClient::BarThickness(int bar) const
{
    // A bar that shows is as thick as the system draws it at the window's
    // dpi; the screen's bar, scaled, is what one would take.
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    if (window_ && GetScrollBarInfo(window_, bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL, &info)
        && !(info.rgstate[0] & STATE_SYSTEM_INVISIBLE))
        return bar == SB_VERT ? info.rcScrollBar.right - info.rcScrollBar.left
                              : info.rcScrollBar.bottom - info.rcScrollBar.top;
    return 0;
}

int ScrollingClient::NewBarThickness(int bar) const
{
    return MulDiv(GetSystemMetrics(bar == SB_VERT ? SM_CXVSCROLL : SM_CYHSCROLL), dpi_, WindowFont::ScreenDpi());
}

void ScrollingClient::Fit(std::span<const HWND> controls)
{
    extent_ = SIZE{0, 0};
    for (HWND control : controls) {
        if (!control)
            continue;
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
        // Scrolling really moves the control windows, so the offset is added back: a right edge
        // now at 270 with scroll_.x at 30 counts as 300.
        extent_.cx = std::max(extent_.cx, r.right + scroll_.x);
        extent_.cy = std::max(extent_.cy, r.bottom + scroll_.y);
    }
    UpdateScrollBars();
}

void ScrollingClient::MoveLeft(HWND control, int left) const
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    // The new left edge is converted to the scrolled position; r.top was read from the window and
    // already is one.
    SetWindowPos(control, nullptr, left - scroll_.x, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ScrollingClient::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            UpdateScrollBars();
        return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (lParam != 0)  // from a scroll bar control, not the window's own
            return false;
        OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam);
        return true;
    default:
        return false;
    }
}

void ScrollingClient::UpdateScrollBars()
{
    // Showing or hiding a bar changes the client area and comes back here
    // through WM_SIZE; the outer call settles both bars.
    if (updating_ || !window_)
        return;
    updating_ = true;
    // A bar that shows is as thick as it is drawn; one that would come, as
    // thick as the system draws one at the window's dpi.
    const int shownWidth = BarThickness(SB_VERT), shownHeight = BarThickness(SB_HORZ);
    const int barWidth = shownWidth ? shownWidth : NewBarThickness(SB_VERT);
    const int barHeight = shownHeight ? shownHeight : NewBarThickness(SB_HORZ);
    const SIZE full = SizeWithoutBars();
    const int fullWidth = full.cx, fullHeight = full.cy;
    bool horizontal = extent_.cx > fullWidth;
    bool vertical = extent_.cy > fullHeight || (horizontal && extent_.cy > fullHeight - barHeight);
    horizontal = horizontal || (vertical && extent_.cx > fullWidth - barWidth);
    const int pages[] = {fullWidth - (vertical ? barWidth : 0), fullHeight - (horizontal ? barHeight : 0)};
    for (const int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = (bar == SB_HORZ ? extent_.cx : extent_.cy) - 1;
        info.nPage = static_cast<UINT>(std::max(0, pages[bar == SB_HORZ ? 0 : 1]));
        info.nPos = bar == SB_HORZ ? scroll_.x : scroll_.y;
        SetScrollInfo(window_, bar, &info, TRUE);
    }
    updating_ = false;
    // The positions may have been cut back to the new range.
    for (const int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        GetScrollInfo(window_, bar, &info);
        ScrollTo(bar, info.nPos);
    }
}

void ScrollingClient::ScrollTo(int bar, int position)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(window_, bar, &info);
    // The furthest position shows the end of the extent at the edge of the page: an extent of 210
    // with a page of 183 gives 209 - 182 = 27. It is 0 when everything fits.
    const int last = std::max(0, info.nMax - std::max(0, static_cast<int>(info.nPage) - 1));
    position = std::clamp(position, 0, last);
    LONG& current = bar == SB_HORZ ? scroll_.x : scroll_.y;
    const int delta = current - position;
    if (delta == 0)
        return;
    // scroll_ must change by exactly what the controls are shifted below, or Fit and MoveLeft
    // would work out wrong places.
    current = position;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(window_, bar, &info, TRUE);
    ScrollWindowEx(window_, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr,
                   nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

void ScrollingClient::OnScroll(int bar, WPARAM wParam)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window_, bar, &info);
    int position = bar == SB_HORZ ? scroll_.x : scroll_.y;
    const int line = WindowFont::Scale(ScrollLine, dpi_);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    // nTrackPos holds the full 32-bit position, while the message itself carries only 16 bits.
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = 0; break;
    // Lies beyond the last reachable position; ScrollTo cuts it back.
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    ScrollTo(bar, position);
}
