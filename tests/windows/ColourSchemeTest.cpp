// The windows under the user's colour scheme, measured on the painted
// pixels: the product's name and the close glyph keep the design's colours
// where those read against the face colour and high contrast is off, and
// take the scheme's text colour otherwise; the listing's text is the
// scheme's own; a change of scheme repaints an open About window in the new
// colours.

#include "WindowTest.h"

#include "Contrast.h"
#include "SchemeColours.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Contrast {
void PrintTo(const Rgb& colour, std::ostream* os) { *os << colour.red << ',' << colour.green << ',' << colour.blue; }
}  // namespace Contrast

namespace {

using namespace WinTest;
using Contrast::Rgb;

std::string Describe(Rgb colour)
{
    std::ostringstream text;
    PrintTo(colour, &text);
    return text.str();
}

// A colour scheme as the user sets one: the system colours it changes (none:
// the scheme the session has), whether high contrast is on and whether the
// visual style stays. Windows draws the controls in a scheme's own colours
// only without the visual style: in the classic look, and with high
// contrast, which turns it off.
struct Scheme {
    const char* name;
    std::vector<std::pair<int, COLORREF>> colours;
    bool highContrast;
    bool visualStyle;
};

const Scheme SessionScheme{"Session", {}, false, true};

// Faces, windows and menus black, text white, as Windows' high-contrast
// black scheme has them, with its green disabled text and cyan highlight.
const Scheme HighContrastBlack{"HighContrastBlack",
                               {{COLOR_BTNFACE, RGB(0, 0, 0)},
                                {COLOR_WINDOW, RGB(0, 0, 0)},
                                {COLOR_MENU, RGB(0, 0, 0)},
                                {COLOR_MENUBAR, RGB(0, 0, 0)},
                                {COLOR_APPWORKSPACE, RGB(0, 0, 0)},
                                {COLOR_BTNTEXT, RGB(255, 255, 255)},
                                {COLOR_WINDOWTEXT, RGB(255, 255, 255)},
                                {COLOR_MENUTEXT, RGB(255, 255, 255)},
                                {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},
                                {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
                                {COLOR_BTNSHADOW, RGB(128, 128, 128)},
                                {COLOR_3DDKSHADOW, RGB(255, 255, 255)},
                                {COLOR_3DLIGHT, RGB(192, 192, 192)},
                                {COLOR_GRAYTEXT, RGB(63, 242, 63)},
                                {COLOR_HIGHLIGHT, RGB(26, 235, 255)},
                                {COLOR_HIGHLIGHTTEXT, RGB(0, 0, 0)}},
                               true,
                               false};

// A dark classic scheme of the user's own, high contrast off: black (2.0:1)
// and dark red (1.2:1) do not read on its face.
const Scheme DarkFaces{"DarkFaces",
                       {{COLOR_BTNFACE, RGB(64, 64, 64)},
                        {COLOR_WINDOW, RGB(32, 32, 32)},
                        {COLOR_BTNTEXT, RGB(255, 255, 255)},
                        {COLOR_WINDOWTEXT, RGB(255, 255, 255)},
                        {COLOR_GRAYTEXT, RGB(176, 176, 176)}},
                       false,
                       false};

// A classic grey face on which black reads (6.2:1) and dark red does not
// (2.5:1).
const Scheme GreyFaces{"GreyFaces",
                       {{COLOR_BTNFACE, RGB(140, 140, 140)},
                        {COLOR_BTNTEXT, RGB(0, 0, 96)},
                        {COLOR_WINDOWTEXT, RGB(0, 0, 96)}},
                       false,
                       false};

// High contrast on with light faces and blue text: the design's colours
// would read (21:1, 8.4:1), and give way to the scheme's all the same.
const Scheme HighContrastWhite{"HighContrastWhite",
                               {{COLOR_BTNFACE, RGB(255, 255, 255)},
                                {COLOR_WINDOW, RGB(255, 255, 255)},
                                {COLOR_BTNTEXT, RGB(0, 0, 160)},
                                {COLOR_WINDOWTEXT, RGB(0, 0, 160)},
                                {COLOR_GRAYTEXT, RGB(0, 110, 0)}},
                               true,
                               false};

bool HighContrastOn() { return true; }

BOOL CALLBACK AddWindow(HWND window, LPARAM windows)
{
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

BOOL CALLBACK AddWindowAndControls(HWND window, LPARAM windows)
{
    AddWindow(window, windows);
    EnumChildWindows(window, &AddWindow, windows);
    return TRUE;
}

// Every window of this thread and its controls.
std::vector<HWND> ThreadWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), &AddWindowAndControls, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The visual style off for every window of this thread while it lives, also
// for windows made meanwhile, as Windows turns it off with high contrast;
// within another one, where it is off already, it changes nothing. Wine
// turns it off for a process only for good (EnableTheming), so it goes
// window by window here (SetWindowTheme, which tells each window).
class ClassicStyle {
public:
    ClassicStyle()
    {
        if (depth_++ > 0)
            return;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROCRET, &Made, nullptr, GetCurrentThreadId());
        EXPECT_NE(hook_, nullptr) << "no WH_CALLWNDPROCRET hook, error " << GetLastError();
        for (const HWND window : ThreadWindows())
            SetWindowTheme(window, L" ", L" ");
    }
    ~ClassicStyle()
    {
        if (--depth_ > 0)
            return;
        if (hook_)
            UnhookWindowsHookEx(hook_);
        for (const HWND window : ThreadWindows())
            SetWindowTheme(window, nullptr, nullptr);
    }
    ClassicStyle(const ClassicStyle&) = delete;
    ClassicStyle& operator=(const ClassicStyle&) = delete;

private:
    static LRESULT CALLBACK Made(int code, WPARAM wParam, LPARAM lParam)
    {
        // A class list that names no class of the visual style: none.
        const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && message->message == WM_CREATE && message->lResult != -1)
            SetWindowTheme(message->hwnd, L" ", L" ");
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline int depth_ = 0;
    HHOOK hook_ = nullptr;
};

// A scheme in force for this process while it lives, the one before
// restored when it goes, also when the test fails. The order is Windows':
// high contrast, the colours (WM_SYSCOLORCHANGE), the visual style
// (WM_THEMECHANGED).
class SchemeInForce {
public:
    explicit SchemeInForce(const Scheme& scheme)
    {
        if (scheme.highContrast) {
            previousQuery_ = SchemeColours::SetHighContrastQuery(&HighContrastOn);
            queryChanged_ = true;
        }
        std::vector<int> indices;
        std::vector<COLORREF> colours;
        for (const auto& [index, colour] : scheme.colours) {
            indices.push_back(index);
            colours.push_back(colour);
            saved_.push_back(GetSysColor(index));
        }
        if (!indices.empty()) {
            EXPECT_TRUE(SetSysColors(static_cast<int>(indices.size()), indices.data(), colours.data()))
                << scheme.name << ": SetSysColors, error " << GetLastError();
            indices_ = std::move(indices);
        }
        if (!scheme.visualStyle)
            classic_.emplace();
    }
    ~SchemeInForce()
    {
        // Undone in the order Windows turns high contrast off.
        if (queryChanged_)
            SchemeColours::SetHighContrastQuery(previousQuery_);
        if (!indices_.empty()) {
            EXPECT_TRUE(SetSysColors(static_cast<int>(indices_.size()), indices_.data(), saved_.data()))
                << "the colours back, error " << GetLastError();
        }
        classic_.reset();
    }
    SchemeInForce(const SchemeInForce&) = delete;
    SchemeInForce& operator=(const SchemeInForce&) = delete;

private:
    std::vector<int> indices_;
    std::vector<COLORREF> saved_;
    std::optional<ClassicStyle> classic_;
    SchemeColours::HighContrastQuery previousQuery_ = nullptr;
    bool queryChanged_ = false;
};

// What an area of a window shows: its most frequent colour (the background)
// and the pixel that stands out most from it (the ink), with their
// contrast.
struct Painted {
    Rgb background, ink;
    double ratio = 1;
};
void PrintTo(const Painted& p, std::ostream* os)
{
    *os << Describe(p.ink) << " on " << Describe(p.background) << ", " << p.ratio << ":1";
}
std::string Describe(const Painted& p)
{
    std::ostringstream text;
    PrintTo(p, &text);
    return text.str();
}

// The pixels of area (client coordinates of window) as painted, read back
// from the window's device context.
Painted Read(HWND window, RECT area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC source = GetDC(window);
    HDC copy = CreateCompatibleDC(source);
    HBITMAP bitmap = width > 0 && height > 0 ? CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    std::vector<Rgb> pixels;
    if (bitmap && bits) {
        const HGDIOBJ old = SelectObject(copy, bitmap);
        if (BitBlt(copy, 0, 0, width, height, source, area.left, area.top, SRCCOPY)) {
            GdiFlush();
            const auto* pixel = static_cast<const std::uint32_t*>(bits);
            for (int i = 0; i < width * height; ++i)
                pixels.push_back({static_cast<int>(pixel[i] >> 16 & 0xFF), static_cast<int>(pixel[i] >> 8 & 0xFF),
                                  static_cast<int>(pixel[i] & 0xFF)});
        }
        SelectObject(copy, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(window, source);

    Painted painted;
    if (pixels.empty()) {
        ADD_FAILURE() << "nothing read back from the window \"" << Text(window) << "\"";
        return painted;
    }
    std::map<std::tuple<int, int, int>, int> counts;
    int most = 0;
    for (const Rgb& p : pixels) {
        if (const int count = ++counts[{p.red, p.green, p.blue}]; count > most) {
            most = count;
            painted.background = p;
        }
    }
    painted.ink = painted.background;
    for (const Rgb& p : pixels) {
        if (const double ratio = Contrast::Ratio(p, painted.background); ratio > painted.ratio) {
            painted.ratio = ratio;
            painted.ink = p;
        }
    }
    return painted;
}

RECT ClientOf(HWND control)
{
    RECT r{};
    GetClientRect(control, &r);
    return r;
}

// The product's name: its label, as large as its text.
Painted NameShown(const about::Taboutform1& about)
{
    const HWND name = about.Control(AboutIds::Label5);
    return Read(name, ClientOf(name));
}

// The close glyph: a strip at the button's left as wide as the glyph,
// inside the button's frame and its focus rectangle (the dotted line 3
// pixels in at 96 dpi, as dark or light as the ink); the cross lies in it,
// the caption further right.
Painted GlyphShown(const about::Taboutform1& about)
{
    const HWND button = about.Control(AboutIds::BitBtn1);
    BUTTON_IMAGELIST glyph{};
    int width = 0, height = 0;
    if (!SendMessageA(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&glyph)) || !glyph.himl ||
        !ImageList_GetIconSize(glyph.himl, &width, &height)) {
        ADD_FAILURE() << "the close button has no glyph";
        return {};
    }
    const RECT client = ClientOf(button);
    const int inset = MulDiv(4, about.Dpi(), 96);
    return Read(button, {inset, inset, inset + width, client.bottom - inset});
}

// The listing's text box inside its border.
Painted ListingShown(const scores::Tpredictions& listing)
{
    const HWND memo = listing.Control(ListingIds::Memo1);
    return Read(memo, ClientOf(memo));
}

Rgb SchemeColour(int index) { return SchemeColours::ToRgb(GetSysColor(index)); }

struct SchemeCase {
    const Scheme* scheme;
    bool nameDesigned;   // the name black, else the scheme's text colour
    bool glyphDesigned;  // the cross dark red, else the scheme's text colour
};
void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.scheme->name; }

class UnderScheme : public ProgramTest, public testing::WithParamInterface<SchemeCase> {};

TEST_P(UnderScheme, NameAndGlyphReadAndTheListingKeepsTheSchemesColours)
{
    const SchemeCase& c = GetParam();
    files_.WriteLog("Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n");
    const SchemeInForce scheme(*c.scheme);
    ASSERT_TRUE(Settle());

    about::Taboutform1* about = OpenAbout();
    ASSERT_NE(about, nullptr);
    UpdateWindow(about->Handle());
    const Painted name = NameShown(*about), glyph = GlyphShown(*about);
    scores::Tpredictions* listing = OpenListing();
    ASSERT_NE(listing, nullptr);
    UpdateWindow(listing->Handle());
    const Painted text = ListingShown(*listing);
    std::printf("%s: name %s, glyph %s, listing %s\n", c.scheme->name, Describe(name).c_str(),
                Describe(glyph).c_str(), Describe(text).c_str());

    EXPECT_EQ(name.background, SchemeColour(COLOR_BTNFACE));
    EXPECT_EQ(name.ink, c.nameDesigned ? Contrast::NameColour : SchemeColour(COLOR_WINDOWTEXT)) << Describe(name);
    EXPECT_GE(name.ratio, Contrast::TextMinimum) << Describe(name);
    EXPECT_EQ(glyph.ink, c.glyphDesigned ? Contrast::GlyphColour : SchemeColour(COLOR_BTNTEXT)) << Describe(glyph);
    EXPECT_GE(glyph.ratio, Contrast::GlyphMinimum) << Describe(glyph);
    // The listing is disabled: the scheme's disabled text on its face, as
    // the user chose them, however they read.
    EXPECT_EQ(text.background, SchemeColour(COLOR_BTNFACE)) << Describe(text);
    EXPECT_EQ(text.ink, SchemeColour(COLOR_GRAYTEXT)) << Describe(text);
}

INSTANTIATE_TEST_SUITE_P(Windows, UnderScheme,
                         testing::Values(SchemeCase{&SessionScheme, true, true},
                                         SchemeCase{&HighContrastBlack, false, false},
                                         SchemeCase{&DarkFaces, false, false}, SchemeCase{&GreyFaces, true, false},
                                         SchemeCase{&HighContrastWhite, false, false}),
                         [](const testing::TestParamInfo<SchemeCase>& info) {
                             return std::string(info.param.scheme->name);
                         });

using SchemeChange = ProgramTest;

TEST_F(SchemeChange, RepaintsAnOpenAboutWindowInTheNewColours)
{
    about::Taboutform1* about = OpenAbout();
    ASSERT_NE(about, nullptr);
    // Waits, without painting anything itself, until the name and the cross
    // show in those inks.
    const auto shows = [about](Rgb nameInk, Rgb glyphInk, const std::string& what) {
        Painted name, glyph;
        const bool shown = WaitUntil(
            [&] {
                name = NameShown(*about);
                glyph = GlyphShown(*about);
                return name.ink == nameInk && glyph.ink == glyphInk;
            },
            what);
        EXPECT_TRUE(shown) << "name " << Describe(name) << ", glyph " << Describe(glyph);
    };
    constexpr Rgb White{255, 255, 255}, Blue{0, 0, 160};
    shows(Contrast::NameColour, Contrast::GlyphColour, "the name black, the cross dark red");
    {
        // High contrast on: new colours, and the visual style goes.
        const SchemeInForce black(HighContrastBlack);
        shows(White, White, "the name and the cross white, high contrast on");
        {
            // Another high-contrast scheme: new colours alone.
            const SchemeInForce white(HighContrastWhite);
            shows(Blue, Blue, "the name and the cross blue, in the other high-contrast scheme");
        }
        shows(White, White, "the name and the cross white again");
    }
    shows(Contrast::NameColour, Contrast::GlyphColour, "the name black, the cross dark red again");
}

}  // namespace
