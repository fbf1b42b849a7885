// The About window: what it shows, and which keys close it.

#include "WindowTest.h"

#include <commctrl.h>

#include <ostream>

namespace {

using namespace WinTest;

using AboutWindow = ProgramTest;

TEST_F(AboutWindow, ShowsTheProductAndItsMaker)
{
    about::Taboutform1* about = OpenAbout();
    ASSERT_NE(about, nullptr);
    const std::pair<FormTable::ControlId, const char*> texts[] = {{AboutIds::Label5, "Quenwick Varolune"},
                                                                  {AboutIds::Label6, "Version 1.0"},
                                                                  {AboutIds::Label1, "Quenwick Software"},
                                                                  {AboutIds::Label2, "A division of Drumlisk"}};
    for (const auto& [label, text] : texts)
        EXPECT_EQ(Text(about->Control(label)), text) << NameOf(*about, label);
    // The maker's addresses: a web page and an e-mail address.
    EXPECT_NE(Text(about->Control(AboutIds::Label3)), "");
    EXPECT_NE(Text(about->Control(AboutIds::Label4)).find('@'), std::string::npos)
        << Text(about->Control(AboutIds::Label4));

    const HWND close = about->Control(AboutIds::BitBtn1);
    EXPECT_EQ(Text(close), "&Close");
    // The button type is a number in the low style bits, not a flag, so it is masked out and
    // compared as a whole.
    EXPECT_EQ(GetWindowLongA(close, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);  // not the default button
    BUTTON_IMAGELIST glyph{};
    // A button can hold its picture as an image list or as a plain bitmap; either one counts. The
    // call can succeed with an empty list, hence the look at himl.
    const bool hasImageList = SendMessageA(close, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&glyph)) &&
                              glyph.himl != nullptr;
    EXPECT_TRUE(hasImageList || SendMessageA(close, BM_GETIMAGE, IMAGE_BITMAP, 0) != 0) << "no glyph";
    EXPECT_EQ(GetFocus(), close);
}

struct KeyCase {
    const char* name;
    WORD key;  // 0: the window's close box (its system menu's Close)
    bool alt;
    bool closes;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class AboutKeys : public ProgramTest, public testing::WithParamInterface<KeyCase> {};

// Two About windows are open, so that a key which closed both, or the wrong one, would be noticed.
// The main window comes to the front in between, as it would when the user asks again.
TEST_P(AboutKeys, CloseOnlyThatWindow)
{
    const KeyCase& c = GetParam();
    about::Taboutform1* first = OpenAbout();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Foreground(Main()));
    about::Taboutform1* second = OpenAbout();  // the one that gets the keys
    ASSERT_NE(second, nullptr);
    // Both windows lie in the same place, so only the stacking order tells which is in front.
    EXPECT_EQ(ScreenRect(second->Handle()), ScreenRect(first->Handle()));
    // The stacking follows the activation a moment later.
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(second->Handle(), first->Handle()); }, "the second About window over the first"));

    if (c.key == 0)
        PostMessageA(second->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    else if (c.alt)
        PressKey(c.key, {VK_MENU});
    else
        PressKey(c.key);

    // A closing can be waited for, but nothing signals that a key did nothing, so that case lets
    // the program settle before looking.
    if (c.closes)
        EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(second->Handle()); }, "the About window closed"));
    else
        ASSERT_TRUE(Settle());
    EXPECT_EQ(IsWindowVisible(second->Handle()) != FALSE, !c.closes);
    EXPECT_TRUE(IsWindowVisible(first->Handle()));
    EXPECT_TRUE(IsWindowVisible(Main()));
    // The global still points to the second window's object after the closing, and its handle can
    // still be asked for.
    EXPECT_EQ(about::aboutform1, second);
    // Closing an About window must not end the program.
    EXPECT_FALSE(Quit().seen);
}

// Enter works although Close is not a default button, because the button has the focus; Alt+C is
// the mnemonic in "&Close".
INSTANTIATE_TEST_SUITE_P(Windows, AboutKeys,
                         testing::Values(KeyCase{"Enter", VK_RETURN, false, true},
                                         KeyCase{"Space", VK_SPACE, false, true},
                                         KeyCase{"AltC", 'C', true, true},
                                         KeyCase{"EscapeDoesNothing", VK_ESCAPE, false, false},
                                         KeyCase{"CloseBox", 0, false, true}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
