#include "Forms.h"

#include "Centring.h"
#include "LabelSize.h"
#include "WindowFont.h"
#include "WindowObject.h"

#include <algorithm>
#include <climits>
#include <string>

namespace Forms {
namespace {

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

}  // namespace

WindowCreationError::WindowCreationError() : std::runtime_error("Error creating window") {}

Form::Form(const FormTable::Form& table, Closing closing)
    : table_(table), closing_(closing), dpi_(WindowFont::ScreenDpi())
{
}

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

void Form::RegisterClass(const Owner& owner) const
{
    // One class per form, named as the form, registered once.
    const std::string className(table_.name);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (GetClassInfoExA(instance, className.c_str(), &existing))
        return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Form::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = owner.icon;
    windowClass.hIconSm = owner.smallIcon;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className.c_str();
    RegisterClassExA(&windowClass);
}

RECT Form::Frame(int dpi) const
{
    const Centring::Size size{WindowFont::Scale(table_.outerSize.width, dpi),
                              WindowFont::Scale(table_.outerSize.height, dpi)};
    Centring::TopLeft place{table_.designedPlace.left, table_.designedPlace.top};
    if (!table_.hasDesignedPlace)
        place = Centring::Place({GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, size);
    return RECT{place.left, place.top, place.left + size.width, place.top + size.height};
}

void Form::Build(const Owner& owner, HMENU menu)
{
    RegisterClass(owner);
    owner_ = owner.window;
    // Made for the screen's dpi; the monitor it lands on may have another,
    // which it takes before it has controls or is shown.
    const int screenDpi = dpi_;
    const RECT frame = Frame(screenDpi);
    const std::string className(table_.name), caption(table_.caption);
    if (!CreateWindowExA(WS_EX_CONTROLPARENT, className.c_str(), caption.c_str(), FormStyle, frame.left, frame.top,
                         frame.right - frame.left, frame.bottom - frame.top, owner.window, menu,
                         GetModuleHandleA(nullptr), this)) {
        // A window that was not made has not taken its menu.
        if (menu && IsMenu(menu))
            DestroyMenu(menu);
        throw WindowCreationError();
    }
    dpi_ = WindowFont::WindowDpi(handle_);
    if (dpi_ != screenDpi) {
        const RECT own = Frame(dpi_);
        SetWindowPos(handle_, nullptr, own.left, own.top, own.right - own.left, own.bottom - own.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    font_ = WindowFont::Create(dpi_);
    client_.Attach(handle_, dpi_);
    CreateControls();
    client_.Fit(controls_);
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
    if (!CreateWindowExA(0, "STATIC", name.c_str(), WS_CHILD | SS_NOPREFIX, WindowFont::Scale(control.rect.left, dpi_),
                         WindowFont::Scale(control.rect.top, dpi_), 0, 0, handle_, nullptr, GetModuleHandleA(nullptr),
                         nullptr))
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

    const RECT r = Scaled(control.rect);
    const std::string text(control.text);
    HWND window = CreateWindowExA(exStyle, windowClass, text.c_str(), style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window)
        throw WindowCreationError();
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    switch (control.kind) {
    case FormTable::Kind::Label:
        LabelSize::Fit(window);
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

RECT Form::Scaled(const FormTable::Rect& designed) const
{
    const int left = WindowFont::Scale(designed.left, dpi_), top = WindowFont::Scale(designed.top, dpi_);
    return RECT{left, top, left + WindowFont::Scale(designed.width, dpi_),
                top + WindowFont::Scale(designed.height, dpi_)};
}

int Form::ClientWidth() const { return client_.SizeWithoutBars().cx; }

void Form::MoveControlLeft(HWND control, int left)
{
    client_.MoveLeft(control, left);
    client_.Fit(controls_);
}

void Form::FocusControl(HWND control) { focus_.Set(handle_, control); }

bool Form::ControlColour(HWND, HDC, LRESULT&) { return false; }

void Form::SchemeChanged() {}

void Form::DpiChanged() {}

void Form::TakeDpi(int dpi, const RECT& suggested)
{
    // Every rectangle comes from the form, scaled to the new dpi, never from
    // the current one: a window that goes to another dpi and back ends
    // exactly where it began.
    dpi_ = dpi;
    HFONT oldFont = font_;
    font_ = WindowFont::Create(dpi_);
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    client_.Rescale(dpi_);
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        HWND control = controls_[i];
        if (!control)
            continue;
        // A control with a font of its own (about's product name) gets its
        // new one from its window.
        if (reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)) == oldFont)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        const RECT r = Scaled(table_.controls[i].rect);
        SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (table_.controls[i].kind == FormTable::Kind::Label)
            LabelSize::Fit(control);
    }
    if (oldFont)
        DeleteObject(oldFont);
    client_.Fit(controls_);
    DpiChanged();
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Form* form = WindowObject(window, message, lParam, &Form::handle_);
    return form ? form->Proc(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT Form::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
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
    case WM_ACTIVATE:
        // The owner hears of it, to come back to this window later.
        if (LOWORD(wParam) != WA_INACTIVE && owner_)
            SendMessageA(owner_, FormActivated, 0, reinterpret_cast<LPARAM>(handle_));
        return focus_.Handle(handle_, message, wParam, lParam, result);
    case WM_CLOSE:
        if (closing_ != Closing::Hides)
            return false;
        closed_ = true;
        ShowWindow(handle_, SW_HIDE);
        return true;
    case WM_CTLCOLORSTATIC:
        return ControlColour(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), result);
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        // A new scheme: the controls hear of new colours only from their
        // window (each hears of a new visual style itself), the window
        // makes what it drew in the old ones again, and all is drawn anew.
        if (message == WM_SYSCOLORCHANGE) {
            for (HWND control : controls_) {
                if (control)
                    SendMessageA(control, message, wParam, lParam);
            }
        }
        SchemeChanged();
        RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return true;
    case WindowFont::DpiChanged:
        // Moved to a monitor of another dpi, or the scale changed: the
        // window takes the rectangle the system suggests, and lays itself
        // out anew for the new dpi (the same in both words).
        if (lParam != 0 && HIWORD(wParam) > 0)
            TakeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return true;
    case WM_NCDESTROY:
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        handle_ = nullptr;
        controls_.clear();
        client_.Detach();
        focus_.Forget();
        return false;
    default:
        return client_.Handle(message, wParam, lParam) || focus_.Handle(handle_, message, wParam, lParam, result);
    }
}

}  // namespace Forms
