// The windows at another monitor's dpi: a window moved to a monitor of 144
// dpi (or whose monitor's scale changes) lays itself out for it, and back at
// 96 dpi is exactly as it began; a window that opens on such a monitor opens
// laid out for it.
//
// Wine never sends WM_DPICHANGED itself, and its window dpi stays the
// screen's: the tests send the message as Windows would, from inside the
// program's process (the rectangle it points to is the program's), with the
// window dpi the program asks for set by the test (WindowFont::SetDpiSource).

#include "WindowTest.h"

#include "WindowFont.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using namespace WinTest;

// The dpi the test gives the program's windows.
int testDpi = WindowFont::DesignedDpi;
int TestDpi(HWND) { return testDpi; }

struct WindowCase {
    const char* name;
    Which which;
    bool centredLabels;  // the About window's texts stand around its middle
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

const WindowCase Windows[] = {{"Main", Which::Main, false},
                              {"Listing", Which::Listing, false},
                              {"About", Which::About, true}};

int Scaled(int value, int dpi) { return MulDiv(value, dpi, WindowFont::DesignedDpi); }

bool Near(int a, int b) { return std::abs(a - b) <= 1; }

// How high a row of a text box is in its font.
int RowHeight(HWND box)
{
    HDC dc = GetDC(box);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    return metrics.tmHeight;
}

// A log with more rows than the listing shows at any dpi here, its last line
// told apart from the others.
std::string LongLog()
{
    std::string log;
    for (int i = 1; i <= 80; ++i)
        log += "Ann 6/19/96 Question: Is this line " + std::to_string(i) + " of the log? Answer: Maybe\r\n";
    return log + "the last line\r\n";
}

class DpiChange : public ProgramTest, public testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override
    {
        testDpi = WindowFont::DesignedDpi;
        WindowFont::SetDpiSource(&TestDpi);
        files_.WriteLog(LongLog());
        ProgramTest::SetUp();
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        WindowFont::SetDpiSource(nullptr);
    }

