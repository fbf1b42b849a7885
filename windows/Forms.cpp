#include "Forms.h"

#include "Centring.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace Forms {
namespace {

// How far one click on a scroll bar's arrow moves, at 96 dpi.
constexpr int ScrollLine = 8;

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

}  // namespace

WindowCreationError::WindowCreationError() : std::runtime_error("Error creating window") {}

int ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : DesignedDpi;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : DesignedDpi;
}

int Scale(int value, int dpi) { return MulDiv(value, dpi, DesignedDpi); }

HFONT CreateWindowFont(int dpi)
{
    return CreateFontA(Scale(WindowFontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       WindowFontFace);
}

bool PressAccessKey(HWND form, char key)
{
    // A push button whose caption marks the key: the button is pressed where
    // it is, and the focus stays where it was.
    const auto upper = [](char c) {
        // CharUpperA takes one character in the low word of the pointer.
        const auto byte = static_cast<ULONG_PTR>(static_cast<unsigned char>(c));
        return static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(CharUpperA(reinterpret_cast<LPSTR>(byte))));
    };
    const unsigned char wanted = upper(key);
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child) || !IsWindowEnabled(child))
            continue;
        if (!(SendMessageA(child, WM_GETDLGCODE, 0, 0) & (DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON)))
            continue;
        char caption[256] = {};
        GetWindowTextA(child, caption, sizeof caption);
        for (const char* at = caption; *at; ++at) {
            if (*at != '&')
                continue;
            if (*++at == '&')  // "&&" is an ampersand, not a mark
                continue;
            if (*at && upper(*at) == wanted) {
                SendMessageA(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED),
                             reinterpret_cast<LPARAM>(child));
                return true;
            }
            break;
        }
    }
    return false;
}

Form::Form(const FormTable::Form& table) : table_(table), dpi_(ScreenDpi()) {}

Form::~Form()
{
    // The window of a form that is being destroyed no longer reaches it.
    if (handle_) {
        HWND window = handle_;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        handle_ = nullptr;
        DestroyWindow(window);
    }
    if (font_)
        DeleteObject(font_);
}

void Form::RegisterFormClass(const char* className, WNDPROC windowProc, HICON icon, HICON smallIcon)
{
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (GetClassInfoExA(instance, className, &existing))
        return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    RegisterClassExA(&windowClass);
}

Form* Form::FromHandle(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        form->handle_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        return form;
    }
    return reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void Form::Build(const char* className, HWND owner, HMENU menu)
{
    font_ = CreateWindowFont(dpi_);
    const Centring::Size size{Scale(table_.outerSize.width, dpi_), Scale(table_.outerSize.height, dpi_)};
    Centring::TopLeft place{table_.designedPlace.left, table_.designedPlace.top};
    if (!table_.hasDesignedPlace)
        place = Centring::Place({GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, size);
    const std::string caption(table_.caption);
    if (!CreateWindowExA(WS_EX_CONTROLPARENT, className, caption.c_str(), FormStyle, place.left, place.top,
                         size.width, size.height, owner, menu, GetModuleHandleA(nullptr), this)) {
        // A window that was not made has not taken its menu.
        if (menu && IsMenu(menu))
            DestroyMenu(menu);
        throw WindowCreationError();
    }
    CreateControls();
    UpdateExtent();
}

void Form::CreateControls()
{
    // The tab order is the order of the windows: the tab stops first, in
    // their order, then the rest. A screen reader names a field by the label
    // just before it in that order, so a label that names a field goes right
    // before it (labels are no tab stops, so the tab order stays), and so
    // does the hidden label of a control that the form names without one.
    std::vector<int> order(table_.controls.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const int ta = table_.controls[a].tabOrder, tb = table_.controls[b].tabOrder;
        return (ta < 0 ? INT_MAX : ta) < (tb < 0 ? INT_MAX : tb);
    });
    controls_.assign(table_.controls.size(), nullptr);
    for (int i : order) {
        const FormTable::Control& control = table_.controls[i];
        if (NamesAField(control))
            continue;  // made with its field
        for (std::size_t j = 0; j < table_.controls.size(); ++j) {
            const FormTable::Control& label = table_.controls[j];
            if (NamesAField(label) && label.buddy == control.id)
                controls_[j] = CreateControl(label);
        }
        if (!control.accessibleName.empty())
            CreateNameLabel(control);
        controls_[i] = CreateControl(control);
    }
}

