#pragma once
// What a window actually shows of one of its controls, read back from its
// pixels: the colour behind a text, the ink most unlike it and the contrast
// ratio between them (Contrast.h), and of a button its glyph alone.
// Not done here: which colours a test expects, and of which control.

#include <QColor>
#include <QImage>
#include <QRect>

class QPushButton;
class QWidget;

namespace Painted {

// The window's own drawing over the control's rectangle, or over part of
// it (in the control's coordinates), at the screen's pixel ratio.
QImage Grab(QWidget* control, QRect part = {});

// The colour most of the pixels have: the background of a text.
QColor Background(const QImage& image);

struct Ink {
    QColor colour;       // the pixel most unlike its background
    double ratio = 1.0;  // the contrast ratio between the two
};

// The strongest ink of a text drawn on one background.
Ink StrongestInk(const QImage& image, const QColor& background);

struct Glyph {
    Ink ink;       // against the button's face right behind it
    QRect extent;  // the pixels it covers, in device-independent pixels
};

// The button's glyph, told from its face by drawing the button once with a
// glyph of no colour at all, the button's text where it was.
Glyph ButtonGlyph(QPushButton* button);

}  // namespace Painted
