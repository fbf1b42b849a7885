// Tells a window of another process that its dpi changed, as Windows does
// when the window goes to a monitor of another dpi or the user changes the
// scale: WM_DPICHANGED with the new dpi and a suggested rectangle, the
// window's own at 96 dpi scaled to the new one, in place. Wine sends no such
// message itself, and passes the message's rectangle pointer to the other
// process as it is: the rectangle is written into that process's memory.
// For the screenshots of the windows at another dpi
// (scripts/windows-screenshots.sh).
//
//   send-dpi-change CLASS DPI
//
// CLASS is the window class of one visible top-level window (the program's
// are named as their forms: Tmain, Tpredictions, Taboutform1); the first
// found in the z-order, if there are several. Exits 0 once the window has
// handled the message, 1 with a message on standard error otherwise.

#include "WindowFont.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Search {
    std::string windowClass;
    HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM lParam)
{
    auto& search = *reinterpret_cast<Search*>(lParam);
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    if (!IsWindowVisible(window) || search.windowClass != name)
        return TRUE;
    search.found = window;
    return FALSE;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "send-dpi-change: %s (error %lu)\n", what, GetLastError());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: send-dpi-change CLASS DPI\n");
        return 2;
    }
    Search search{argv[1]};
    const int dpi = std::atoi(argv[2]);
    EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return Fail("no visible window of that class");
    RECT rect{};
    GetWindowRect(search.found, &rect);
    rect.right = rect.left + MulDiv(rect.right - rect.left, dpi, WindowFont::DesignedDpi);
    rect.bottom = rect.top + MulDiv(rect.bottom - rect.top, dpi, WindowFont::DesignedDpi);

    DWORD processId = 0;
    GetWindowThreadProcessId(search.found, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        return Fail("cannot open the window's process");
    void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    int status = 0;
    if (!remote) {
        status = Fail("cannot take memory in the window's process");
    } else {
        DWORD_PTR answer = 0;
        if (!WriteProcessMemory(process, remote, &rect, sizeof rect, nullptr))
            status = Fail("cannot write the rectangle into the window's process");
        else if (!SendMessageTimeoutA(search.found, WindowFont::DpiChanged, MAKEWPARAM(dpi, dpi),
                                      reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 10000, &answer))
            status = Fail("the window did not handle the message within 10 s");
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return status;
}