bool Form::NamesAField(const FormTable::Control& control) const
{
    return control.kind == FormTable::Kind::Label && control.buddy != FormTable::NoControl
        && Designed(control.buddy).kind != FormTable::Kind::Label;
}

void Form::CreateNameLabel(const FormTable::Control& control)
{
    // Never shown, and with no room of its own: it is there for the screen
    // reader, which names the control after it by its text, shown or not.
    const std::string name(control.accessibleName);
    if (!CreateWindowExA(0, "STATIC", name.c_str(), WS_CHILD | SS_NOPREFIX, Scale(control.rect.left, dpi_),
                         Scale(control.rect.top, dpi_), 0, 0, handle_, nullptr, GetModuleHandleA(nullptr), nullptr))
        throw WindowCreationError();
}

HWND Form::CreateControl(const FormTable::Control& control)
{
    const char* windowClass = "STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    switch (control.kind) {
    case FormTable::Kind::Label:
        // One line, never broken into words: a label is as wide as its text.
        style |= SS_LEFTNOWORDWRAP;
        break;
    case FormTable::Kind::Edit:
        windowClass = "EDIT";
        style |= ES_LEFT | ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case FormTable::Kind::Memo:
        // Word wrap: no horizontal scrolling; no scroll bars.
        windowClass = "EDIT";
        style |= ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case FormTable::Kind::Button:
        windowClass = "BUTTON";
        style |= BS_PUSHBUTTON;
        break;
    case FormTable::Kind::CheckBox:
        windowClass = "BUTTON";
        style |= BS_AUTOCHECKBOX;
        break;
    }
    if (control.tabOrder >= 0)
        style |= WS_TABSTOP;
    if (!control.enabled)
        style |= WS_DISABLED;
    if (control.readOnly)
        style |= ES_READONLY;

    const FormTable::Rect& r = control.rect;
    const std::string text(control.text);
    HWND window = CreateWindowExA(exStyle, windowClass, text.c_str(), style, Scale(r.left, dpi_),
                                  Scale(r.top, dpi_), Scale(r.width, dpi_), Scale(r.height, dpi_), handle_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), GetModuleHandleA(nullptr),
                                  nullptr);
    if (!window)
        throw WindowCreationError();
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    switch (control.kind) {
    case FormTable::Kind::Label:
        FitLabel(window);
        break;
    case FormTable::Kind::Edit:
    case FormTable::Kind::Memo:
        // The fields set no length limit of their own: the platform's
        // largest one applies.
        SendMessageA(window, EM_SETLIMITTEXT, 0, 0);
        break;
    case FormTable::Kind::CheckBox:
        SendMessageA(window, BM_SETCHECK, control.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case FormTable::Kind::Button:
        break;
    }
    return window;
}

namespace {

// How far right the text's ink reaches when it is drawn at 0, 0 in the font:
// the last letter may reach beyond its advance, and some renderers place the
// letters wider apart than their advances add up to.
int InkRight(HDC reference, HFONT font, const std::string& text, SIZE extent)
{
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
        GdiFlush();
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        for (int y = 0; y < height; ++y) {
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
    return right;
}

}  // namespace

void Form::FitLabel(HWND label)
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

HWND Form::Control(FormTable::ControlId id) const noexcept
{
    for (std::size_t i = 0; i < table_.controls.size() && i < controls_.size(); ++i) {
        if (table_.controls[i].id == id)
            return controls_[i];
    }
    return nullptr;
}

const FormTable::Control& Form::Designed(FormTable::ControlId id) const
{
    const auto found = std::find_if(table_.controls.begin(), table_.controls.end(),
                                    [id](const FormTable::Control& control) { return control.id == id; });
    if (found == table_.controls.end())
        throw std::out_of_range("no such control in the form " + std::string(table_.name));
    return *found;
}

int Form::ClientWidth() const
{
    RECT client{};
    GetClientRect(handle_, &client);
    return client.right;
}

void Form::MoveControlLeft(HWND control, int left)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(control, nullptr, left - scroll_.x, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateExtent();
}

void Form::UpdateExtent()
{
    extent_ = SIZE{0, 0};
    for (HWND control : controls_) {
        if (!control)
            continue;
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&r), 2);
        extent_.cx = std::max(extent_.cx, r.right + scroll_.x);
        extent_.cy = std::max(extent_.cy, r.bottom + scroll_.y);
    }
    UpdateScrollBars();
}

