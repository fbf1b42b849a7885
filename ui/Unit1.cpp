#include "Unit1.h"

#include "ui_Unit1.h"

#include "Forms.h"
#include "Fortune.h"
#include "IoError.h"
#include "PredictionLog.h"
#include "about.h"
#include "scores.h"
#include "varolune.xpm"

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QProxyStyle>
#include <QSocketNotifier>
#include <QSpacerItem>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace Unit1 {

QPointer<Tmain> main;

// ---------------------------------------------------------------------------
// The application object

namespace {

// The 32 x 32 picture, and the same enlarged by whole multiples for scaled
// screens and large task bars: each pixel becomes a square block, so the
// edges stay sharp where a smooth scaling of the small picture would blur.
QIcon ProgramIcon()
{
    const QPixmap picture(varolune_xpm);
    QIcon icon(picture);
    for (const int factor : {2, 4})
        icon.addPixmap(picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return icon;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Left to itself Qt may settle on a fixed-pitch face where no desktop
    // settings exist; the windows are laid out for this one.
    QFont font(QString::fromLatin1(Forms::WindowFontFamily));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(Forms::WindowFontPixels);
    setFont(font);
    setWindowIcon(ProgramIcon());
}

Application& Application::Instance()
{
    auto* application = qobject_cast<Application*>(QCoreApplication::instance());
    Q_ASSERT_X(application, "Unit1::Application", "the windows need the program's application object");
    return *application;
}

void Application::HandleEvent(const std::function<void()>& handler) noexcept
{
    // The box is shown after the catch block has ended, so that no exception
    // object is alive while its event loop runs.
    bool failed = false;
    QString message;
    try {
        handler();
    } catch (const IoError& error) {
        failed = true;
        message = QString::fromUtf8(error.Message());
    } catch (const std::exception& error) {
        failed = true;
        message = QString::fromUtf8(error.what());
    } catch (...) {
        failed = true;
        message = QStringLiteral("Unknown error");
    }
    if (failed)
        ShowException(message);
}

namespace {

// A short message would give a box too narrow for its caption, which the
// window manager would then cut short; the box is made wide enough for the
// caption in a bold title font next to the title bar's buttons.
void WidenForCaption(QMessageBox& box)
{
    // Room for the title bar's icon and its close button beside the caption,
    // with the margins window managers keep around them.
    constexpr int TitleBarButtonsWidth = 140;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont captionFont = box.font();
    captionFont.setBold(true);
    const int width = QFontMetrics(captionFont).horizontalAdvance(box.windowTitle()) + TitleBarButtonsWidth;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

void Application::ShowException(const QString& message)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();

    const QPointer<QWidget> active = QApplication::activeWindow();
    QList<QPointer<QWidget>> disabled;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->isEnabled())
            disabled.append(window);
    }
    for (const QPointer<QWidget>& window : std::as_const(disabled))
        window->setEnabled(false);

    {
        // No parent: the box belongs to the program rather than to one of
        // its windows, all of which are disabled while it is open.
        QMessageBox box(QMessageBox::Critical, title_, message + u'.', QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        WidenForCaption(box);
        box.exec();
    }

    for (const QPointer<QWidget>& window : std::as_const(disabled)) {
        if (window)
            window->setEnabled(true);
    }
    if (active && active->isVisible())
        active->activateWindow();
}

bool Application::event(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        HandleEvent(&PredictionLog::ReloadDateFormats);
    return QApplication::event(event);
}

// ---------------------------------------------------------------------------
// The main window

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
    Forms::FitLabels({ui_->Label1, ui_->Label2, ui_->Label3});
    auto* checkBoxStyle = new CheckBoxStyle(QStyleFactory::create(style()->name()));
    checkBoxStyle->setParent(ui_->savebox);
    ui_->savebox->setStyle(checkBoxStyle);
    Forms::FitClientArea(ui_->client);
    new Forms::FramedWindow(this);

    Application& application = Application::Instance();
    application.Bind(ui_->BitBtn1, &QAbstractButton::clicked, this, &Tmain::BitBtn1Click);
    application.Bind(ui_->Exit1, &QAction::triggered, this, &Tmain::Exit1Click);
    application.Bind(ui_->Scores1, &QAction::triggered, this, &Tmain::Scores1Click);
    application.Bind(ui_->About1, &QAction::triggered, this, &Tmain::About1Click);

    ui_->Edit1->setFocus();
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

// ---------------------------------------------------------------------------
// Start-up

namespace {

const char* ProgramName(char** argv)
{
    const char* name = (argv && argv[0]) ? argv[0] : "quenwick-varolune";
    for (const char* p = name; *p; ++p) {
        if (*p == '/')
            name = p + 1;
    }
    return name;
}

bool NoDisplayAtAll()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void SayNoDisplay(const char* program)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!platform.isEmpty()) {
        std::fprintf(stderr, "%s: cannot open a display through the Qt platform \"%s\"\n", program,
                     platform.constData());
    } else if (!display.isEmpty()) {
        std::fprintf(stderr, "%s: cannot open the display \"%s\"\n", program, display.constData());
    } else if (!wayland.isEmpty()) {
        std::fprintf(stderr, "%s: cannot open the Wayland display \"%s\" (DISPLAY is not set)\n", program,
                     wayland.constData());
    } else {
        std::fprintf(stderr, "%s: no display to open the windows on (DISPLAY is not set)\n", program);
    }
}

// While the application object starts, Qt's messages are held back: when it
// cannot reach a display it reports that over several lines and aborts,
// and the user gets one line from us instead. Held messages are passed on
// once the start has succeeded.
class StartupMessages {
public:
    explicit StartupMessages(const char* program)
    {
        program_ = program;
        previous_ = qInstallMessageHandler(&Hold);
    }
    ~StartupMessages() { Release(); }
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;

