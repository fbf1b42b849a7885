/*
 * Runs a call in a forked child and stops it when it takes too long or grows too much in memory.
 * The child sends its text through a pipe; the parent collects it and checks the limits between
 * reads, until the pipe closes or a limit is passed. Then the child is reaped, and its exit
 * status, text and peak memory make up the result. Details about a stuck child come from /proc, so
 * they must be read before it is killed.
 */
#include "Watchdog.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {
namespace {

std::string ProcFile(pid_t pid, const char* name)
{
    // A file that cannot be opened gives an empty string, which the callers treat as nothing
    // known.
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Resident memory of a process in bytes; 0 when it cannot be read.
std::size_t ResidentBytes(pid_t pid)
{
    // The second field of statm is the resident size, counted in pages.
    std::istringstream statm(ProcFile(pid, "statm"));
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Where a stopped child stood: blocked in the kernel (the function it waits
// in and the system call's number), or running.
std::string WhereItStood(pid_t pid)
{
    const std::string stat = ProcFile(pid, "stat");
    // The command name stands in parentheses and may itself hold spaces or a ')', so the last one
    // is sought. In "12 (a) b) S 1" the state is the S two characters after it.
    const auto close = stat.rfind(')');
    const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
    if (state == 'R')
        return "it was running, not blocked";
    std::string where = "it was blocked (state " + std::string(1, state) + ")";
    if (const std::string wchan = ProcFile(pid, "wchan"); !wchan.empty() && wchan != "0")
        where += " in the kernel's " + wchan;
    std::istringstream syscall(ProcFile(pid, "syscall"));
    if (std::string number; syscall >> number && number != "running")
        where += ", in system call " + number;
    return where;
}

void WriteAll(int fd, const std::string& text)
{
    // A pipe may take only part of the text, so writing goes on from where it stopped.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

Watched UnderWatchdog(const std::string& what, const std::function<void(const Say& say)>& call,
                      WatchdogLimits limits)
{
    int pipeFds[2];
    // Close-on-exec keeps a program started by the call from holding the pipe open after the child
    // has ended.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {false, {}, what + ": no pipe for the watchdog"};
    // Output still buffered at the fork would be copied into the child and could appear twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return {false, {}, what + ": no child process for the watchdog"};
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        const Say say = [&](const std::string& text) { WriteAll(pipeFds[1], text); };
        int status = 0;
        try {
            call(say);
        } catch (const std::exception& error) {
            say(std::string("\nthrew: ") + error.what());
            status = 1;
        } catch (...) {
            say("\nthrew an exception of unknown type");
            status = 1;
        }
        ::_exit(status);
    }
    ::close(pipeFds[1]);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Growth is measured from here, so memory inherited from the test program does not count
    // against the limit.
    const std::size_t startMemory = ResidentBytes(child);
    std::string said, stopped;
    for (;;) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        // The wait ends after 10 ms without data, which lets the limits be checked while the child
        // is silent.
        if (::poll(&ready, 1, 10) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) {
                said.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // End of file arrives only once no write end is open, which is why the parent closes
            // its own copy after the fork.
            if (n == 0 || errno != EINTR)
                break;  // the child is done: its end of the pipe closed
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        // An unreadable size counts as 0 and so never passes the limit.
        if (const std::size_t memory = ResidentBytes(child); memory > startMemory + limits.memoryBytes) {
            stopped = what + " grew by more than " + std::to_string(limits.memoryBytes >> 20) + " MiB in "
                      + std::to_string(elapsed.count()) + " ms (a read without end?); " + WhereItStood(child);
        } else if (elapsed >= limits.deadline) {
            stopped = what + " did not end within " + std::to_string(limits.deadline.count()) + " ms; "
                      + WhereItStood(child);
        }
        if (!stopped.empty()) {
            ::kill(child, SIGKILL);
            break;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and also reports its peak memory, which the samples above may have
    // missed.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const std::size_t peak = static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // kB
    // Guards the unsigned subtraction against wrapping round.
    const std::size_t peakGrowth = peak > startMemory ? peak - startMemory : 0;
    const std::string before = "; what it had said: \"" + said + '"';
    // Tested before the signal, or the watchdog's own SIGKILL would be reported as the child's end
    // instead of the limit passed.
    if (!stopped.empty())
        return {false, said, stopped + before, peakGrowth};
    if (WIFSIGNALED(status))
        return {false, said, what + " ended by signal " + std::to_string(WTERMSIG(status)) + before, peakGrowth};
    if (WEXITSTATUS(status) != 0)
        return {false, said, what + " failed" + before, peakGrowth};
    return {true, said, {}, peakGrowth};
}

}  // namespace TestSupport
