// Where the windows go, how large their frames are, what they are owned by,
// where the controls sit in which font, and what happens when a window is
// made smaller than its controls.

#include "WindowTest.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace {

using namespace WinTest;

struct WindowCase {
    const char* name;
    Which which;
    const char* caption;
    int width, height;
    bool centred;  // else at 200, 104
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

struct ControlCase {
    const char* name;
    Which which;
    FormTable::ControlId control;
    Rect designed;
    bool label;  // as large as its text in its font
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

using Shown = ProgramTest;

class WindowOnScreen : public Shown, public testing::WithParamInterface<WindowCase> {};

TEST_P(WindowOnScreen, HasItsCaptionSizePlaceAndOwner)
{
    const WindowCase& c = GetParam();
    Forms::Form* form = Open(c.which);
    ASSERT_NE(form, nullptr);
    const HWND window = form->Handle();

    EXPECT_EQ(Text(window), c.caption);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const Rect expected = c.centred ? Rect{std::max(0, (screenWidth - c.width) / 2),
                                           std::max(0, (screenHeight - c.height) / 2), c.width, c.height}
                                    : Rect{200, 104, c.width, c.height};
    EXPECT_EQ(ScreenRect(window), expected);

    // A resizable frame with title bar, system menu, minimise and maximise
    // buttons; no task-bar entry of its own, since the application's hidden
    // window owns it.
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    for (const LONG bit : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_THICKFRAME})
        EXPECT_EQ(style & bit, bit) << std::hex << "style " << style << " lacks " << bit;
    EXPECT_FALSE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindow(window, GW_OWNER), application_->Handle());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowOnScreen,
    testing::Values(WindowCase{"Main", Which::Main, "Quenwick Varolune", 435, 205, true},
                    WindowCase{"Listing", Which::Listing, "Varolune's Predictions", 435, 300, false},
                    WindowCase{"About", Which::About, "About", 302, 228, true}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

class ControlInWindow : public Shown, public testing::WithParamInterface<ControlCase> {};

TEST_P(ControlInWindow, SitsWhereDesignedInTheWindowFont)
{
    const ControlCase& c = GetParam();
    Forms::Form* form = Open(c.which);
    ASSERT_NE(form, nullptr);
    const HWND control = form->Control(c.control);
    ASSERT_NE(control, nullptr) << c.name;
    const Rect placed = RectIn(control, form->Handle());

    // "MS Sans Serif", 8 points: 11 pixels high at 96 dpi.
    LOGFONTA font{};
    ASSERT_TRUE(GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font, &font));
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -11);

