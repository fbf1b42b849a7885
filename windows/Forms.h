#pragma once
// A window of the program built from its form, and what every window does
// alike: its window class and procedure, its controls made from the form's
// table, the window font at its monitor's dpi, its place on the screen, the
// activation notice to its owner, closing, and the shared parts of its
// messages (scrolling, focus, dialog keys).
//
// Contract:
//  - Everything is laid out for 96 dpi and scaled by the dpi of the window's
//    monitor / 96 (WindowFont): outer sizes, control rectangles, the font
//    height. When that dpi changes (WM_DPICHANGED), the window takes the
//    rectangle the system suggests, a new font at the new dpi, and every
//    control the form's rectangle scaled anew (never the current one
//    rescaled), and the window then does what is its own (DpiChanged).
//  - Labels are as large as their texts in their font, measured again only
//    when the dpi changes (LabelSize).
//  - A window whose form has no designed place is centred (Centring.h);
//    otherwise it goes to its designed place (a place on the screen, not
//    scaled).
//  - The controls never move with the window's size (ScrollingClient), and
//    the keyboard works as in a dialog (DialogKeys).
//  - A screen reader names each control as the form does: a field by the
//    label that names it (its buddy), a control the form gives an
//    accessible name by that name, the others by their own texts.
//  - Each activation of a window is told to its owner (FormActivated).
//  - A change of colour scheme or visual style while a window is open draws
//    it again in the new colours (SchemeChanged first).
//  - A form made with Closing::Hides hides its window when it is closed, and
//    is Closed() from then on; the window stays until the form goes.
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

// What owns the windows: the window that owns them (the one with the
// program's task-bar entry) and the icons of their window classes.
struct Owner {
    HWND window;
    HICON icon;
    HICON smallIcon;
};

// Sent to the owner's window whenever a form's window is activated; lParam
// is the form's window.
inline constexpr UINT FormActivated = WM_APP;

// What closing a form's window does: the window's own procedure or the
// system's default (Default), or hide it (Hides).
enum class Closing { Default, Hides };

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
    // Whether the window was closed (only a form that hides on close is).
    bool Closed() const noexcept { return closed_; }

protected:
    Form(const FormTable::Form& table, Closing closing);

    // Makes the window (not shown yet), of the window class named as the
    // form, owned by owner's window, with its menu and the controls of its
    // form. Throws WindowCreationError when the window or a control is not
    // made; the menu then goes too, and the destructor takes the rest.
    void Build(const Owner& owner, HMENU menu = nullptr);

    // The window's own procedure: a window overrides it for the messages it
    // handles itself and passes the rest on to Form::Proc, which handles
    // what every window handles alike (sizes and scrolling, focus and the
    // dialog keys' messages, activation, closing, control colours, the end
    // of the window) and leaves the others to the system. Takes the window
    // from the message, as the form lets go of it at WM_NCDESTROY.
    virtual LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Gives the control the focus now and whenever the window is activated
    // again.
    void FocusControl(HWND control);

    // The width of the client area as it is without the window's scroll
    // bars, which come and go with the controls' extent, in pixels.
    int ClientWidth() const;
    // Moves a control to a new left edge (pixels in the unscrolled client area)
    // and recomputes the scrolled extent.
    void MoveControlLeft(HWND control, int left);

    // Called for WM_CTLCOLORSTATIC of a control; true when the window chose
    // the colours itself (result is then the brush).
    virtual bool ControlColour(HWND control, HDC dc, LRESULT& result);

    // Called when the user's colour scheme or visual style changed, before
    // the window and its controls are drawn again: for what the window made
    // in the old colours.
    virtual void SchemeChanged();

    // Called when the window has taken a new dpi (Dpi()), once its font,
    // its controls and its labels' sizes are those of the new dpi: a window
    // does again here what it laid out itself. Does nothing by default.
    virtual void DpiChanged();

private:
    // The one window procedure of the forms' classes: to the form's Proc.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RegisterClass(const Owner& owner) const;
    bool HandleShared(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window's rectangle on the screen at dpi, where it first shows.
    RECT Frame(int dpi) const;
    // A rectangle of the form at the window's dpi.
    RECT Scaled(const FormTable::Rect& designed) const;
    void TakeDpi(int dpi, const RECT& suggested);
    void CreateControls();
    HWND CreateControl(const FormTable::Control& control);
    void CreateNameLabel(const FormTable::Control& control);
    bool NamesAField(const FormTable::Control& control) const;

    const FormTable::Form& table_;
    const Closing closing_;
    HWND handle_ = nullptr;
    HWND owner_ = nullptr;
    int dpi_;
    HFONT font_ = nullptr;
    std::vector<HWND> controls_;  // in the order of the form's table
    ScrollingClient client_;
    DialogKeys::Focus focus_;
    bool closed_ = false;
};

}  // namespace Forms
