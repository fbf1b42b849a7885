// The floor the program's windows are measured against: the least a Qt 6
// program does to show one main window with a menu bar and the same controls
// in the same places and font, and, for View > Predictions, a window whose
// one box (a QPlainTextEdit set up as the listing's) gets the whole log,
// read in one piece, through a single setPlainText.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace {

QString LogPath()
{
    QString directory = qEnvironmentVariable("XDG_DATA_HOME");
    if (directory.isEmpty())
        directory = qEnvironmentVariable("HOME") + QStringLiteral("/.local/share");
    return directory + QStringLiteral("/varlun.txt");
}

void OpenListing(QWidget* owner)
{
    auto* listing = new QWidget(owner, Qt::Dialog);
    listing->setWindowTitle(QStringLiteral("Predictions"));
    listing->resize(435, 300);
    auto* box = new QPlainTextEdit(listing);
    box->setGeometry(0, 0, 425, 273);
    box->setEnabled(false);
    box->setReadOnly(true);
    box->setUndoRedoEnabled(false);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QFile log(LogPath());
    if (log.open(QIODevice::ReadOnly))
        box->setPlainText(QString::fromUtf8(log.readAll()));
    listing->show();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    application.setFont(font);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(435, 205);
    QMenuBar* bar = window.menuBar();
    QAction* exit = bar->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    QAction* listing = bar->addMenu(QStringLiteral("&View"))->addAction(QStringLiteral("&Predictions"));
    bar->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    listing->setObjectName(QStringLiteral("Scores1"));
    QObject::connect(exit, &QAction::triggered, &window, &QWidget::close);
    QObject::connect(listing, &QAction::triggered, &window, [&window] { OpenListing(&window); });

    auto* client = new QWidget;
    (new QLabel(QStringLiteral("Your question"), client))->move(0, 16);
    (new QLineEdit(client))->setGeometry(0, 32, 425, 21);
    (new QLabel(QStringLiteral("Forecasted answer"), client))->move(0, 72);
    auto* answer = new QLineEdit(client);
    answer->setGeometry(0, 88, 201, 21);
    answer->setEnabled(false);
    answer->setReadOnly(true);
    (new QLabel(QStringLiteral("Your name"), client))->move(216, 72);
    (new QLineEdit(client))->setGeometry(216, 88, 209, 21);
    (new QPushButton(QStringLiteral("&Ask"), client))->setGeometry(0, 128, 75, 25);
    auto* save = new QCheckBox(QStringLiteral("Save predictions"), client);
    save->setGeometry(320, 136, 97, 17);
    save->setChecked(true);
    window.setCentralWidget(client);

    window.show();
    return application.exec();
}
