#include "Painted.h"

#include "Contrast.h"

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace Painted {
namespace {

Contrast::Rgb ToRgb(const QColor& colour) { return {colour.red(), colour.green(), colour.blue()}; }

double Ratio(QRgb a, QRgb b) { return Contrast::Ratio(ToRgb(QColor(a)), ToRgb(QColor(b))); }

}  // namespace

QImage Grab(QWidget* control, QRect part)
{
    if (part.isNull())
        part = control->rect();
    QWidget* window = control->window();
    const QRect inWindow(control->mapTo(window, part.topLeft()), part.size());
    return window->grab(inWindow).toImage().convertToFormat(QImage::Format_RGB32);
}

QColor Background(const QImage& image)
{
    QHash<QRgb, int> counts;
    QRgb commonest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (++counts[pixel] > counts.value(commonest))
                commonest = pixel;
        }
    }
    return QColor(commonest);
}

Ink StrongestInk(const QImage& image, const QColor& background)
{
    Ink strongest{background, 1.0};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double ratio = Ratio(image.pixel(x, y), background.rgb());
            if (ratio > strongest.ratio)
                strongest = {QColor(image.pixel(x, y)), ratio};
        }
    }
    return strongest;
}

Glyph ButtonGlyph(QPushButton* button)
{
    const QImage withGlyph = Grab(button);
    const QIcon glyph = button->icon();
    QPixmap nothing(button->iconSize());
    nothing.fill(Qt::transparent);
    button->setIcon(QIcon(nothing));
    const QImage face = Grab(button);
    button->setIcon(glyph);

    Glyph found;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QRgb pixel = withGlyph.pixel(x, y), behind = face.pixel(x, y);
            if (pixel == behind)
                continue;
            found.extent |= QRect(x, y, 1, 1);
            const double ratio = Ratio(pixel, behind);
            if (ratio > found.ink.ratio)
                found.ink = {QColor(pixel), ratio};
        }
    }
    const qreal scale = button->devicePixelRatioF();
    found.extent = QRectF(found.extent.topLeft() / scale, found.extent.size() / scale).toAlignedRect();
    return found;
}

}  // namespace Painted
