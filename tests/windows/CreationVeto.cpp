/*
 * While an object lives, its CBT hook compares each window about to be created on this thread with
 * the wanted class and, if one is given, the parent's class. A match is counted and refused; other
 * windows pass on to the next hook.
 */
#include "CreationVeto.h"

#include "WinInput.h"

#include <gtest/gtest.h>

namespace WinTest {
namespace {

CreationVeto* current = nullptr;

bool SameClass(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

}  // namespace

CreationVeto::CreationVeto(std::string windowClass, std::string parentClass)
    : windowClass_(std::move(windowClass)), parentClass_(std::move(parentClass))
{
    EXPECT_EQ(current, nullptr) << "one veto at a time";
    current = this;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    EXPECT_NE(hook_, nullptr) << "no WH_CBT hook, error " << GetLastError();
}

CreationVeto::~CreationVeto()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
    current = nullptr;
}

bool CreationVeto::Matches(HWND window, const CREATESTRUCTA& create) const
{
    if (!SameClass(ClassName(window), windowClass_))
        return false;
    if (parentClass_.empty())
        return true;
    // For a window without WS_CHILD, hwndParent names an owner, so the style is checked first.
    // With "Edit" and "Tpredictions", only an edit control made directly inside a Tpredictions
    // window matches.
    return (create.style & WS_CHILD) && create.hwndParent && SameClass(ClassName(create.hwndParent), parentClass_);
}

LRESULT CALLBACK CreationVeto::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && current) {
        const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if (current->Matches(reinterpret_cast<HWND>(wParam), *create)) {
            ++current->refused_;
            // A nonzero result makes the system destroy the window, and CreateWindowExA returns
            // null to its caller.
            return 1;  // the window is not made
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace WinTest
