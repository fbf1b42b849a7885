#pragma once
// What the three windows share: outer sizes that include the window manager's
// frame, placement on first showing, the window font that the desktop cannot
// replace, labels as large as their texts, a client area whose controls never
// move (scroll bars appear instead), and the colours worked out from the
// user's colour scheme, which follow it when it changes.
// Not done here: the design's colours and the rule of when they read
// (forms/Contrast.h), each window's own choice of what it colours.

#include "Contrast.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QSize>

#include <functional>
#include <initializer_list>
#include <optional>

class QLabel;
class QScrollArea;
class QWidget;

namespace Forms {

// The window font, "MS Sans Serif" at 8 points on a 96 dpi screen: 11 pixels.
inline constexpr char WindowFontFamily[] = "Liberation Sans";
inline constexpr int WindowFontPixels = 11;

// The window font with every one of its properties set, so that nothing of
// the application's font, nor of a font a platform theme gives one kind of
// control, shows through it. Its size is in device-independent pixels: a
// screen's scale factor still enlarges it.
QFont WindowFont();

// Gives the window and every control and menu of it, now or later, the
// window font for good: a font that the desktop's theme sets for the
// application at any time (as qt6ct does once the event loop runs) or for a
// kind of control changes none of them, so no label or check box outgrows
// the room it was given for its text.
void HoldWindowFont(QWidget* window);

// The windows that the main window opens: owned by it, so that the window
// manager keeps them with it (no task-bar entries of their own; they go and
// come back when it is minimised), and still with the minimise and maximise
// buttons of a full window. Qt tells the window manager about the owner only
// for dialog windows.
inline constexpr Qt::WindowFlags OwnedWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// Gives each label the size of its text in its font, for good.
void FitLabels(std::initializer_list<QLabel*> labels);

// The client area scrolls instead of squeezing: the widget it holds is at
// least as large as the extent of its controls.
void FitClientArea(QScrollArea* client);

// The designed colour where it reads against the background it is drawn on
// (Contrast::Readable), else the scheme's text colour.
QColor ReadableColour(Contrast::Rgb designed, const QColor& background, const QColor& schemeText, double minimum);

// Makes the text of a disabled text box read against the box's background
// (Contrast::TextMinimum) and keeps it looking disabled: the scheme's
// disabled text colour where it reads, else the first of the colours on the
// way from it to the scheme's enabled text colour that does (that one at
// worst), a darker grey on a light scheme. With enabledBackground the
// disabled box keeps the background of an enabled one. Only those colours
// become the box's own (and its viewport's); every other colour stays the
// scheme's.
void ReadableWhenDisabled(QWidget* box, bool enabledBackground = false);

// Calls recolour now, and again whenever the colour scheme changes while the
// window is open, so that the colours worked out from the scheme for the
// controls given follow it without a restart; Qt redraws the window with
// them. The scheme changes with a new application palette, as a platform
// theme sets when the user picks another scheme, and some themes (qt6ct 0.7)
// then set it on every widget too, the coloured controls among them.
void FollowColourScheme(QWidget* window, std::initializer_list<QWidget*> coloured, std::function<void()> recolour);

// The dynamic property of a form's top-level widget that holds its designed
// place on the screen, a QPoint, when it has one.
inline constexpr char DesignedPlaceProperty[] = "designedPlace";

// Sizes and places one top-level window, as its form designs it: the outer
// size is the window's size when this is made, right after setupUi (which
// gives the window its form's size), and the place is the form's
// DesignedPlaceProperty; a form without one is centred on the screen
// (Centring.h, the rule both front-ends share). The
// outer size is the frame size: on first showing, once the window manager has
// framed the window, the client area is shrunk by the frame it actually drew
// (with no window manager there is no frame and the client keeps the whole
// size). The place is that of the frame's top-left corner. The left and top
// of the form's geometry are not used (setupUi does not apply them either).
class FramedWindow final : public QObject {
public:
    using Settled = std::function<void(QSize clientSize)>;

    explicit FramedWindow(QWidget* window, Settled settled = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPoint Destination() const;
    void Fit();

    QWidget* window_;
    QSize outerSize_;
    std::optional<QPoint> place_;
    Settled settled_;
    bool shown_ = false;
    bool fitted_ = false;
};

}  // namespace Forms
