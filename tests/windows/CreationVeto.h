#pragma once
// Makes the system refuse to make chosen windows of this thread while it
// lives: a WH_CBT hook that vetoes HCBT_CREATEWND for windows of one class
// (and, if given, only those made inside a window of another class), so that
// the program's real CreateWindowExA call fails as it does when the system's
// USER objects run out.
//
// Not done here: other threads; what the program makes of the failure.

#include <windows.h>

#include <string>

namespace WinTest {

class CreationVeto {
public:
    // Class names as GetClassNameA gives them, compared without regard to
    // case ("Edit" for an edit control).
    explicit CreationVeto(std::string windowClass, std::string parentClass = {});
    ~CreationVeto();
    CreationVeto(const CreationVeto&) = delete;
    CreationVeto& operator=(const CreationVeto&) = delete;

    // How many windows it refused.
    int Refused() const { return refused_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    bool Matches(HWND window, const CREATESTRUCTA& create) const;

    std::string windowClass_;
    std::string parentClass_;
    HHOOK hook_ = nullptr;
    int refused_ = 0;
};

}  // namespace WinTest
