#pragma once
// Watches this thread for message boxes while it lives (a WH_CBT hook on
// their activation). A box the test said it expects is read while it is
// open (caption, text, icon, buttons, owner, which of the program's windows
// were still enabled) and answered with its OK button; any other box is
// closed at once and makes the test fail, naming its text, and every wait of
// the test (WinInput.h) gives up from then on.
//
// Not done here: boxes of other threads or processes; what the program does
// after the box.

#include <windows.h>

#include <string>
#include <vector>

namespace WinTest {

struct SeenBox {
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    bool stopIcon = false;         // the system's stop (hand) icon
    std::vector<std::string> buttons;  // texts of its push buttons
    bool okButton = false;         // one of them is IDOK
    std::vector<HWND> enabledWindows;  // visible and enabled windows of the thread, the box aside
};

class BoxWatcher {
public:
    BoxWatcher();
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // The next `count` boxes are expected; until then a box is unexpected.
    void Expect(int count) { expected_ += count; }
    const std::vector<SeenBox>& Seen() const { return seen_; }
    // What the first unexpected box showed; empty when none came.
    const std::string& Unexpected() const { return unexpected_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK Look(HWND, UINT, UINT_PTR timer, DWORD);
    void Activated(HWND box);
    void Read(HWND box);

    HHOOK hook_ = nullptr;
    int expected_ = 0;
    std::vector<HWND> pending_;  // boxes activated but not read yet
    std::vector<SeenBox> seen_;
    std::string unexpected_;
};

}  // namespace WinTest