    if (!c.label) {
        EXPECT_EQ(placed, c.designed);
        return;
    }
    // A label is as large as its text in its font. Its letters may be drawn
    // a little beyond their advances (a last letter's overhang, a renderer
    // that sets them wider apart), and the label may take those few pixels
    // so as not to cut them off; a label sized for another font or text is
    // further off.
    const std::string text = Text(control);
    HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    constexpr int inkBeyondAdvances = 4;
    EXPECT_GE(placed.width, extent.cx) << '"' << text << '"';
    EXPECT_LE(placed.width, extent.cx + inkBeyondAdvances) << '"' << text << '"';
    EXPECT_EQ(placed.height, extent.cy) << '"' << text << '"';
    EXPECT_EQ(placed.top, c.designed.top);
    if (c.which == Which::Main) {
        EXPECT_EQ(placed.left, c.designed.left);
    } else {
        // The About window's texts stand around its middle.
        RECT client;
        GetClientRect(form->Handle(), &client);
        EXPECT_LE(std::abs(placed.left + placed.width / 2 - client.right / 2), 2)
            << "middle " << placed.left + placed.width / 2 << " of a client area " << client.right << " wide";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ControlInWindow,
    testing::Values(ControlCase{"Main_Label1", Which::Main, MainIds::Label1, {0, 16, 65, 13}, true},
                    ControlCase{"Main_Edit1", Which::Main, MainIds::Edit1, {0, 32, 425, 21}, false},
                    ControlCase{"Main_Label2", Which::Main, MainIds::Label2, {0, 72, 90, 13}, true},
                    ControlCase{"Main_Edit2", Which::Main, MainIds::Edit2, {0, 88, 201, 21}, false},
                    ControlCase{"Main_Label3", Which::Main, MainIds::Label3, {216, 72, 51, 13}, true},
                    ControlCase{"Main_Edit3", Which::Main, MainIds::Edit3, {216, 88, 209, 21}, false},
                    ControlCase{"Main_BitBtn1", Which::Main, MainIds::BitBtn1, {0, 128, 75, 25}, false},
                    ControlCase{"Main_savebox", Which::Main, MainIds::savebox, {320, 136, 97, 17}, false},
                    ControlCase{"Listing_Memo1", Which::Listing, ListingIds::Memo1, {0, 0, 425, 273}, false},
                    ControlCase{"About_Label5", Which::About, AboutIds::Label5, {88, 8, 119, 13}, true},
                    ControlCase{"About_Label6", Which::About, AboutIds::Label6, {120, 24, 53, 13}, true},
                    ControlCase{"About_Label1", Which::About, AboutIds::Label1, {96, 40, 100, 17}, true},
                    ControlCase{"About_Label2", Which::About, AboutIds::Label2, {80, 56, 132, 13}, true},
                    ControlCase{"About_Label3", Which::About, AboutIds::Label3, {48, 72, 210, 13}, true},
                    ControlCase{"About_Label4", Which::About, AboutIds::Label4, {112, 88, 70, 13}, true},
                    ControlCase{"About_BitBtn1", Which::About, AboutIds::BitBtn1, {112, 168, 75, 25}, false}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST_F(Shown, MainWindowTextsAndMenu)
{
    const std::pair<FormTable::ControlId, const char*> texts[] = {
        {MainIds::Label1, "Your question"}, {MainIds::Label2, "Forecasted answer"}, {MainIds::Label3, "Your name"},
        {MainIds::BitBtn1, "&Ask"},         {MainIds::savebox, "Save predictions"}, {MainIds::Edit1, ""},
        {MainIds::Edit2, ""},               {MainIds::Edit3, ""}};
    for (const auto& [control, text] : texts)
        EXPECT_EQ(Text(MainControl(control)), text) << NameOf(*window_, control);

    // The menu bar and its items, with no shortcut keys beside them.
    const HMENU bar = GetMenu(Main());
    ASSERT_NE(bar, nullptr);
    const std::pair<const char*, const char*> menus[] = {{"&File", "E&xit"}, {"&View", "&Predictions"},
                                                         {"&Help", "&About"}};
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    for (int i = 0; i < 3; ++i) {
        char text[64] = {};
        GetMenuStringA(bar, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, menus[i].first);
        const HMENU popup = GetSubMenu(bar, i);
        ASSERT_NE(popup, nullptr) << menus[i].first;
        ASSERT_EQ(GetMenuItemCount(popup), 1) << menus[i].first;
        GetMenuStringA(popup, 0, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, menus[i].second);
    }
}

TEST_F(Shown, ControlsStayWhenTheWindowShrinks)
{
    const auto scrollBars = [this] { return GetWindowLongA(Main(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
    EXPECT_EQ(scrollBars(), 0);

    SetWindowPos(Main(), nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(RectIn(MainControl(MainIds::Edit1), Main()), (Rect{0, 32, 425, 21}));
    EXPECT_EQ(RectIn(MainControl(MainIds::savebox), Main()), (Rect{320, 136, 97, 17}));
    EXPECT_EQ(scrollBars(), WS_HSCROLL | WS_VSCROLL);

    // Scrolled to the far corner, the last control comes into view.
    SendMessageA(Main(), WM_HSCROLL, SB_BOTTOM, 0);
    SendMessageA(Main(), WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_TRUE(Settle());
    RECT client;
    GetClientRect(Main(), &client);
    const Rect box = RectIn(MainControl(MainIds::savebox), Main());
    EXPECT_GE(box.left, 0);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.left + box.width, client.right);
    EXPECT_LE(box.top + box.height, client.bottom);

    // Large again, the controls are back in their places and the bars gone.
    SetWindowPos(Main(), nullptr, 0, 0, 435, 205, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(RectIn(MainControl(MainIds::savebox), Main()), (Rect{320, 136, 97, 17}));
    EXPECT_EQ(scrollBars(), 0);
}

}  // namespace
