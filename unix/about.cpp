#include "about.h"

#include "ui_about.h"

#include "Application.h"
#include "Forms.h"
#include "WindowRole.h"

#include <QPalette>
#include <QStyle>

namespace about {

QPointer<Taboutform1> aboutform1;

Taboutform1::Taboutform1(QWidget* owner) : QWidget(owner, Forms::OwnedWindowFlags), ui_(std::make_unique<Ui::Taboutform1>())
{
    WindowRole::PublishAsWindow(this);
    ui_->setupUi(this);
    ui_->Label6->setText(ui_->Label6->text() + u' ' + QString::fromLatin1(VAROLUNE_VERSION));

    // The product's name keeps black whatever the colour scheme.
    QPalette namePalette = ui_->Label5->palette();
    namePalette.setColor(QPalette::WindowText, Qt::black);
    ui_->Label5->setPalette(namePalette);

    ui_->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton, nullptr, ui_->BitBtn1));

    Forms::FitLabels({ui_->Label5, ui_->Label6, ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label4});
    CentreLabels(width());
    new Forms::FramedWindow(this, [this](QSize clientSize) { CentreLabels(clientSize.width()); });

    Application::Instance().Bind(ui_->BitBtn1, &QAbstractButton::clicked, this, &Taboutform1::BitBtn1Click);

    ui_->BitBtn1->setFocus();
    show();
}

Taboutform1::~Taboutform1() = default;

void Taboutform1::BitBtn1Click() { close(); }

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
