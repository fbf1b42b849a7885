#pragma once
// What the window tests do as a user would, and how they wait for it: keys
// and typed text and mouse clicks through the system's input queue
// (SendInput), messages handled the way the program's own loop handles them,
// waits that end as soon as a state holds or fail after a time bound, and
// the window geometry the tests compare.
//
// Input goes to the foreground window and the window under the pointer, as a
// user's would: a test makes sure its window is in front first
// (Foreground()).
//
// Not done here: the program's windows and log (WindowTest.h), watching for
// message boxes (BoxWatcher.h).

#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace WinTest {

// A rectangle as the forms give it: left, top, width and height in pixels.
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << r.left << ", " << r.top << ", " << r.width << " x " << r.height;
}

// How one message is handled: the program's loop's own way (set by the
// fixture); TranslateMessage and DispatchMessageA until then.
using MessageHandler = std::function<void(MSG&)>;
void SetMessageHandler(MessageHandler handler);

// Why a wait should give up at once (an unexpected box was seen), or empty.
using AbortReason = std::function<std::string()>;
void SetAbortReason(AbortReason reason);

// Handles every message already waiting, and those that handling them
// posts, until the queue is empty, and waits until the window manager has
// done what it was asked so far (a window shown, raised, moved or resized)
// and its answers have been handled too: what input the test sent, and what
// the program did about it, has then been dealt with, also on the screen.
// Under Wine on X a window's place and stacking follow the window manager's
// answers, which come later than they would on Windows. Returns false (with
// the reason) when a wait should give up or the window manager does not
// answer within the bound.
bool Settle(std::chrono::milliseconds bound = std::chrono::seconds(15));

// Handles messages until the condition holds; false when it does not hold
// within the bound (or a wait should give up). `what` names the condition
// in the failure message this adds.
bool WaitUntil(const std::function<bool()>& condition, const std::string& what,
               std::chrono::milliseconds bound = std::chrono::seconds(15));

// Set when Settle or WaitUntil saw a WM_QUIT: the program asked to end.
struct QuitSeen {
    bool seen = false;
    int exitCode = -1;
};
const QuitSeen& Quit();
void ResetQuit();

// Keys: the modifiers are held down around the key. A virtual-key code.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});
// Text typed as Unicode characters, as an input method delivers them; the
// program's ANSI windows get them in the ANSI code page.
void TypeText(const std::wstring& text);
// A left click at a point on the screen, or in the middle of a window once
// no other window lies over that point (a failure, and no click, when one
// still does after the wait's bound).
void ClickAt(POINT screen);
void Click(HWND window);

// Puts a window on top, waits until it is the foreground window, and
// settles.
bool Foreground(HWND window);

// A window's text through GetWindowTextA: bytes of the ANSI code page.
std::string Text(HWND window);
std::string ClassName(HWND window);

// A child window's rectangle in the client area of a window it lies in.
Rect RectIn(HWND control, HWND window);
// A window's outer rectangle on the screen.
Rect ScreenRect(HWND window);

// The visible top-level windows of this thread, in z-order.
std::vector<HWND> VisibleThreadWindows();

}  // namespace WinTest
