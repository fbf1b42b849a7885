#include "Forms.h"

#include "Centring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <utility>

namespace Forms {

QFont WindowFont()
{
    // Left to itself Qt may settle on a fixed-pitch face where the family is
    // missing; the windows are laid out for a sans-serif one.
    QFont font(QString::fromLatin1(WindowFontFamily));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(WindowFontPixels);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

namespace {

// Gives the window font to each widget that its window gains later (the
// menu bar's menu of the items that no longer fit, the context menu of a
// text field), when Qt polishes it, before it first shows.
class LaterWidgetsFont final : public QObject {
public:
    explicit LaterWidgetsFont(QWidget* window) : QObject(window), window_(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (!widget->testAttribute(Qt::WA_SetFont) && Within(widget))
                widget->setFont(WindowFont());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Also through the menus, which are windows of their own.
    bool Within(const QWidget* widget) const
    {
        for (const QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
            if (above == window_)
                return true;
        }
        return false;
    }

    QWidget* window_;
};

}  // namespace

void HoldWindowFont(QWidget* window)
{
    // Each widget is given the font itself: Qt hands a window's font on to a
    // control only where it changes the control's font, so a window font
    // equal to the application's at the time would reach no control, and a
    // font set later for a kind of control would replace it there. Menus
    // are windows of their own, which never take their window's font.
    const QFont font = WindowFont();
    window->setFont(font);
    for (QWidget* widget : window->findChildren<QWidget*>())
        widget->setFont(font);
    new LaterWidgetsFont(window);
}

void FitLabels(std::initializer_list<QLabel*> labels)
{
    for (QLabel* label : labels) {
        label->setWordWrap(false);
        label->setContentsMargins(0, 0, 0, 0);
        label->setFixedSize(label->sizeHint());
    }
}

void FitClientArea(QScrollArea* client)
{
    QWidget* canvas = client->widget();
    QRect extent(0, 0, 1, 1);
    for (QWidget* control : canvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        extent = extent.united(control->geometry());
    canvas->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

namespace {

Contrast::Rgb ToRgb(const QColor& colour) { return {colour.red(), colour.green(), colour.blue()}; }

QColor Between(const QColor& from, const QColor& to, double share)
{
    const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

// The disabled text colour that reads against the disabled background, in
// the scheme given.
QColor ReadableDisabledText(const QPalette& scheme)
{
    // Steps fine enough that the colour found reads only just, about as
    // Windows' own grey text on its face colour does.
    constexpr int Steps = 32;
    const QColor faint = scheme.color(QPalette::Disabled, QPalette::Text);
    const QColor enabled = scheme.color(QPalette::Active, QPalette::Text);
    const Contrast::Rgb background = ToRgb(scheme.color(QPalette::Disabled, QPalette::Base));
    for (int step = 0; step < Steps; ++step) {
        const QColor text = Between(faint, enabled, static_cast<double>(step) / Steps);
        if (Contrast::Ratio(ToRgb(text), background) >= Contrast::TextMinimum)
            return text;
    }
    return enabled;
}

// Calls its window's recolour on each palette change of the window or of
// the controls it colours (and the widgets inside them, as a text box's
// viewport). The window's own palette is never set, so it hears of every
// new scheme; a control hears of a scheme set on it alone, as a platform
// theme may do after the window has been recoloured, which would otherwise
// replace the colours worked out for it.
class SchemeFollower final : public QObject {
public:
    SchemeFollower(QWidget* window, std::initializer_list<QWidget*> coloured, std::function<void()> recolour)
        : QObject(window), recolour_(std::move(recolour))
    {
        window->installEventFilter(this);
        for (QWidget* control : coloured) {
            control->installEventFilter(this);
            for (QWidget* inside : control->findChildren<QWidget*>())
                inside->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The recolouring sets palettes itself, and hears of those too.
        if (event->type() == QEvent::PaletteChange && !recolouring_) {
            recolouring_ = true;
            recolour_();
            recolouring_ = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> recolour_;
    bool recolouring_ = false;
};

}  // namespace

QColor ReadableColour(Contrast::Rgb designed, const QColor& background, const QColor& schemeText, double minimum)
{
    const Contrast::Rgb colour = Contrast::Readable(designed, ToRgb(background), ToRgb(schemeText), minimum);
    return QColor(colour.red, colour.green, colour.blue);
}

void ReadableWhenDisabled(QWidget* box, bool enabledBackground)
{
    // The scheme as the box would have it without colours of its own; the
    // palette set here holds only the colours it changes, so that the others
    // go on following the scheme. A text box with a viewport draws its
    // background there, and is given the same.
    QPalette scheme = QApplication::palette(box);
    QPalette own;
    if (enabledBackground) {
        const QColor background = scheme.color(QPalette::Active, QPalette::Base);
        scheme.setColor(QPalette::Disabled, QPalette::Base, background);
        own.setColor(QPalette::Disabled, QPalette::Base, background);
    }
    own.setColor(QPalette::Disabled, QPalette::Text, ReadableDisabledText(scheme));
    box->setPalette(own);
    if (auto* scrolling = qobject_cast<QAbstractScrollArea*>(box))
        scrolling->viewport()->setPalette(own);
}

void FollowColourScheme(QWidget* window, std::initializer_list<QWidget*> coloured, std::function<void()> recolour)
{
    recolour();
    new SchemeFollower(window, coloured, std::move(recolour));
}

FramedWindow::FramedWindow(QWidget* window, Settled settled)
    : QObject(window), window_(window), outerSize_(window->size()), settled_(std::move(settled))
{
    const QVariant place = window_->property(DesignedPlaceProperty);
    if (place.isValid())
        place_ = place.toPoint();
    // Placed before the window exists, Qt asks the window manager to put the
    // frame, not the client area, at this point.
    window_->move(Destination());
    window_->installEventFilter(this);
}

QPoint FramedWindow::Destination() const
{
    if (place_)
        return *place_;
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen->geometry().size();
    const Centring::TopLeft place = Centring::Place({screenSize.width(), screenSize.height()},
                                                    {outerSize_.width(), outerSize_.height()});
    return {place.left, place.top};
}

bool FramedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Show && !shown_) {
        shown_ = true;
        // The window handle exists by now; its first exposure tells the frame.
        if (QWindow* handle = window_->windowHandle())
            handle->installEventFilter(this);
    } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose && !fitted_
               && window_->windowHandle()->isExposed()) {
        Fit();
    }
    return QObject::eventFilter(watched, event);
}

void FramedWindow::Fit()
{
    fitted_ = true;
    window_->windowHandle()->removeEventFilter(this);
    const QMargins frame = window_->windowHandle()->frameMargins();
    if (!frame.isNull())
        window_->resize(outerSize_.shrunkBy(frame));
    // A window manager that placed the frame elsewhere is overruled now that
    // the frame is known.
    if (window_->pos() != Destination())
        window_->move(Destination());
    if (settled_)
        settled_(window_->size());
}

}  // namespace Forms
