#pragma once
// A window of the program built from its form, and what the three windows
// share: the window font at the screen's dpi, its place on the screen, its
// controls made from the form's table, and the shared parts of its messages.
//
// Contract:
//  - Everything is laid out for 96 dpi and scaled by the screen's dpi / 96
//    (WindowFont): outer sizes, control rectangles, the font height.
//  - Labels are as large as their texts in their font, for good (LabelSize).
//  - A window whose form has no designed place is centred (Centring.h);
//    otherwise it goes to its designed place (a place on the screen, not
//    scaled).
//  - The controls never move with the window's size (ScrollingClient), and
//    the keyboard works as in a dialog (DialogKeys).
//  - A screen reader names each control as the form does: a field by the
//    label that names it (its buddy), a control the form gives an
//    accessible name by that name, the others by their own texts.
//  - A window that cannot be made, or any of whose controls cannot, raises
//    WindowCreationError and leaves nothing of itself behind.
// Not done here: what a window does with its controls (Unit1, scores,
// about), which window owns which (Application), the message loop.
//
// For tests: every window is a Forms::Form; Handle() is its window and
// Control(FormTable::TmainIds::Edit1) its control of that id. The menu's
// command ids are FormTable::TmainIds::Exit1 etc. (FormTables.h).

#include "DialogKeys.h"
#include "FormTable.h"
#include "ScrollingClient.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

namespace Forms {

// What a window raises when the system does not make it or one of its
// controls (when its USER objects run out, for instance).
class WindowCreationError final : public std::runtime_error {
public:
    WindowCreationError();
};

class Form {
public:
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND Handle() const noexcept { return handle_; }
    // The control with that id; nullptr when the id is another form's.
    HWND Control(FormTable::ControlId id) const noexcept;
    // The form's entry for one of its controls (std::out_of_range for an id
    // of another form).
    const FormTable::Control& Designed(FormTable::ControlId id) const;
    const FormTable::Form& Table() const noexcept { return table_; }
    int Dpi() const noexcept { return dpi_; }

protected:
    explicit Form(const FormTable::Form& table);

    // Registers a window class of the program (once per class name), with
    // the program's icons.
    static void RegisterFormClass(const char* className, WNDPROC windowProc, HICON icon, HICON smallIcon);

    // The form behind a window of one of the program's classes: on
    // WM_NCCREATE it is taken from CreateWindowExA's parameter and kept with
    // the window; nullptr before that and after WM_NCDESTROY.
    static Form* FromHandle(HWND window, UINT message, LPARAM lParam);

    // Makes the window (not shown yet) of a registered class, owned by owner,
    // with its menu and the controls of its form. Throws WindowCreationError
    // when the window or a control is not made; the menu then goes too, and
    // the destructor takes the rest.
    void Build(const char* className, HWND owner, HMENU menu);

    // The messages every window handles alike: sizes and scrolling, focus,
    // the dialog keys' messages, control colours, the end of the window.
    // True when the message was handled; result is then the answer.
    bool HandleShared(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // What a window does with a message it does not handle itself: the
    // shared handling above, else the system's default. Takes the window
    // from the message, as the form lets go of it at WM_NCDESTROY.
    LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Gives the control the focus now and whenever the window is activated
    // again.
    void FocusControl(HWND control);

    // The current width of the client area, in pixels.
    int ClientWidth() const;
    // Moves a control to a new left edge (pixels in the unscrolled client area)
    // and recomputes the scrolled extent.
    void MoveControlLeft(HWND control, int left);

    // Called for WM_CTLCOLORSTATIC of a control; true when the window chose
    // the colours itself (result is then the brush).
    virtual bool ControlColour(HWND control, HDC dc, LRESULT& result);

private:
    void CreateControls();
    HWND CreateControl(const FormTable::Control& control);
    void CreateNameLabel(const FormTable::Control& control);
    bool NamesAField(const FormTable::Control& control) const;

    const FormTable::Form& table_;
    HWND handle_ = nullptr;
    int dpi_;
    HFONT font_ = nullptr;
    std::vector<HWND> controls_;  // in the order of the form's table
    ScrollingClient client_;
    DialogKeys::Focus focus_;
};

}  // namespace Forms