    void Release()
    {
        if (!previous_)
            return;
        qInstallMessageHandler(previous_);
        for (const Held& message : std::as_const(held_))
            previous_(message.type, QMessageLogContext(), message.text);
        held_.clear();
        previous_ = nullptr;
    }

private:
    struct Held {
        QtMsgType type;
        QString text;
    };

    static void Hold(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtFatalMsg) {
            SayNoDisplay(program_);
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
        held_.append({type, text});
    }

    static inline const char* program_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
    static inline QList<Held> held_;
};

// A session that ends, or Ctrl+C in a terminal, asks the program to quit
// with a signal: it then closes its main window as File > Exit does and ends
// with exit code 0. The signal handler only writes a byte to a socket, which
// the event loop reads.
class QuitOnSignals {
public:
    QuitOnSignals()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe_) != 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [] {
            char signal = 0;
            if (::read(pipe_[0], &signal, 1) != 1)
                return;
            if (main)
                main->close();
            else
                QCoreApplication::quit();
        });
        struct sigaction action {};
        action.sa_handler = &Raised;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
    }

private:
    static void Raised(int signal)
    {
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const auto written = ::write(pipe_[1], &byte, 1);
    }

    static inline int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

int Run(int& argc, char** argv)
{
    PredictionLog::LoadDateSettings();

    const char* program = ProgramName(argv);
    if (NoDisplayAtAll()) {
        SayNoDisplay(program);
        return EXIT_FAILURE;
    }
    StartupMessages startup(program);
    Application application(argc, argv);
    startup.Release();

    application.SetTitle(QString::fromLatin1(AppTitle));
    // Screen readers announce the program by its application name, and Qt
    // makes it the class in the windows' WM_CLASS, which the desktop entry's
    // StartupWMClass matches; both are set before the first window exists.
    // The captions stay as they are: no display name is set. The entry's id
    // lets docks and Wayland compositors pair the windows with it and its icon.
    QGuiApplication::setApplicationName(application.Title());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryId));
    const QuitOnSignals quitOnSignals;
    Tmain window;
    main = &window;
    window.show();
    return application.exec();
}

}  // namespace Unit1
