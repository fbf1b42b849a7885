#pragma once
// The process around the windows: what the program says when it finds no
// display, what it does with Qt's messages while the application object
// starts, and how it hears that the session or the terminal asks it to quit.
//
// Contract:
//  - About a display that is missing or that Qt cannot open, the user gets
//    one line on the standard error output, which names the program and the
//    display, or, when Wayland is asked for and Qt's Wayland plugin is
//    missing, the package to install; when Qt gives up while HeldMessages
//    holds its messages, the process ends there with EXIT_FAILURE.
//  - From the construction of a QuitOnSignals on, SIGTERM, SIGINT and SIGHUP
//    run the function handed to it, in the event loop. The signal handler
//    only writes a byte to a socket pair, which the event loop reads.
// Not done here: the application object (Application.h), the windows, what
// a signal to quit does to them, and the order of the start-up, all of which
// Unit1 keeps.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace Startup {

// The name the program was started by, without its directory.
const char* ProgramName(char** argv);

// True when none of QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY names a
// display to try.
bool NoDisplayAtAll();

// Whether the environment asks for Wayland: QT_QPA_PLATFORM names a Wayland
// platform, or, with none named, the session is a Wayland one or the only
// display is a Wayland display.
bool WaylandAskedFor();

// Whether Qt's Wayland platform plugin is where Qt looks for it
// (QT_QPA_PLATFORM_PLUGIN_PATH, QT_PLUGIN_PATH, Qt's plugin directory).
bool WaylandPluginFound();

// The Debian package that holds Qt's Wayland platform plugin.
inline constexpr const char* WaylandPluginPackage = "qt6-wayland";

// The one line about the display that could not be opened. When Wayland is
// asked for and its plugin is missing, it says that instead, naming the
// package: the display is not to blame then.
void SayNoDisplay(const char* program);

// The one line that says the Wayland plugin is missing and which package
// holds it.
void SayWaylandPluginMissing(const char* program);

// Once the application object has started: when Wayland was asked for and
// Qt settled on another platform (XWayland) because its plugin is missing,
// says so, in the same one line.
void NoteMissingWaylandPlugin(const char* program);

// While the application object starts, Qt's messages are held back: when it
// cannot reach a display it reports that over several lines and aborts, and
// the user gets the one line of SayNoDisplay instead. Held messages are
// passed on by Release, once the start has succeeded, or at the latest when
// this object goes. One at a time.
class HeldMessages {
public:
    explicit HeldMessages(const char* program);
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    void Release();
};

// A session that ends, or Ctrl+C in a terminal, asks the program to quit
// with a signal; quit then runs in the event loop. One for the whole run:
// the handlers stay installed.
class QuitOnSignals {
public:
    explicit QuitOnSignals(std::function<void()> quit);
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace Startup