    // Tells the window its dpi changed, as Windows does, with that
    // suggested rectangle.
    static void ChangeDpi(HWND window, int dpi, RECT suggested)
    {
        testDpi = dpi;
        SendMessageA(window, WindowFont::DpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }

    // The form's outer size at dpi, at left, top.
    static RECT FrameAt(const Forms::Form& form, int dpi, int left, int top)
    {
        return RECT{left, top, left + Scaled(form.Table().outerSize.width, dpi),
                    top + Scaled(form.Table().outerSize.height, dpi)};
    }

    // Everything of the window laid out for dpi in a frame of that
    // rectangle; `when` names the moment in the messages.
    void ExpectLaidOut(const Forms::Form& form, const WindowCase& c, int dpi, const RECT& frame,
                       const std::string& when);
};

void DpiChange::ExpectLaidOut(const Forms::Form& form, const WindowCase& c, int dpi, const RECT& frame,
                              const std::string& when)
{
    const HWND window = form.Handle();
    SCOPED_TRACE(when + ", " + std::to_string(dpi) + " dpi");
    EXPECT_EQ(form.Dpi(), dpi);
    const Rect outer = ScreenRect(window);
    EXPECT_TRUE(Near(outer.left, frame.left) && Near(outer.top, frame.top) &&
                Near(outer.width, frame.right - frame.left) && Near(outer.height, frame.bottom - frame.top))
        << "window at " << testing::PrintToString(outer) << ", suggested " << frame.left << ", " << frame.top << ", "
        << frame.right - frame.left << " x " << frame.bottom - frame.top;
    // At its designed size every control fits: no scroll bars.
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
    RECT client{};
    GetClientRect(window, &client);

    for (const FormTable::Control& designed : form.Table().controls) {
        const HWND control = form.Control(designed.id);
        ASSERT_NE(control, nullptr) << designed.name;
        if (!IsWindowVisible(control))
            continue;
        const std::string name(designed.name);
        const Rect placed = RectIn(control, window);
        const Rect expected{Scaled(designed.rect.left, dpi), Scaled(designed.rect.top, dpi),
                            Scaled(designed.rect.width, dpi), Scaled(designed.rect.height, dpi)};
        const HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
        LOGFONTA logFont{};
        ASSERT_TRUE(GetObjectA(font, sizeof logFont, &logFont)) << name;
        EXPECT_EQ(logFont.lfFaceName, std::string("MS Sans Serif")) << name;
        EXPECT_TRUE(Near(logFont.lfHeight, Scaled(-11, dpi))) << name << ": font height " << logFont.lfHeight;

        if (designed.kind != FormTable::Kind::Label) {
            EXPECT_TRUE(Near(placed.left, expected.left) && Near(placed.top, expected.top) &&
                        Near(placed.width, expected.width) && Near(placed.height, expected.height))
                << name << " at " << testing::PrintToString(placed) << ", designed "
                << testing::PrintToString(expected);
            continue;
        }
        // A label is as large as its text in its font now: at least as
        // large, and at most the few pixels wider that its letters' ink may
        // reach beyond their advances.
        const std::string text = Text(control);
        HDC dc = GetDC(control);
        const HGDIOBJ old = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        EXPECT_GE(placed.width, extent.cx) << name << " \"" << text << '"';
        EXPECT_LE(placed.width, extent.cx + Scaled(4, dpi)) << name << " \"" << text << '"';
        EXPECT_EQ(placed.height, extent.cy) << name << " \"" << text << '"';
        EXPECT_TRUE(Near(placed.top, expected.top)) << name << " top " << placed.top << ", designed " << expected.top;
        if (c.centredLabels)
            EXPECT_LE(std::abs(placed.left + placed.width / 2 - client.right / 2), 1)
                << name << ": middle " << placed.left + placed.width / 2 << " of a client area " << client.right
                << " wide";
        else
            EXPECT_TRUE(Near(placed.left, expected.left)) << name << " left " << placed.left << ", designed "
                                                          << expected.left;
    }

    if (c.which == Which::About) {
        // The close glyph at the dpi's size.
        BUTTON_IMAGELIST glyph{};
        ASSERT_TRUE(SendMessageA(form.Control(AboutIds::BitBtn1), BCM_GETIMAGELIST, 0,
                                 reinterpret_cast<LPARAM>(&glyph)) &&
                    glyph.himl)
            << "no glyph";
        int width = 0, height = 0;
        ImageList_GetIconSize(glyph.himl, &width, &height);
        const auto& designed = form.Designed(AboutIds::BitBtn1).glyph;
        EXPECT_EQ(width, Scaled(designed.width, dpi));
        EXPECT_EQ(height, Scaled(designed.height, dpi));
    }
    if (c.which == Which::Listing) {
        // All of the log, and its end in view: the last line lies inside
        // the box, and the first rows are out of view.
        const HWND memo = form.Control(ListingIds::Memo1);
        EXPECT_EQ(Text(memo), files_.ReadLog());
        const LRESULT lines = SendMessageA(memo, EM_GETLINECOUNT, 0, 0);
        const LRESULT lastLine = SendMessageA(memo, EM_LINEINDEX, static_cast<WPARAM>(lines - 2), 0);
        const LRESULT at = SendMessageA(memo, EM_POSFROMCHAR, static_cast<WPARAM>(lastLine), 0);
        RECT box{};
        GetClientRect(memo, &box);
        const int y = static_cast<short>(HIWORD(at));
        EXPECT_TRUE(at != -1 && y >= 0 && y + RowHeight(memo) <= box.bottom)
            << "the last line's row at " << y << " in a box " << box.bottom << " high";
        EXPECT_GT(SendMessageA(memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    }
}

TEST_P(DpiChange, TheWindowFollowsItsMonitorToAnotherDpiAndBack)
{
    const WindowCase& c = GetParam();
    Forms::Form* form = Open(c.which);
    ASSERT_NE(form, nullptr);
    const HWND window = form->Handle();
    const Rect began = ScreenRect(window);
    const RECT atFirst{began.left, began.top, began.left + began.width, began.top + began.height};
    ExpectLaidOut(*form, c, WindowFont::DesignedDpi, atFirst, "as it opened");

    ChangeDpi(window, 144, FrameAt(*form, 144, began.left, began.top));
    ASSERT_TRUE(Settle());
    ExpectLaidOut(*form, c, 144, FrameAt(*form, 144, began.left, began.top), "moved to another monitor");

    ChangeDpi(window, WindowFont::DesignedDpi, atFirst);
    ASSERT_TRUE(Settle());
    ExpectLaidOut(*form, c, WindowFont::DesignedDpi, atFirst, "moved back");
    EXPECT_EQ(ScreenRect(window), began);
}

INSTANTIATE_TEST_SUITE_P(Windows, DpiChange, testing::ValuesIn(Windows),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// The listing and the About window open later than the main window: on a
// monitor of 144 dpi they open laid out for it, in the place the form gives
// them (the About window centred with its size at that dpi).
using DpiOnOpening = DpiChange;

TEST_P(DpiOnOpening, TheWindowOpensAtTheDpiOfItsMonitor)
{
    const WindowCase& c = GetParam();
    testDpi = 144;
    Forms::Form* form = Open(c.which);
    ASSERT_NE(form, nullptr);
    const auto& table = form->Table();
    const int width = Scaled(table.outerSize.width, 144), height = Scaled(table.outerSize.height, 144);
    const int left = table.hasDesignedPlace ? table.designedPlace.left
                                            : std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int top = table.hasDesignedPlace ? table.designedPlace.top
                                           : std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    ExpectLaidOut(*form, c, 144, FrameAt(*form, 144, left, top), "opened");
}

INSTANTIATE_TEST_SUITE_P(Windows, DpiOnOpening, testing::Values(Windows[1], Windows[2]),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// The run with "MS Sans Serif" mapped to a wider face (Windows.WideFont,
// which sets VAROLUNE_WIDE_FONT) holds the About window's centring only if
// the face is wide enough that a label at its designed left reaches past the
// client area, which brings scroll bars for a moment: the e-mail address
// does, in DejaVu Sans.
using WideFont = DpiChange;

TEST_F(WideFont, TheAddressReachesPastTheClientAreaAtItsDesignedLeft)
{
    if (!std::getenv("VAROLUNE_WIDE_FONT"))
        GTEST_SKIP() << "only with MS Sans Serif mapped to a wider face (run-with-wide-font.sh)";
    about::Taboutform1* about = OpenAbout();
    ASSERT_NE(about, nullptr);
    RECT client{};
    GetClientRect(about->Handle(), &client);
    const Rect address = RectIn(about->Control(AboutIds::Label4), about->Handle());
    EXPECT_GT(about->Designed(AboutIds::Label4).rect.left + address.width, client.right)
        << "\"" << Text(about->Control(AboutIds::Label4)) << "\" is " << address.width << " wide";
}

}  // namespace
