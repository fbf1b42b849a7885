#include "UiTest.h"

#include "Application.h"
#include "PredictionLog.h"
#include "about.h"
#include "scores.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDevice>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace UiTest {
namespace {

// A count rather than a flag, so that watchers may overlap: the end of one does not hand another's
// box to the guard.
int watchers = 0;

// Fails the running test at once on an error box that no watcher waits for,
// naming it, and closes it: the box's own event loop would otherwise hold
// the test until its time limit and name nothing.
class UnexpectedBoxGuard final : public QObject {
public:
    UnexpectedBoxGuard()
    {
        // The timer goes on firing inside a box's nested event loop, which is how Poll runs while
        // the test itself is blocked there.
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(50);
    }

private:
    void Poll()
    {
        if (ErrorBoxWatcher::AnyWatching())
            return;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->isVisible())
                continue;
            const QByteArray what = QStringLiteral("an error box no test expected: \"%1\" (caption \"%2\")")
                                        .arg(box->text(), box->windowTitle())
                                        .toUtf8();
            // qFail records the failure but does not close the box; reject() ends the box's loop,
            // so that the code which opened it can return.
            QTest::qFail(what.constData(), __FILE__, __LINE__);
            box->reject();
        }
    }

    QTimer timer_;
};

}  // namespace

bool WaitUntil(const std::function<bool()>& ready)
{
    const auto failed = [] { return QTest::runningTest() && QTest::currentTestFailed(); };
    // What ends the wait is read again below: ready() or not, whichever ended it.
    (void)QTest::qWaitFor([&] { return ready() || failed(); }, WindowSystemPatience);
    return ready();
}

bool WindowSystemActivates()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    // The devices of a seat carry its name; those Qt makes up have none.
    const QList<const QInputDevice*> devices = QInputDevice::devices();
    return std::any_of(devices.cbegin(), devices.cend(),
                       [](const QInputDevice* device) { return !device->seatName().isEmpty(); });
}

namespace {

bool IsActive(QWidget* widget)
{
    // windowHandle() is null until the native window exists, so a widget not yet shown counts as
    // inactive, as does a null one.
    return widget && widget->window()->windowHandle() && widget->window()->windowHandle()->isActive();
}

// Active, or, where the window system makes no window active, shown.
bool IsReady(QWidget* widget)
{
    if (WindowSystemActivates())
        return IsActive(widget);
    return widget && widget->window()->windowHandle() && widget->window()->windowHandle()->isExposed();
}

}  // namespace

TestSupport::FixedClock& Clock()
{
    static TestSupport::FixedClock clock;
    return clock;
}

int Main(QObject* test, int argc, char** argv)
{
    TestSupport::FixedLocale locale;  // supplies nothing: the date text is "m/d/yy"
    // Locals go in reverse order: the guard stops before the application ends, and the platform
    // scope ends before the locale it points to.
    Platform::ScopedPlatform platform(&Clock(), &locale);
    PredictionLog::LoadDateSettings();
    Application application(argc, argv);
    application.SetTitle(QString::fromUtf8(Unit1::AppTitle.data(), static_cast<qsizetype>(Unit1::AppTitle.size())));
    UnexpectedBoxGuard guard;
    return QTest::qExec(test, argc, argv);
}

QString LogDirectory::LogPath() const { return QFile::decodeName((dir_.Path() / "varlun.txt").c_str()); }

