#include "Startup.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace Startup {

const char* ProgramName(char** argv)
{
    const char* name = (argv && argv[0]) ? argv[0] : "quenwick-varolune";
    for (const char* p = name; *p; ++p) {
        // For "/usr/bin/app" name moves to "usr/bin/app", then "bin/app", then "app".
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

bool WaylandAskedFor()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) {
        const QList<QByteArray> names = platform.split(';');
        return std::any_of(names.cbegin(), names.cend(),
                           [](const QByteArray& name) { return name.startsWith("wayland"); });
    }
    // Qt tries Wayland first in a Wayland session; a Wayland display and no
    // X display leave nothing else to try.
    return qgetenv("XDG_SESSION_TYPE") == "wayland"
        || (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY"));
}

bool WaylandPluginFound()
{
    // Where Qt looks for its platform plugins: the directory the user names
    // for them, the plugin directories the user adds, Qt's own.
    QStringList directories;
    const QString platformPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!platformPath.isEmpty())
        directories.append(platformPath);
    const QStringList pluginPaths =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& path : pluginPaths)
        directories.append(path + QStringLiteral("/platforms"));
    directories.append(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return std::any_of(directories.cbegin(), directories.cend(), [](const QString& directory) {
        return !QDir(directory).entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty();
    });
}

void SayNoDisplay(const char* program)
{
    if (WaylandAskedFor() && !WaylandPluginFound()) {
        SayWaylandPluginMissing(program);
        return;
    }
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

void SayWaylandPluginMissing(const char* program)
{
    std::fprintf(stderr, "%s: Qt's Wayland platform plugin is missing (install the package %s)\n", program,
                 WaylandPluginPackage);
}

void NoteMissingWaylandPlugin(const char* program)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && WaylandAskedFor()
        && !WaylandPluginFound())
        SayWaylandPluginMissing(program);
}

namespace {

// What HeldMessages holds, for the one message handler Qt calls.
struct Held {
    QtMsgType type;
    QString text;
};

const char* heldProgram = nullptr;
QtMessageHandler previousHandler = nullptr;
QList<Held> held;

void Hold(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Qt aborts once the handler of a fatal message returns, so the process ends here first. _Exit
    // need not flush stdio, hence the fflush.
    if (type == QtFatalMsg) {
        SayNoDisplay(heldProgram);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    held.append({type, text});
}

// Both ends of the socket pair between the signal handler and the event loop.
int signalPipe[2] = {-1, -1};

void Raised(int signal)
{
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

HeldMessages::HeldMessages(const char* program)
{
    heldProgram = program;
    previousHandler = qInstallMessageHandler(&Hold);
}

HeldMessages::~HeldMessages() { Release(); }

void HeldMessages::Release()
{
    // A null previousHandler means nothing is held, so the destructor's call after an explicit
    // Release does nothing.
    if (!previousHandler)
        return;
    // Hold is uninstalled before the replay, so a message logged meanwhile cannot append to the
    // list being walked.
    qInstallMessageHandler(previousHandler);
    for (const Held& message : std::as_const(held))
        previousHandler(message.type, QMessageLogContext(), message.text);
    held.clear();
    previousHandler = nullptr;
}

QuitOnSignals::QuitOnSignals(std::function<void()> quit)
{
    // Without a socket pair no handler is installed, and the three signals keep the effect they
    // had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [quit = std::move(quit)] {
        char signal = 0;
        if (::read(signalPipe[0], &signal, 1) == 1)
            quit();
    });
    // The handlers go in last, so a signal that arrives at once finds the pair open.
    struct sigaction action {};
    action.sa_handler = &Raised;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals() = default;

}  // namespace Startup
