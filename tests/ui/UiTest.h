#pragma once
// What the window tests share: the program's application object on a fixed
// clock, a fresh log directory per test, the main window as the program
// shows it, menu choices made with the mouse, and a watcher that reads and
// answers the error box.

#include "Platform.h"
#include "Unit1.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

class QPlainTextEdit;
class QWidget;

namespace UiTest {

// 19 June 1996; the UTC millisecond of the day is set by each test.
class FixedClock final : public Platform::Clock {
public:
    std::uint32_t millisecondOfDay = 8;  // answers "Maybe"

    Platform::UtcTimeOfDay UtcNow() override;
    Platform::LocalDate Today() override;
};

// A locale that supplies nothing, so the date text is "m/d/yy".
class PlainLocale final : public Platform::Locale {
public:
    Platform::LocaleDateSettings DateSettings() override { return {}; }
};

FixedClock& Clock();

// Starts the program's application object the way the program does, on the
// fixed clock, and runs the test object.
int Main(QObject* test, int argc, char** argv);

// The native file layer, call for call; a test overrides the calls it
// wants to disturb.
class NativeFilesForwarder : public Platform::Files {
public:
    std::string WindowsDirectory() override { return real_.WindowsDirectory(); }
    std::string PathSeparator() const override { return real_.PathSeparator(); }
    bool Exists(const std::string& path) override { return real_.Exists(path); }
    Platform::Failure OpenRead(const std::string& path, Platform::FileHandle& handle) override
    {
        return real_.OpenRead(path, handle);
    }
    Platform::Failure OpenAppend(const std::string& path, Platform::FileHandle& handle) override
    {
        return real_.OpenAppend(path, handle);
    }
    Platform::Failure Create(const std::string& path, Platform::FileHandle& handle) override
    {
        return real_.Create(path, handle);
    }
    Platform::Failure Size(Platform::FileHandle handle, std::uint64_t& size) override
    {
        return real_.Size(handle, size);
    }
    Platform::Failure Seek(Platform::FileHandle handle, std::int64_t offset, Platform::SeekOrigin origin) override
    {
        return real_.Seek(handle, offset, origin);
    }
    Platform::Failure Truncate(Platform::FileHandle handle) override { return real_.Truncate(handle); }
    Platform::Failure Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override
    {
        return real_.Read(handle, buffer, count, got);
    }
    Platform::Failure Write(Platform::FileHandle handle, const void* data, std::size_t count) override
    {
        return real_.Write(handle, data, count);
    }
    Platform::Failure Sync(Platform::FileHandle handle) override { return real_.Sync(handle); }
    Platform::Failure Close(Platform::FileHandle handle) override { return real_.Close(handle); }

private:
    Platform::Files& real_ = Platform::NativeFiles();
};

// The log directory of one test.
class LogDirectory {
public:
    LogDirectory();
    QString LogPath() const;
    QByteArray ReadLog() const;
    void WriteLog(const QByteArray& bytes) const;
    QStringList Entries() const;

private:
    QTemporaryDir dir_;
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
// which windows were enabled meanwhile, then presses its OK button.
class ErrorBoxWatcher {
public:
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        int buttonCount = 0;
        QList<QPointer<QWidget>> enabledWindows;  // other than the box
    };

    ErrorBoxWatcher();
    const QList<Seen>& Boxes() const { return seen_; }

private:
    void Poll();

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