void Form::UpdateScrollBars()
{
    // Showing or hiding a bar changes the client area and comes back here
    // through WM_SIZE; the outer call settles both bars.
    if (updatingScrollBars_ || !handle_)
        return;
    updatingScrollBars_ = true;
    // Which bars the controls need is decided on the client area as it is
    // without bars, since a bar shown now takes room that may be free once
    // it goes: each bar is needed when the controls reach past that area,
    // or past what the other bar, if needed, leaves of it.
    RECT client{};
    GetClientRect(handle_, &client);
    const LONG style = GetWindowLongA(handle_, GWL_STYLE);
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    const int fullWidth = client.right + ((style & WS_VSCROLL) ? barWidth : 0);
    const int fullHeight = client.bottom + ((style & WS_HSCROLL) ? barHeight : 0);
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
        SetScrollInfo(handle_, bar, &info, TRUE);
    }
    updatingScrollBars_ = false;
    // The positions may have been cut back to the new range.
    for (const int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        GetScrollInfo(handle_, bar, &info);
        ScrollTo(bar, info.nPos);
    }
}

void Form::ScrollTo(int bar, int position)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(handle_, bar, &info);
    const int last = std::max(0, info.nMax - std::max(0, static_cast<int>(info.nPage) - 1));
    position = std::clamp(position, 0, last);
    LONG& current = bar == SB_HORZ ? scroll_.x : scroll_.y;
    const int delta = current - position;
    if (delta == 0)
        return;
    current = position;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(handle_, bar, &info, TRUE);
    ScrollWindowEx(handle_, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr,
                   nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

void Form::OnScroll(int bar, WPARAM wParam)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(handle_, bar, &info);
    int position = bar == SB_HORZ ? scroll_.x : scroll_.y;
    const int line = Scale(ScrollLine, dpi_);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    ScrollTo(bar, position);
}

void Form::FocusControl(HWND control)
{
    focus_ = control;
    if (control && GetActiveWindow() == handle_)
        SetFocus(control);
}

bool Form::ControlColour(HWND, HDC, LRESULT&) { return false; }

LRESULT Form::DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleShared(message, wParam, lParam, result))
        return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

bool Form::HandleShared(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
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
    case WM_ACTIVATE:
        // The focus goes back to the control that had it when the window
        // was left, as in a dialog.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(handle_, focus))
                focus_ = focus;
        } else if (!HIWORD(wParam)) {
            if (focus_ && IsWindow(focus_) && IsWindowEnabled(focus_))
                SetFocus(focus_);
            else
                SetFocus(handle_);
        }
        return true;
    case WM_SETFOCUS:
        if (focus_ && IsWindow(focus_) && IsWindowEnabled(focus_) && IsWindowVisible(handle_))
            SetFocus(focus_);
        return true;
    case WM_NEXTDLGCTL: {
        // The Tab keys: the next or previous tab stop; an edit field
        // reached this way has its whole text selected.
        HWND next = lParam ? reinterpret_cast<HWND>(wParam)
                           : GetNextDlgTabItem(handle_, GetFocus(), wParam != 0 ? TRUE : FALSE);
        if (next) {
            SetFocus(next);
            if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                SendMessageA(next, EM_SETSEL, 0, -1);
        }
        return true;
    }
    case DM_GETDEFID: {
        // No default button: Enter presses the push button that has the
        // focus and nothing else.
        HWND focus = GetFocus();
        if (focus && IsChild(handle_, focus) && (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            result = MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
        return true;
    }
    case WM_CTLCOLORSTATIC:
        return ControlColour(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), result);
    case WM_NCDESTROY:
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        handle_ = nullptr;
        controls_.clear();
        focus_ = nullptr;
        result = 0;
        return false;
    default:
        return false;
    }
}

}  // namespace Forms
