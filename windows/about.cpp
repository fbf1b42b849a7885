#include "about.h"

#include "Application.h"
#include "FormTables.h"
#include "LabelSize.h"
#include "SchemeColours.h"
#include "WindowFont.h"

#include <algorithm>
#include <string>

namespace about {

Taboutform1* aboutform1 = nullptr;

namespace {

namespace Ids = FormTable::Taboutform1Ids;

// The labels, top to bottom.
constexpr FormTable::ControlId Labels[] = {Ids::Label5, Ids::Label6, Ids::Label1, Ids::Label2, Ids::Label3, Ids::Label4};

// Draws the close glyph, a cross, into an image list with one image for each
// state of the button (normal, hot, pressed, disabled, default, stylus hot):
// the cross in ink, and in disabledInk for the disabled button.
HIMAGELIST MakeCloseGlyph(int width, int height, COLORREF ink, COLORREF disabledInk)
{
    const int size = std::min(width, height);
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 6, 0);
    if (!list)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    constexpr COLORREF Transparent = RGB(255, 0, 255);
    for (const COLORREF stateInk : {ink, ink, ink, disabledInk, ink, ink}) {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HBRUSH background = CreateSolidBrush(Transparent);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, background);
        DeleteObject(background);
        HPEN pen = CreatePen(PS_SOLID, std::max(2, size / 6), stateInk);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        const int inset = size / 4;
        MoveToEx(dc, inset, inset, nullptr);
        LineTo(dc, size - inset, size - inset);
        MoveToEx(dc, size - inset - 1, inset, nullptr);
        LineTo(dc, inset - 1, size - inset);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        SelectObject(dc, oldBitmap);
        ImageList_AddMasked(list, bitmap, Transparent);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return list;
}

}  // namespace

Taboutform1::Taboutform1() : Form(FormTable::Taboutform1, Forms::Closing::Hides)
{
    Build(Application::Instance().FormOwner());

    HWND version = Control(Ids::Label6);
    const int length = GetWindowTextLengthA(version);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(version, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    text += " " VAROLUNE_VERSION;
    SetWindowTextA(version, text.c_str());

    GiveNameFont();
    for (const FormTable::ControlId label : Labels)
        LabelSize::Fit(Control(label));
    CentreLabels();
    GiveCloseGlyph();

    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    FocusControl(Control(Ids::BitBtn1));
    UpdateWindow(Handle());
}

Taboutform1::~Taboutform1()
{
    if (aboutform1 == this)
        aboutform1 = nullptr;
    if (nameFont_)
        DeleteObject(nameFont_);
    if (glyph_)
        ImageList_Destroy(glyph_);
}

void Taboutform1::GiveNameFont()
{
    // The product's name has a font of its own (the same face and size).
    HFONT old = nameFont_;
    nameFont_ = WindowFont::Create(Dpi());
    SendMessageA(Control(Ids::Label5), WM_SETFONT, reinterpret_cast<WPARAM>(nameFont_), FALSE);
    if (old)
        DeleteObject(old);
}

void Taboutform1::DpiChanged()
{
    // The window's font and the other labels' sizes are the new dpi's.
    GiveNameFont();
    LabelSize::Fit(Control(Ids::Label5));
    CentreLabels();
    GiveCloseGlyph();
}

void Taboutform1::CentreLabels()
{
    // The texts differ in width from the ones the window was drawn for; each
    // stays on its row and is centred on the middle of the client area. A
    // label that, at its designed left, reached past the client area has
    // brought scroll bars for now, which go again once it is centred: the
    // middle is that of the area without them.
    const int clientWidth = ClientWidth();
    for (const FormTable::ControlId id : Labels) {
        HWND label = Control(id);
        RECT r{};
        GetWindowRect(label, &r);
        MoveControlLeft(label, std::max(0, (clientWidth - static_cast<int>(r.right - r.left)) / 2));
    }
}

void Taboutform1::GiveCloseGlyph()
{
    // The glyph's size is the form's, at 96 dpi, scaled. The cross is dark
    // red where that reads on the scheme's face colour, the disabled one the
    // scheme's grey. Made again at each new dpi and with each new scheme; the
    // old glyph goes once the button has the new one.
    const auto& designed = Designed(Ids::BitBtn1).glyph;
    HIMAGELIST glyph = MakeCloseGlyph(WindowFont::Scale(designed.width, Dpi()), WindowFont::Scale(designed.height, Dpi()),
                                      SchemeColours::Ink(Contrast::GlyphColour, Contrast::GlyphMinimum, COLOR_BTNTEXT),
                                      GetSysColor(COLOR_GRAYTEXT));
    if (!glyph)
        return;
    BUTTON_IMAGELIST images{};
    images.himl = glyph;
    images.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    SendMessageA(Control(Ids::BitBtn1), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    if (glyph_)
        ImageList_Destroy(glyph_);
    glyph_ = glyph;
}

void Taboutform1::SchemeChanged() { GiveCloseGlyph(); }

void Taboutform1::BitBtn1Click() { SendMessageA(Handle(), WM_CLOSE, 0, 0); }

bool Taboutform1::ControlColour(HWND control, HDC dc, LRESULT& result)
{
    // The product's name is black where black reads on the scheme's face
    // colour, else in the scheme's text colour, as the other labels are.
    if (control != Control(Ids::Label5))
        return false;
    SetTextColor(dc, SchemeColours::Ink(Contrast::NameColour, Contrast::TextMinimum, COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

LRESULT Taboutform1::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (FormTable::ControlId{LOWORD(wParam)} == Ids::BitBtn1 && HIWORD(wParam) == BN_CLICKED)
            Application::Instance().HandleEvent([this] { BitBtn1Click(); });
        // Escape (IDCANCEL) and Enter elsewhere (IDOK) do nothing.
        return 0;
    default:
        break;
    }
    return Form::Proc(window, message, wParam, lParam);
}

}  // namespace about
