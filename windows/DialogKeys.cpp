#include "DialogKeys.h"

namespace DialogKeys {
namespace {

unsigned char Upper(char c)
{
    // CharUpperA takes one character in the low word of the pointer.
    const auto byte = static_cast<ULONG_PTR>(static_cast<unsigned char>(c));
    return static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(CharUpperA(reinterpret_cast<LPSTR>(byte))));
}

// Alt+key in a form: presses the enabled push button whose caption marks
// key as its access key, where it is, leaving the focus where it was, as
// the button's own click does. False when no button has that key (a menu
// may).
bool PressAccessKey(HWND form, char key)
{
    const unsigned char wanted = Upper(key);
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
            if (*at && Upper(*at) == wanted) {
                SendMessageA(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED),
                             reinterpret_cast<LPARAM>(child));
                return true;
            }
            break;
        }
    }
    return false;
}

}  // namespace

bool Translate(HWND form, MSG& message)
{
    if (message.message == WM_SYSCHAR && PressAccessKey(form, static_cast<char>(message.wParam)))
        return true;
    return IsDialogMessageA(form, &message);
}

void Focus::Set(HWND window, HWND control)
{
    control_ = control;
    if (control && GetActiveWindow() == window)
        SetFocus(control);
}

bool Focus::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_ACTIVATE:
        // The focus goes back to the control that had it when the window
        // was left, as in a dialog.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(window, focus))
                control_ = focus;
        } else if (!HIWORD(wParam)) {
            if (control_ && IsWindow(control_) && IsWindowEnabled(control_))
                SetFocus(control_);
            else
                SetFocus(window);
        }
        return true;
    case WM_SETFOCUS:
        if (control_ && IsWindow(control_) && IsWindowEnabled(control_) && IsWindowVisible(window))
            SetFocus(control_);
        return true;
    case WM_NEXTDLGCTL: {
        // The Tab keys: the next or previous tab stop; an edit field
        // reached this way has its whole text selected.
        HWND next = lParam ? reinterpret_cast<HWND>(wParam)
                           : GetNextDlgTabItem(window, GetFocus(), wParam != 0 ? TRUE : FALSE);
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
        if (focus && IsChild(window, focus) && (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            result = MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace DialogKeys
