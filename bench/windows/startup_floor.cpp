// The floors of the Windows start-up benchmark (bench/run-windows-bench.sh):
// the least a Win32 program does to show one window of the main window's
// outer size, 435 x 205 pixels, captioned with its first argument, and to end
// when it is closed. No controls, no menu, no font.
//
//   startup_floor      no resources, no manifest: what the program's start-up
//                      costs beyond this is its own;
//   startup_floor_cc6  (STARTUP_FLOOR_COMMON_CONTROLS) with the program's
//                      manifest and Common Controls 6 loaded at the start, as
//                      the program has them: the part of that cost which the
//                      program's look (the controls' visual style, the About
//                      window's button glyph) brings with it.

#include <windows.h>
#ifdef STARTUP_FLOOR_COMMON_CONTROLS
#include <commctrl.h>
#endif

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef STARTUP_FLOOR_COMMON_CONTROLS
    InitCommonControls();
#endif
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "StartupFloor";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, argc > 1 ? argv[1] : "", WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 435, 205, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
