#include "Forms.h"

#include "Centring.h"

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


namespace Forms {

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
