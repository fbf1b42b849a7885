// What a screen reader reads of the windows: each window and each of its
// controls as oleacc gives them to it (AccessibleObjectFromWindow with
// OBJID_CLIENT, then the name, the role and the access key), which is how
// screen readers read the standard controls. The names match what the Linux
// program announces (tests/unix/AccessibilityTest.cpp).

#include "WindowTest.h"

#include <oleacc.h>

#include <ostream>
#include <vector>

namespace {

using namespace WinTest;

// IID_IAccessible. The import library's symbol of that name is no GUID under
// mingw-w64, so the test spells it out.
constexpr GUID AccessibleInterface = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

// What a screen reader gets for a window's client area.
struct Read {
    HRESULT found = E_FAIL;  // of AccessibleObjectFromWindow
    std::wstring name;
    LONG role = 0;
    std::wstring accessKey;
};

std::wstring Take(BSTR text)
{
    std::wstring taken = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return taken;
}

Read ReadAloud(HWND window)
{
    Read read;
    IAccessible* object = nullptr;
    read.found = AccessibleObjectFromWindow(window, OBJID_CLIENT, AccessibleInterface, reinterpret_cast<void**>(&object));
    if (FAILED(read.found) || !object)
        return read;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK)
        read.name = Take(text);
    VARIANT role;
    VariantInit(&role);
    if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4)
        read.role = role.lVal;
    VariantClear(&role);
    text = nullptr;
    if (object->get_accKeyboardShortcut(self, &text) == S_OK)
        read.accessKey = Take(text);
    object->Release();
    return read;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Windows gives each standard control its own role; Wine's oleacc (8.0)
// knows the edit control's and gives the others that of a plain client
// area, which is all the test can ask of it there.
bool RoleAsExpected(LONG seen, LONG windows)
{
    return seen == windows || (UnderWine() && windows != ROLE_SYSTEM_TEXT && seen == ROLE_SYSTEM_CLIENT);
}

struct Spoken {
    FormTable::ControlId control;  // NoControl: the window itself
    const wchar_t* name;           // nullptr: the text the control shows
    LONG role;                     // as Windows reports it
    const wchar_t* accessKey;
};

struct WindowCase {
    const char* name;
    Which which;
    std::vector<Spoken> spoken;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class ReadAloudByAScreenReader : public ProgramTest, public testing::WithParamInterface<WindowCase> {};

TEST_P(ReadAloudByAScreenReader, NamesRolesAndAccessKeys)
{
    const WindowCase& c = GetParam();
    Forms::Form* form = Open(c.which);
    ASSERT_NE(form, nullptr);

    for (const Spoken& s : c.spoken) {
        const bool self = s.control == FormTable::NoControl;
        const std::string what = self ? "the window" : NameOf(*form, s.control);
        const HWND window = self ? form->Handle() : form->Control(s.control);
        ASSERT_NE(window, nullptr) << what;
        const Read read = ReadAloud(window);
        ASSERT_EQ(read.found, S_OK) << what;
        const std::string name = s.name ? Narrow(s.name) : Text(window);
        EXPECT_EQ(Narrow(read.name), name) << what;
        EXPECT_TRUE(RoleAsExpected(read.role, s.role)) << what << ": role " << read.role << ", not " << s.role;
        EXPECT_EQ(Narrow(read.accessKey), Narrow(s.accessKey)) << what;
    }

    // Nothing a screen reader reaches in the window goes without a name.
    for (HWND child = GetWindow(form->Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child)) {
            EXPECT_NE(ReadAloud(child).name, L"") << ClassName(child) << " \"" << Text(child) << "\" has no name";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ReadAloudByAScreenReader,
    testing::Values(
        WindowCase{"Main",
                   Which::Main,
                   {{FormTable::NoControl, L"Quenwick Varolune", ROLE_SYSTEM_CLIENT, L""},
                    {MainIds::Label1, L"Your question", ROLE_SYSTEM_STATICTEXT, L""},
                    {MainIds::Edit1, L"Your question", ROLE_SYSTEM_TEXT, L""},
                    {MainIds::Label2, L"Forecasted answer", ROLE_SYSTEM_STATICTEXT, L""},
                    {MainIds::Edit2, L"Forecasted answer", ROLE_SYSTEM_TEXT, L""},
                    {MainIds::Label3, L"Your name", ROLE_SYSTEM_STATICTEXT, L""},
                    {MainIds::Edit3, L"Your name", ROLE_SYSTEM_TEXT, L""},
                    {MainIds::BitBtn1, L"Ask", ROLE_SYSTEM_PUSHBUTTON, L"Alt+A"},
                    {MainIds::savebox, L"Save predictions", ROLE_SYSTEM_CHECKBUTTON, L""}}},
        WindowCase{"Listing",
                   Which::Listing,
                   {{FormTable::NoControl, L"Varolune's Predictions", ROLE_SYSTEM_CLIENT, L""},
                    {ListingIds::Memo1, L"Predictions", ROLE_SYSTEM_TEXT, L""}}},
        // The texts top to bottom, each as it is shown, and the close button.
        WindowCase{"About",
                   Which::About,
                   {{FormTable::NoControl, L"About", ROLE_SYSTEM_CLIENT, L""},
                    {AboutIds::Label5, L"Quenwick Varolune", ROLE_SYSTEM_STATICTEXT, L""},
                    {AboutIds::Label6, L"Version 1.0", ROLE_SYSTEM_STATICTEXT, L""},
                    {AboutIds::Label1, L"Quenwick Software", ROLE_SYSTEM_STATICTEXT, L""},
                    {AboutIds::Label2, L"A division of Drumlisk", ROLE_SYSTEM_STATICTEXT, L""},
                    {AboutIds::Label3, nullptr, ROLE_SYSTEM_STATICTEXT, L""},
                    {AboutIds::Label4, nullptr, ROLE_SYSTEM_STATICTEXT, L""},
                    {AboutIds::BitBtn1, L"Close", ROLE_SYSTEM_PUSHBUTTON, L"Alt+C"}}}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
