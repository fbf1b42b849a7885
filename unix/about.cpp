#include "about.h"

#include "ui_about.h"

#include "Application.h"
#include "Contrast.h"
#include "Forms.h"
#include "WindowRole.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>

#include <algorithm>

namespace about {
namespace {

// The close glyph, a cross in the ink given (on a disabled button in the
// disabled ink), drawn for whatever size and pixel ratio the button asks, so
// that it stays sharp on a scaled screen. Its proportions are those of the
// glyph on Windows.
class CloseGlyph final : public QIconEngine {
public:
    CloseGlyph(QColor ink, QColor disabledInk) : ink_(ink), disabledInk_(disabledInk) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const double size = std::min(rect.width(), rect.height());
        const double inset = size / 4;
        QPen pen(mode == QIcon::Disabled ? disabledInk_ : ink_, std::max(2.0, size / 6));
        pen.setCapStyle(Qt::FlatCap);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(pen);
        painter->translate(rect.x() + (rect.width() - size) / 2, rect.y() + (rect.height() - size) / 2);
        painter->drawLine(QPointF(inset, inset), QPointF(size - inset, size - inset));
        painter->drawLine(QPointF(size - inset, inset), QPointF(inset, size - inset));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new CloseGlyph(*this); }

private:
    QColor ink_;
    QColor disabledInk_;
};

}  // namespace

QPointer<Taboutform1> aboutform1;

Taboutform1::Taboutform1(QWidget* owner) : QWidget(owner, Forms::OwnedWindowFlags), ui_(std::make_unique<Ui::Taboutform1>())
{
    WindowRole::PublishAsWindow(this);
    ui_->setupUi(this);
    ui_->Label6->setText(ui_->Label6->text() + u' ' + QString::fromLatin1(VAROLUNE_VERSION));

    Forms::HoldWindowFont(this);
    Forms::FollowColourScheme(this, {ui_->Label5, ui_->BitBtn1}, [this] { ColourNameAndGlyph(); });

    Forms::FitLabels({ui_->Label5, ui_->Label6, ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label4});
    CentreLabels(width());
    new Forms::FramedWindow(this, [this](QSize clientSize) { CentreLabels(clientSize.width()); });

    Application::Instance().Bind(ui_->BitBtn1, &QAbstractButton::clicked, this, &Taboutform1::BitBtn1Click);

    ui_->BitBtn1->setFocus();
    show();
}

Taboutform1::~Taboutform1() = default;

void Taboutform1::BitBtn1Click() { close(); }

void Taboutform1::ColourNameAndGlyph()
{
    // The product's name in the design's black where it reads against the
    // window's face, and so in each state of the window.
    const QPalette scheme = QApplication::palette(ui_->Label5);
    QPalette name;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        name.setColor(group, QPalette::WindowText,
                      Forms::ReadableColour(Contrast::NameColour, scheme.color(group, QPalette::Window),
                                            scheme.color(group, QPalette::WindowText), Contrast::TextMinimum));
    }
    ui_->Label5->setPalette(name);

    // The close glyph in the design's dark red where it reads against the
    // button's face; disabled, in the scheme's grey, as the button's text.
    const QPalette button = QApplication::palette(ui_->BitBtn1);
    const QColor ink = Forms::ReadableColour(Contrast::GlyphColour, button.color(QPalette::Active, QPalette::Button),
                                             button.color(QPalette::Active, QPalette::ButtonText),
                                             Contrast::GlyphMinimum);
    ui_->BitBtn1->setIcon(QIcon(new CloseGlyph(ink, button.color(QPalette::Disabled, QPalette::ButtonText))));
}

void Taboutform1::CentreLabels(int clientWidth)
{
    // The texts differ in width from the ones the window was drawn for; each
    // stays on its row and is centred on the middle of the client area, which
    // is known for good once the window manager has framed the window.
    for (QLabel* label : {ui_->Label5, ui_->Label6, ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label4})
        label->move((clientWidth - label->width()) / 2, label->y());
    Forms::FitClientArea(ui_->client);
}

}  // namespace about
