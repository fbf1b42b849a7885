/*
 * A thread-local CBT hook notes each dialog box as it is activated, and a thread timer reads it
 * later, once it is visible. Hook and timer callbacks carry no object pointer, so both reach the
 * watcher through the file-level current, which leaves room for one watcher at a time. Each box
 * read is either counted against the expected number and stored, or reported as a test failure,
 * and is then sent a closing command.
 */
#include "BoxWatcher.h"

#include "WinInput.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace WinTest {
namespace {

BoxWatcher* current = nullptr;
UINT_PTR lookTimer = 0;

// "#32770" is the system's window class for dialog boxes, message boxes included.
bool IsDialogBox(HWND window) { return ClassName(window) == "#32770"; }

// The icon and the buttons of a box.
BOOL CALLBACK ReadChild(HWND child, LPARAM param)
{
    auto& seen = *reinterpret_cast<SeenBox*>(param);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    const std::string kind = ClassName(child);
    // The style's type bits are compared as a whole, because SS_ICON is one value among the static
    // control types and not a separate flag.
    if (kind == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
        const auto icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        seen.stopIcon = seen.stopIcon || icon == LoadIcon(nullptr, IDI_HAND);
    }
    if (kind == "Button") {
        seen.buttons.push_back(Text(child));
        seen.okButton = seen.okButton || GetDlgCtrlID(child) == IDOK;
    }
    return TRUE;
}

}  // namespace

BoxWatcher::BoxWatcher()
{
    current = this;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    EXPECT_NE(hook_, nullptr) << "no WH_CBT hook, error " << GetLastError();
}

BoxWatcher::~BoxWatcher()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
    if (lookTimer)
        KillTimer(nullptr, lookTimer);
    lookTimer = 0;
    current = nullptr;
}

LRESULT CALLBACK BoxWatcher::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && current && IsDialogBox(reinterpret_cast<HWND>(wParam)))
        current->Activated(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void BoxWatcher::Activated(HWND box)
{
    // A box activated again while it still waits is not queued twice, so one box does not use up
    // two expected ones.
    if (std::find(pending_.begin(), pending_.end(), box) != pending_.end())
        return;
    pending_.push_back(box);
    // The box's modal loop runs the timer once the box is up; reading it
    // there sees it as the user does.
    if (!lookTimer)
        lookTimer = SetTimer(nullptr, 0, 10, Look);
}

void CALLBACK BoxWatcher::Look(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (!current)
        return;
    auto& pending = current->pending_;
    for (auto it = pending.begin(); it != pending.end();) {
        const HWND box = *it;
        // A box destroyed before it was read is dropped without being counted; one still hidden
        // stays queued for the next tick.
        if (!IsWindow(box)) {
            it = pending.erase(it);
        } else if (IsWindowVisible(box)) {
            it = pending.erase(it);
            current->Read(box);
        } else {
            ++it;
        }
    }
    // The timer repeats until stopped, so it runs on while a box is pending. Clearing the id lets
    // the next activation start a new one.
    if (pending.empty()) {
        KillTimer(nullptr, timer);
        lookTimer = 0;
    }
}

void BoxWatcher::Read(HWND box)
{
    SeenBox seen;
    seen.caption = Text(box);
    seen.owner = GetWindow(box, GW_OWNER);
    // The text is the static control a message box numbers 0xFFFF.
    if (HWND text = GetDlgItem(box, 0xFFFF))
        seen.text = Text(text);
    EnumChildWindows(box, ReadChild, reinterpret_cast<LPARAM>(&seen));
    for (HWND window : VisibleThreadWindows()) {
        if (window != box && IsWindowEnabled(window))
            seen.enabledWindows.push_back(window);
    }

    // After Expect(1), the first box read lowers the count to 0 and is stored; a second takes the
    // other branch.
    if (expected_ > 0) {
        --expected_;
        seen_.push_back(seen);
    } else {
        if (unexpected_.empty())
            unexpected_ = "a box nobody expected: \"" + seen.caption + "\": \"" + seen.text + "\"";
        ADD_FAILURE() << "a box nobody expected: \"" << seen.caption << "\": \"" << seen.text << "\"";
    }
    // OK (or whatever answers the box as closing it does).
    PostMessageA(box, WM_COMMAND, seen.okButton ? IDOK : IDCANCEL, 0);
}

}  // namespace WinTest