QByteArray LogDirectory::ReadLog() const
{
    QFile file(LogPath());
    // A log that cannot be opened reads as empty; Entries() tells a missing file from an empty
    // one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void LogDirectory::WriteLog(const QByteArray& bytes) const
{
    QFile file(LogPath());
    // Without QIODevice::Text no line end is translated, so CR LF reaches the file as given.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QStringList LogDirectory::Entries() const
{
    return QDir(QFile::decodeName(dir_.Path().c_str())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

std::unique_ptr<Unit1::Tmain> ShowMainWindow()
{
    auto window = std::make_unique<Unit1::Tmain>();
    Unit1::main = window.get();
    Application::Instance().SetMainWindow(window.get());
    window->show();
    if (!WaitUntil([&] { return IsReady(window.get()); }))
        qWarning("the main window did not become active");
    return window;
}

void MainWindowCase::init()
{
    log_ = std::make_unique<LogDirectory>();
    Clock().SetMillisecondOfDay(8);
    window_ = ShowMainWindow();
    QVERIFY(!WindowSystemActivates() || QApplication::activeWindow() == window_.get());
}

void MainWindowCase::cleanup()
{
    window_.reset();
    log_.reset();
}

QPlainTextEdit* MainWindowCase::OpenListing()
{
    // If the old listing is deleted and the new one lands at the same address, this QPointer is
    // null by then and the two still differ.
    const QPointer<scores::Tpredictions> before = scores::predictions;
    ChooseMenuItem(window_.get(), "View1", "Scores1");
    if (!scores::predictions || scores::predictions == before)
        return nullptr;
    return Control<QPlainTextEdit>(scores::predictions, "Memo1");
}

QWidget* MainWindowCase::OpenAbout()
{
    const QPointer<about::Taboutform1> before = about::aboutform1;
    ChooseMenuItem(window_.get(), "help1", "About1");
    if (!about::aboutform1 || about::aboutform1 == before)
        return nullptr;
    const QPointer<QWidget> opened = about::aboutform1.data();
    if (!WaitUntil([&] { return IsReady(opened); }))
        return nullptr;
    return about::aboutform1;
}

void ChooseMenuItem(Unit1::Tmain* window, const char* menuName, const char* itemName)
{
    QMenuBar* bar = window->menuBar();
    auto* menu = Control<QMenu>(window, menuName);
    auto* item = window->findChild<QAction*>(QString::fromLatin1(itemName));
    // A failed check returns from this helper only, so callers look at the outcome themselves, as
    // OpenListing does.
    QVERIFY2(menu && item, menuName);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QVERIFY(WaitUntil([&] { return menu->windowHandle() && menu->windowHandle()->isExposed(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

void TypeInto(QWidget* window, const char* controlName, const QString& text)
{
    auto* control = Control<QWidget>(window, controlName);
    QVERIFY2(control, controlName);
    QTest::mouseClick(control, Qt::LeftButton);
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(control, char(ch.unicode()));
        else  // typed through an input method: no key code, just the text
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void Click(QWidget* window, const char* controlName)
{
    auto* control = Control<QWidget>(window, controlName);
    QVERIFY2(control, controlName);
    QTest::mouseClick(control, Qt::LeftButton);
}

QStringList Lines(const QPlainTextEdit* memo)
{
    QStringList lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    // Only one empty line goes: "a\n\n" has the blocks "a", "" and "", and yields "a" and "". An
    // empty document has one empty block and yields no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void ErrorBoxWatcher::PressOk(QMessageBox& box)
{
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        box.reject();
}

ErrorBoxWatcher::ErrorBoxWatcher(Answer answer) : answer_(std::move(answer))
{
    ++watchers;
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Poll(); });
    timer_.start(10);
}

ErrorBoxWatcher::~ErrorBoxWatcher() { --watchers; }

bool ErrorBoxWatcher::AnyWatching() { return watchers > 0; }

void ErrorBoxWatcher::Poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == answered_ || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
        return;
    timer_.stop();
    Seen seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.buttonCount = static_cast<int>(box->buttons().size());
    seen.owner = box->parentWidget();
    seen.transientParent = box->windowHandle()->transientParent();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window != box && window->isVisible() && window->isEnabled())
            seen.enabledWindows.append(window);
    }
    seen_.append(seen);
    answered_ = box;
    answer_(*box);
    timer_.start(10);
}

}  // namespace UiTest
