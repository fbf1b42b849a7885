#pragma once
// What the window tests share: the program's application object on a fixed
// clock, a fresh log directory per test, the main window as the program
// shows it, menu choices made with the mouse, the listing and the About
// window opened from its menus, and a watcher that reads and answers the
// error box. The clock, the locale and the forwarding file layer come from
// the test-support library (tests/support).
//
// An error box that no ErrorBoxWatcher waits for fails the test running at
// once, naming the box's text, and is closed, so the test goes on (and the
// next one runs) instead of waiting in the box for the test's time limit.

#include "FixedPlatform.h"
#include "ListingTail.h"
#include "ScopedEnv.h"
#include "TempDirectory.h"
#include "Platform.h"
#include "Unit1.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QPlainTextEdit;
class QWidget;

namespace UiTest {

// How long a window may take to become active or shown, in ms. On the
// offscreen platform that is at once; under a window manager it is when the
// window manager gets to it, later on a busy machine. Waits end as soon as
// the window is there; this only bounds one that never comes.
inline constexpr int WindowSystemPatience = 30000;

// Whether the window system makes the windows active. A Wayland compositor
// does so by giving a window the keyboard of a seat; one without input
// devices (weston's headless backend) has no seat, and no window of the
// program ever becomes active there: the tests wait for a window to be shown
// instead, and skip what needs an active window or the keyboard focus.
bool WindowSystemActivates();

// Skips the running test where WindowSystemActivates() is false.
#define VAROLUNE_NEEDS_ACTIVE_WINDOWS()                                                              \
    do {                                                                                             \
        if (!UiTest::WindowSystemActivates())                                                        \
            QSKIP("needs windows made active, which a compositor without a seat never makes them"); \
    } while (false)

// The limits of what the listing keeps (ListingTail), counted as Qt's
// containers count.
inline constexpr qsizetype ListingMaxLines = ListingTail::MaxLines;
inline constexpr qsizetype ListingMaxBytes = ListingTail::MaxBytes;
inline constexpr qsizetype ListingMinLines = ListingTail::MinLines;
inline constexpr qsizetype ListingMaxLineBytes = ListingTail::MaxLineBytes;

// Waits until ready() holds, for at most WindowSystemPatience, and no longer
// once the running test has failed (as an unexpected error box makes it),
// like Qt Test's QTRY_ macros. Returns ready().
bool WaitUntil(const std::function<bool()>& ready);

// The clock the window tests run on: 19 June 1996; each test sets the UTC
// millisecond of the day (8 answers "Maybe").
TestSupport::FixedClock& Clock();

// Starts the program's application object the way the program does, on the
// fixed clock, and runs the test object with the guard against unexpected
// error boxes.
int Main(QObject* test, int argc, char** argv);

// The log directory of one test: a private directory made the program's
// XDG_DATA_HOME for as long as it lives.
class LogDirectory {
public:
    QString LogPath() const;
    QByteArray ReadLog() const;
    void WriteLog(const QByteArray& bytes) const;
    QStringList Entries() const;

private:
    TestSupport::TempDirectory dir_;
    TestSupport::ScopedEnv dataHome_{"XDG_DATA_HOME", dir_.Path().string()};
};

// The main window, shown and active, as Unit1::main.
std::unique_ptr<Unit1::Tmain> ShowMainWindow();

// A test object whose every test starts on a fresh log directory, with the
// clock at a millisecond that answers "Maybe" and the main window shown and
// active; both go when the test ends.
class MainWindowCase : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<LogDirectory> log_;
    std::unique_ptr<Unit1::Tmain> window_;

    // View > Predictions: the new listing's text box, or null when no new
    // listing opened.
    QPlainTextEdit* OpenListing();
    // Help > About: the new About window once it is active, or null.
    QWidget* OpenAbout();

private Q_SLOTS:
    void init();
    void cleanup();
};

// Chooses a menu item of the main window with the mouse: the menu by the
// name of its menu-bar entry, the item by its action's name.
void ChooseMenuItem(Unit1::Tmain* window, const char* menuName, const char* itemName);

// Types into a control and clicks controls by name, through events.
void TypeInto(QWidget* window, const char* controlName, const QString& text);
void Click(QWidget* window, const char* controlName);

template <typename T>
T* Control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

// The lines of a text box, one per text line; the empty line after the last
// line end is left off.
QStringList Lines(const QPlainTextEdit* memo);

// Watches for the error box while it lives: records what each box showed and
// which windows were enabled meanwhile, then answers it, once: presses its
// OK button, or does what the test asks instead. While one lives, error
// boxes are expected.
class ErrorBoxWatcher {
public:
    using Answer = std::function<void(QMessageBox& box)>;
    static void PressOk(QMessageBox& box);

    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        int buttonCount = 0;
        QList<QPointer<QWidget>> enabledWindows;  // other than the box
        QPointer<QWidget> owner;                  // its parent
        QPointer<QWindow> transientParent;        // what the window system is told
    };

    explicit ErrorBoxWatcher(Answer answer = PressOk);
    ~ErrorBoxWatcher();
    ErrorBoxWatcher(const ErrorBoxWatcher&) = delete;
    ErrorBoxWatcher& operator=(const ErrorBoxWatcher&) = delete;
    const QList<Seen>& Boxes() const { return seen_; }
    static bool AnyWatching();

private:
    void Poll();

    Answer answer_;
    QPointer<QMessageBox> answered_;
    QTimer timer_;
    QList<Seen> seen_;
};

}  // namespace UiTest

#define VAROLUNE_UI_TEST_MAIN(TestClass)            \
    int main(int argc, char** argv)                 \
    {                                               \
        TestClass test;                             \
        return UiTest::Main(&test, argc, argv);     \
    }
