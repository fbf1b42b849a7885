#pragma once
// The About window: the product, its version and its maker.
//
// For tests: Control(FormTable::Taboutform1Ids::BitBtn1) is the close button,
// ...Label1 to Label6 the labels. Closing the window hides it; the application
// destroys it when the program ends.

#include "Forms.h"

#include <commctrl.h>

namespace about {

class Taboutform1 final : public Forms::Form {
public:
    // Shows itself at once, with the focus on its close button.
    Taboutform1();
    ~Taboutform1() override;

    void BitBtn1Click();

private:
    LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool ControlColour(HWND control, HDC dc, LRESULT& result) override;
    void SchemeChanged() override;
    void DpiChanged() override;
    void GiveNameFont();
    void CentreLabels();
    void GiveCloseGlyph();

    HFONT nameFont_ = nullptr;  // Label5's own font
    HIMAGELIST glyph_ = nullptr;
};

// The latest About window.
extern Taboutform1* aboutform1;

}  // namespace about
