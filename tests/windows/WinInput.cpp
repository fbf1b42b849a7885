#include "WinInput.h"

#include <gtest/gtest.h>

namespace WinTest {
namespace {

MessageHandler& Handler()
{
    static MessageHandler handler;
    return handler;
}

AbortReason& Abort()
{
    static AbortReason reason;
    return reason;
}

QuitSeen& QuitState()
{
    static QuitSeen quit;
    return quit;
}

std::string AbortText() { return Abort() ? Abort()() : std::string(); }

void Handle(MSG& message)
{
    if (message.message == WM_QUIT) {
        QuitState() = {true, static_cast<int>(message.wParam)};
        return;
    }
    if (Handler()) {
        Handler()(message);
    } else {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Handles what is waiting now; false when nothing was.
bool HandleWaiting()
{
    bool any = false;
    MSG message;
    // A bound against a window that posts to itself for ever.
    for (int i = 0; i < 10000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        any = true;
        Handle(message);
    }
    return any;
}

void Send(std::vector<INPUT> inputs)
{
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    EXPECT_EQ(sent, inputs.size()) << "SendInput took only part of the input, error " << GetLastError();
}

INPUT KeyInput(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// How long Wine waits for the window manager before it hides a window that
// it has just shown (wait_for_withdrawn_state in winex11): a hide that took
// less was answered.
constexpr auto WineGivesUpOnTheWindowManager = std::chrono::milliseconds(2000);

// A window of the test's own with a caption, which the window manager
// manages, in the screen's far corner away from the program's windows; it
// never becomes active.
HWND MakeProbe()
{
    static const char* const probeClass = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "WinTestWindowManagerProbe";
        RegisterClassA(&windowClass);
        return windowClass.lpszClassName;
    }();
    constexpr int size = 40;
    return CreateWindowExA(WS_EX_NOACTIVATE, probeClass, "window manager probe", WS_POPUP | WS_CAPTION,
                           GetSystemMetrics(SM_CXSCREEN) - size, GetSystemMetrics(SM_CYSCREEN) - size, size, size,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Handles what is waiting and what handling it posts; false (with the
// reason) when a wait should give up.
bool HandleAll()
{
    // Input the test sent is in the queue by the time SendInput returns; a
    // few rounds catch what handling it posts in turn (WM_CHAR after
    // WM_KEYDOWN, the WM_COMMAND of a pressed button).
    for (int round = 0; round < 100; ++round) {
        if (!HandleWaiting())
            break;
    }
    if (const std::string reason = AbortText(); !reason.empty()) {
        ADD_FAILURE() << reason;
        return false;
    }
    return true;
}

// Waits until the window manager has done what it was asked so far and
// handles its answers.
bool WaitForWindowManager(std::chrono::milliseconds bound)
{
    // Wine hides a window that it has just shown only once the window
    // manager has mapped it, and the manager handles its requests in turn:
    // by then it has handled every request made before, and sent its answers
    // (where a window went, what the X server shows of it), which are handled
    // next. When Wine gave up waiting, the probe goes again.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (int probes = 1;; ++probes) {
        const HWND probe = MakeProbe();
        if (!probe) {
            ADD_FAILURE() << "no window to ask the window manager with: error " << GetLastError();
            return false;
        }
        ShowWindow(probe, SW_SHOWNOACTIVATE);
        const auto shown = std::chrono::steady_clock::now();
        ShowWindow(probe, SW_HIDE);
        const bool answered = std::chrono::steady_clock::now() - shown < WineGivesUpOnTheWindowManager;
        DestroyWindow(probe);
        if (answered)
            return HandleAll();
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "the window manager did not map a window within " << bound.count() << " ms ("
                          << probes << " windows shown)";
            return false;
        }
    }
}

}  // namespace

void SetMessageHandler(MessageHandler handler) { Handler() = std::move(handler); }
void SetAbortReason(AbortReason reason) { Abort() = std::move(reason); }
const QuitSeen& Quit() { return QuitState(); }
void ResetQuit() { QuitState() = {}; }

bool Settle(std::chrono::milliseconds bound) { return HandleAll() && WaitForWindowManager(bound); }

bool WaitUntil(const std::function<bool()>& condition, const std::string& what, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        HandleWaiting();
        if (const std::string reason = AbortText(); !reason.empty()) {
            ADD_FAILURE() << "while waiting for " << what << ": " << reason;
            return false;
        }
        if (condition())
            return true;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds(0)) {
            ADD_FAILURE() << "not within " << bound.count() << " ms: " << what;
            return false;
        }
        // Wake for the next message, or look again after a while for states
        // that change without one (another thread, the X server).
        const auto wait = std::min<std::chrono::milliseconds>(
            std::chrono::duration_cast<std::chrono::milliseconds>(left), std::chrono::milliseconds(20));
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait.count()), QS_ALLINPUT);
    }
}

void PressKey(WORD key, std::initializer_list<WORD> modifiers)
{
    std::vector<INPUT> inputs;
    for (const WORD modifier : modifiers)
        inputs.push_back(KeyInput(modifier, false));
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    for (auto it = modifiers.end(); it != modifiers.begin();)
        inputs.push_back(KeyInput(*--it, true));
    Send(std::move(inputs));
}

void TypeText(const std::wstring& text)
{
    std::vector<INPUT> inputs;
    for (const wchar_t ch : text) {
        for (const bool up : {false, true}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = ch;
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    }
    if (!inputs.empty())
        Send(std::move(inputs));
}

void ClickAt(POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    INPUT down{}, up{};
    down.type = up.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    Send({down, up});
}

void Click(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // A click that another window would take is no click on this one. The
    // stacking follows an activation a moment later (the window manager
    // restacks), so this waits for it.
    const auto hitsIt = [&] {
        const HWND hit = WindowFromPoint(middle);
        return hit == window || IsChild(window, hit);
    };
    if (!WaitUntil(hitsIt, "the middle of \"" + Text(window) + "\" (" + ClassName(window) + ") uncovered")) {
        ADD_FAILURE() << "it lies under \"" << Text(GetAncestor(WindowFromPoint(middle), GA_ROOT)) << "\": not clicked";
        return;
    }
    ClickAt(middle);
}

bool Foreground(HWND window)
{
    // Wine takes its stacking from what the X server shows: a window that the
    // window manager maps only now would come over this one after all, and
    // Wine, which may count this one on top already, would then not ask the
    // manager to raise it. So what was asked before is done first.
    if (!Settle())
        return false;
    // As a click on its title bar would: on top, then active.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    return WaitUntil([window] { return GetForegroundWindow() == window && GetActiveWindow() == window; },
                     "the window \"" + Text(window) + "\" in front") &&
           Settle();
}

std::string Text(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), length + 1)));
    return text;
}

std::string ClassName(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

Rect RectIn(HWND control, HWND window)
{
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Rect ScreenRect(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

namespace {

BOOL CALLBACK CollectVisible(HWND window, LPARAM found)
{
    if (IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> VisibleThreadWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectVisible, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

}  // namespace WinTest
