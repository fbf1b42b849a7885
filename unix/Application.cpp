#include "Application.h"

#include "Forms.h"
#include "IoError.h"
#include "PredictionLog.h"
#include "varolune.xpm"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QSpacerItem>
#include <QWidget>

#include <exception>
#include <utility>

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
    setFont(Forms::WindowFont());
    setWindowIcon(ProgramIcon());
}

Application& Application::Instance()
{
    auto* application = qobject_cast<Application*>(QCoreApplication::instance());
    Q_ASSERT_X(application, "Application::Instance", "the windows need the program's application object");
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

    // The box belongs to the window that was active, or to the main window
    // when none was: the desktop keeps it above that window and the
    // compositor of a Wayland session is told whose it is. It still blocks
    // the whole program, as the disabled windows show. Its owner could go
    // while it is open, taking the box with it; hence the pointer.
    const QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Critical, title_, message + u'.', QMessageBox::Ok, active ? active : mainWindow_);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    WidenForCaption(*box);
    box->exec();
    delete box.data();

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
