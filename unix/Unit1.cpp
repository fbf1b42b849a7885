#include "Unit1.h"

#include "ui_Unit1.h"

#include "Application.h"
#include "Forms.h"
#include "Fortune.h"
#include "PredictionLog.h"
#include "Startup.h"
#include "about.h"
#include "scores.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProxyStyle>
#include <QString>
#include <QStyleFactory>

#include <cstdlib>

namespace Unit1 {

QPointer<Tmain> main;

namespace {

// "Save predictions" has to fit its 97 pixels with its box; the gap between
// box and text is narrowed to what the window was drawn with.
class CheckBoxStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    static constexpr int DesignedLabelSpacing = 2;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_CheckBoxLabelSpacing)
            return DesignedLabelSpacing;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

Tmain::Tmain(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<Ui::Tmain>())
{
    ui_->setupUi(this);
    Forms::HoldWindowFont(this);
    FitControls();
    // The answer field looks disabled, and its answer still reads.
    Forms::FollowColourScheme(this, {ui_->Edit2}, [this] { Forms::ReadableWhenDisabled(ui_->Edit2); });
    new Forms::FramedWindow(this);
    BindHandlers();
    ui_->Edit1->setFocus();
}

void Tmain::FitControls()
{
    Forms::FitLabels({ui_->Label1, ui_->Label2, ui_->Label3});
    auto* checkBoxStyle = new CheckBoxStyle(QStyleFactory::create(style()->name()));
    checkBoxStyle->setParent(ui_->savebox);
    ui_->savebox->setStyle(checkBoxStyle);
    Forms::FitClientArea(ui_->client);
}

void Tmain::BindHandlers()
{
    Application& application = Application::Instance();
    application.Bind(ui_->BitBtn1, &QAbstractButton::clicked, this, &Tmain::BitBtn1Click);
    application.Bind(ui_->Exit1, &QAction::triggered, this, &Tmain::Exit1Click);
    application.Bind(ui_->Scores1, &QAction::triggered, this, &Tmain::Scores1Click);
    application.Bind(ui_->About1, &QAction::triggered, this, &Tmain::About1Click);
}

Tmain::~Tmain() = default;

std::string Tmain::QuestionText() const { return ui_->Edit1->text().toUtf8().toStdString(); }

void Tmain::SetQuestionText(const std::string& text) { ui_->Edit1->setText(QString::fromUtf8(text)); }

std::string Tmain::NameText() const { return ui_->Edit3->text().toUtf8().toStdString(); }

std::string Tmain::AnswerText() const { return ui_->Edit2->text().toUtf8().toStdString(); }

void Tmain::SetAnswerText(const std::string& text)
{
    const QString answer = QString::fromUtf8(text);
    if (ui_->Edit2->text() != answer)
        ui_->Edit2->setText(answer);
}

bool Tmain::SaveFlag() const { return ui_->savebox->isChecked(); }

void Tmain::BitBtn1Click() { Fortune::AskQuestion(*this); }

void Tmain::Exit1Click() { close(); }

void Tmain::Scores1Click()
{
    // The window shows itself, still empty, and becomes the active window
    // before the log is read: an error box about the read returns to it.
    scores::predictions = new scores::Tpredictions(this);
    scores::predictions->ReadPredictions();
}

void Tmain::About1Click() { about::aboutform1 = new about::Taboutform1(this); }

void Tmain::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program, whatever other windows are
    // open; they are destroyed with it once the event loop has stopped.
    if (event->isAccepted())
        QCoreApplication::quit();
}

namespace {

// Screen readers announce the program by its application name, and Qt makes
// it the class in the windows' WM_CLASS, which the desktop entry's
// StartupWMClass matches; both are set before the first window exists. The
// captions stay as they are: no display name is set. The entry's id lets
// docks and Wayland compositors pair the windows with it and its icon.
void IntroduceToDesktop(const Application& application)
{
    QGuiApplication::setApplicationName(application.Title());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(VAROLUNE_DESKTOP_ENTRY_ID));
}

// A signal to quit closes the main window as File > Exit does, and the
// program ends with exit code 0.
void CloseMainWindow()
{
    if (main)
        main->close();
    else
        QCoreApplication::quit();
}

}  // namespace

int Run(int& argc, char** argv)
{
    PredictionLog::LoadDateSettings();

    const char* program = Startup::ProgramName(argv);
    if (Startup::NoDisplayAtAll()) {
        Startup::SayNoDisplay(program);
        return EXIT_FAILURE;
    }
    Startup::HeldMessages heldMessages(program);
    Application application(argc, argv);
    heldMessages.Release();
    Startup::NoteMissingWaylandPlugin(program);

    application.SetTitle(QString::fromUtf8(AppTitle.data(), static_cast<qsizetype>(AppTitle.size())));
    IntroduceToDesktop(application);
    const Startup::QuitOnSignals quitOnSignals(&CloseMainWindow);
    Tmain window;
    main = &window;
    application.SetMainWindow(&window);
    window.show();
    return application.exec();
}

}  // namespace Unit1
