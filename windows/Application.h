#pragma once
// The program's application object: a hidden window that owns every window
// of the program and carries its one task-bar entry (title and icon), the
// message loop, and the one place where a failed event handler is caught and
// shown.
//
// Contract:
//  - One per process; Instance() is it while it lives.
//  - Every window of the program is made through CreateForm, owned by the
//    application's window, and lives until the application object goes: its
//    destructor hides every window, then destroys them all.
//  - Handlers run through HandleEvent: whatever leaves one ends in the error
//    box (ShowException), never in the system's code.
//  - Minimising the main window minimises the program: its windows are
//    hidden and come back when the task-bar entry is restored.
//  - A change of the regional settings ("intl") reloads the log's date
//    formats.
// Not done here: the title's text (Unit1 gives it), the windows' contents.
//
// For tests: Handle() is the owner window of every form; OwnedForms() lists the
// forms in the order they were made.

#include "Forms.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application& Instance();

    HWND Handle() const noexcept { return handle_; }
    const std::string& Title() const noexcept { return title_; }
    // Also the caption of the task-bar entry.
    void SetTitle(const std::string& title);
    // The program's icon, or the system's application icon when the running
    // program carries none.
    HICON Icon() const noexcept { return icon_; }
    HICON SmallIcon() const noexcept { return smallIcon_; }
    // What the forms are owned by: the application's window, with the icons.
    Forms::Owner FormOwner() const noexcept { return {handle_, icon_, smallIcon_}; }

    // Makes a form owned by the application; it lives as long as the
    // application does. Throws Forms::WindowCreationError, and keeps
    // nothing of the form, when it cannot be made (also when the
    // application's own window, which would own it, was not made).
    template <typename T, typename... Args>
    T& CreateForm(Args&&... args)
    {
        if (!handle_)
            throw Forms::WindowCreationError();
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T& made = *form;
        forms_.push_back(std::move(form));
        return made;
    }
    const std::vector<std::unique_ptr<Forms::Form>>& OwnedForms() const noexcept { return forms_; }

    // Shows the main window and dispatches messages until Terminate.
    // Returns the exit code Terminate was given.
    int Run(Forms::Form& mainForm);
    // Ends the message loop (the windows stay until the application goes).
    void Terminate(int exitCode = 0);

    // Runs one event handler to its end; whatever it throws is shown in the
    // error box and stops here.
    void HandleEvent(const std::function<void()>& handler) noexcept;

    // The error box: releases the mouse, disables every visible and enabled
    // window of the program while a stop box (MessageBoxA, flags 16) owned by
    // the application window, with the title as caption and message + "."
    // as text, is open, then enables exactly those windows again (those that
    // still exist) and activates the window that was active before.
    void ShowException(const std::string& message);

    // Minimises the program: hides its visible windows and minimises the
    // task-bar entry, which brings them back when restored.
    void Minimize();

    // Handles the keyboard's dialog keys (Tab, access keys, Enter, Escape,
    // Space) for a message meant for one of the forms (DialogKeys). True
    // when it did.
    bool DialogMessage(MSG& message);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam);
    void Restore();
    void DestroyForms() noexcept;

    HWND handle_ = nullptr;
    std::string title_;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::vector<std::unique_ptr<Forms::Form>> forms_;
    std::vector<HWND> minimizedForms_;
    HWND lastActive_ = nullptr;  // the form the user last worked in (Forms::FormActivated)
    Forms::Form* mainForm_ = nullptr;
};
