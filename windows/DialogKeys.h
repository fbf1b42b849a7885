#pragma once
// The keyboard of a dialog in the program's windows, which are plain
// windows: Tab and Shift+Tab go to the next and previous tab stop, and an
// edit field reached so has its whole text selected (clicking selects
// nothing); Alt+key presses the enabled push button whose caption marks key
// as its access key (else the menu's access keys apply); Enter presses the
// push button that has the focus and nothing else, as there is no default
// button; and a window that is activated again gives the keyboard focus back
// to the control that had it when the window was left.
// Not done here: what a pressed button does (the window's own procedure),
// which windows are the program's (Application).

#include <windows.h>

namespace DialogKeys {

// For the message loop: handles the dialog keys of a message meant for
// form, a top-level window of the program, or one of its controls. True
// when it did; the message is then done with.
bool Translate(HWND form, MSG& message);

// Where a window's keyboard focus goes, and the messages of the dialog keys
// that Translate sends the window.
class Focus {
public:
    // Gives control the focus now, if window is active, and whenever window
    // is activated again.
    void Set(HWND window, HWND control);
    // The window is gone.
    void Forget() noexcept { control_ = nullptr; }

    // WM_ACTIVATE, WM_SETFOCUS, WM_NEXTDLGCTL and DM_GETDEFID of window.
    // True when the message was handled; result is then the answer.
    bool Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    HWND control_ = nullptr;  // the control that gets the focus on activation
};

}  // namespace DialogKeys
