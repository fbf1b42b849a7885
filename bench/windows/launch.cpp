// One run of the Windows start-up benchmark, printed on one line. A program
// for the host, not for Windows: bench/run-windows-bench.sh builds it with
// the host's compiler (and Xlib) and runs it on the desktop of
// scripts/wine-desktop.sh, so DISPLAY and WINEPREFIX are set.
//
//   windows_bench_launch CAPTION -- WINE PROGRAM.exe [ARGS...]
//
//   startup_ms     from just before WINE is started to the X server's
//                  MapNotify of the main window: the first window of the
//                  process (its _NET_WM_PID) captioned CAPTION that is larger
//                  than 1 x 1 pixel (the program's application window, which
//                  has no size, carries the caption too);
//   cpu_ms         the processor time the process's threads used until then
//                  (their schedstat), which the load on the machine sways less;
//   mapped_hwm_kb  the process's peak resident memory (VmHWM) at that moment;
//   hwm_kb         the same once the process has drawn its window and gone
//                  idle (no processor time used for 200 ms, at most 5 s after
//                  the map), read just before it is ended.
// Then the window is closed as its close box closes it (WM_DELETE_WINDOW), and
// the process must end with 0 within 30 s. Started as `wine PROGRAM`, the Wine
// loader becomes the Windows process itself, so its pid is the one measured.
// Any failure (no map within 60 s, the process ended early, no clean end)
// prints what happened and exits 1.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr long long MapDeadlineMs = 60'000;
constexpr long long IdleMs = 200;
constexpr long long IdleDeadlineMs = 5'000;
constexpr long long EndDeadlineMs = 30'000;

long long NowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

[[noreturn]] void Fail(const std::string& what, pid_t child)
{
    std::fprintf(stderr, "windows_bench_launch: %s\n", what.c_str());
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    std::exit(1);
}

// Windows may go before their properties are read: X errors are expected.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A property of a window as bytes; empty when it has none.
std::string Property(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &items, &after,
                           &data) != Success || !data)
        return {};
    // Xlib hands 32-bit items over as longs.
    const unsigned long size = format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8);
    std::string bytes(reinterpret_cast<const char*>(data), items * size);
    XFree(data);
    return bytes;
}

// VmHWM of a process, in kB; -1 when it cannot be read.
long PeakKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Processor time of all the threads of a process until now, in ns (their
// schedstat); -1 when gone.
long long ThreadsCpuNs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = ::opendir(tasks.c_str());
    if (!directory)
        return -1;
    long long total = 0;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        long long ns = 0;
        if (schedstat >> ns)
            total += ns;
    }
    ::closedir(directory);
    return total;
}

// User and system time of a process, in clock ticks; -1 when gone.
long long CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::atoll(field.c_str());
        if (i == 15)
            stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

void SleepMs(long long ms)
{
    timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    while (::nanosleep(&pause, &pause) == -1 && errno == EINTR) {
    }
}

struct Atoms {
    Atom pid, name, utf8, protocols, deleteWindow;
};

// Whether window is the main window: mapped, of the process, captioned
// caption, larger than 1 x 1.
bool IsMainWindow(Display* display, const Atoms& atoms, Window window, pid_t child, const std::string& caption)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state == IsUnmapped ||
        attributes.width <= 1 || attributes.height <= 1)
        return false;
    const std::string pid = Property(display, window, atoms.pid, XA_CARDINAL);
    if (pid.size() < sizeof(long) || *reinterpret_cast<const long*>(pid.data()) != child)
        return false;
    std::string name = Property(display, window, atoms.name, atoms.utf8);
    if (name.empty())
        name = Property(display, window, XA_WM_NAME, AnyPropertyType);
    return name == caption;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: windows_bench_launch CAPTION -- WINE PROGRAM.exe [ARGS...]\n");
        return 2;
    }
    const std::string caption = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        Fail("cannot open the X display", 0);
    XSetErrorHandler(&IgnoreXError);
    const Atoms atoms{XInternAtom(display, "_NET_WM_PID", False), XInternAtom(display, "_NET_WM_NAME", False),
                      XInternAtom(display, "UTF8_STRING", False), XInternAtom(display, "WM_PROTOCOLS", False),
                      XInternAtom(display, "WM_DELETE_WINDOW", False)};
    // Every new top-level window is reported; each is then watched for its
    // own map and for its caption.
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const long long start = NowNs();
    pid_t child = 0;
    if (const int failed = ::posix_spawn(&child, argv[3], nullptr, nullptr, argv + 3, environ))
        Fail(std::string("cannot start ") + argv[3] + ": " + std::strerror(failed), 0);

    Window main = None;
    long long mapped = 0;
    while (main == None) {
        while (main == None && XPending(display)) {
            XEvent event{};
            XNextEvent(display, &event);
            Window candidate = None;
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                candidate = event.xcreatewindow.window;
                XSelectInput(display, candidate, StructureNotifyMask | PropertyChangeMask);
            } else if (event.type == MapNotify) {
                candidate = event.xmap.window;
            } else if (event.type == PropertyNotify) {
                candidate = event.xproperty.window;
            }
            if (candidate != None && IsMainWindow(display, atoms, candidate, child, caption)) {
                mapped = NowNs();
                main = candidate;
            }
        }
        if (main != None)
            break;
        if (::waitpid(child, nullptr, WNOHANG) == child) {
            child = 0;
            Fail(std::string(argv[4]) + " ended before its window \"" + caption + "\" was mapped", 0);
        }
        const long long waited = (NowNs() - start) / 1'000'000;
        if (waited > MapDeadlineMs)
            Fail("no window \"" + caption + "\" of " + argv[4] + " was mapped within 60 s", child);
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, 100);
    }
    const long long cpu = ThreadsCpuNs(child);
    const long mappedPeak = PeakKb(child);

    // Drawn and idle: no processor time used over IdleMs.
    long long last = CpuTicks(child), still = 0;
    for (long long waited = 0; still < IdleMs && waited < IdleDeadlineMs; waited += 50) {
        SleepMs(50);
        const long long now = CpuTicks(child);
        still = now == last ? still + 50 : 0;
        last = now;
    }
    const long peak = PeakKb(child);

    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = main;
    close.xclient.message_type = atoms.protocols;
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(atoms.deleteWindow);
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, main, False, NoEventMask, &close);
    XFlush(display);
    int status = 0;
    for (long long waited = 0;; waited += 50) {
        if (::waitpid(child, &status, WNOHANG) == child)
            break;
        if (waited > EndDeadlineMs)
            Fail(std::string(argv[4]) + " did not end within 30 s of closing its window", child);
        SleepMs(50);
    }
    XCloseDisplay(display);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(std::string(argv[4]) + " did not end with 0 after its window was closed", 0);

    std::printf("startup_ms=%.1f cpu_ms=%.1f mapped_hwm_kb=%ld hwm_kb=%ld\n", static_cast<double>(mapped - start) / 1e6,
                static_cast<double>(cpu) / 1e6, mappedPeak, peak);
    return 0;
}
