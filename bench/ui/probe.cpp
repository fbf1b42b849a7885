// Loaded with LD_PRELOAD into the program or its floor for one benchmark run.
// Through an event filter on the application object it notes when the main
// window has been painted for the first time, then plays one scenario and
// writes what it measured to the file named by VAROLUNE_BENCH_REPORT, as
// key=value words, and ends the process at once:
//
//   VAROLUNE_BENCH_SCENARIO=startup      painted=<CLOCK_MONOTONIC ns>
//       painted_cpu_ns=<CPU time of the process by then> platform=<Qt's
//       platform plugin, "xcb" or "wayland">
//   VAROLUNE_BENCH_SCENARIO=predictions  ... listing_ns listing_cpu_ns fill_ns
//       drawn_ns lines: View > Predictions (the action named Scores1)
//       triggered, until its window has been painted filled, in time and the
//       process's CPU time; fill_ns is the part until the command returned,
//       drawn_ns the part until the window's first paint (during the command
//       or after it); the lines in the box
//   VAROLUNE_BENCH_SCENARIO=ask          ... ask_ns ask_cpu_ns grown asked:
//       the median time of a press of Ask (BitBtn1) with saving, and its CPU
//       time (without the wait for the disk), over VAROLUNE_BENCH_ASKS
//       presses, and how many bytes the log grew by
//
// "Painted" is taken when the first paint event in a window has been handled
// and the event loop comes round again: the whole window has been drawn and
// handed to the X server by then.

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

long long Now(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

long long Median(std::vector<long long> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

[[noreturn]] void Finish(const std::string& words)
{
    const char* path = std::getenv("VAROLUNE_BENCH_REPORT");
    if (FILE* report = path ? std::fopen(path, "w") : nullptr) {
        std::fprintf(report, "%s\n", words.c_str());
        std::fclose(report);
    } else {
        std::fprintf(stderr, "ui_bench_probe: %s\n", words.c_str());
    }
    // Tearing down a window with a million lines would only add to the run.
    std::_Exit(0);
}

QString LogPath()
{
    QString directory = qEnvironmentVariable("XDG_DATA_HOME");
    if (directory.isEmpty())
        directory = qEnvironmentVariable("HOME") + QStringLiteral("/.local/share");
    return directory + QStringLiteral("/varlun.txt");
}

class Probe final : public QObject {
public:
    Probe() : scenario_(qEnvironmentVariable("VAROLUNE_BENCH_SCENARIO", QStringLiteral("startup"))) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        // A window covered by its children may get no paint event of its
        // own: the first one of any widget in it counts.
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!main_ && qobject_cast<QMainWindow*>(window)) {
            main_ = window;
            QTimer::singleShot(0, this, [this] { MainPainted(); });
        } else if (listingStart_ && window != main_ && window->findChild<QPlainTextEdit*>()) {
            if (!listing_) {
                listing_ = window;
                drawn_ = Now();
            }
            // The listing is filled once the command has returned; the
            // paint after that shows it filled.
            if (fillEnd_ && !finishing_) {
                finishing_ = true;
                QTimer::singleShot(0, this, [this] { ListingPainted(); });
            }
        }
        return false;
    }

private:
    void MainPainted()
    {
        words_ = "painted=" + std::to_string(Now())
            + " painted_cpu_ns=" + std::to_string(Now(CLOCK_PROCESS_CPUTIME_ID))
            + " platform=" + QGuiApplication::platformName().toStdString();
        if (scenario_ == QLatin1String("predictions"))
            OpenListing();
        else if (scenario_ == QLatin1String("ask"))
            Ask();
        else
            Finish(words_);
    }

    void OpenListing()
    {
        auto* scores = main_->findChild<QAction*>(QStringLiteral("Scores1"));
        if (!scores)
            Finish(words_ + " error=no-Scores1");
        listingStart_ = Now();
        listingCpuStart_ = Now(CLOCK_PROCESS_CPUTIME_ID);
        scores->trigger();
        fillEnd_ = Now();
    }

    void ListingPainted()
    {
        const long long end = Now();
        const long long cpuEnd = Now(CLOCK_PROCESS_CPUTIME_ID);
        auto* box = listing_->findChild<QPlainTextEdit*>();
        const int lines = box ? box->document()->blockCount() - 1 : -1;
        Finish(words_ + " listing_ns=" + std::to_string(end - listingStart_)
               + " listing_cpu_ns=" + std::to_string(cpuEnd - listingCpuStart_)
               + " fill_ns=" + std::to_string(fillEnd_ - listingStart_)
               + " drawn_ns=" + std::to_string(drawn_ - listingStart_) + " lines=" + std::to_string(lines));
    }

    void Ask()
    {
        auto* question = main_->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* ask = main_->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"));
        auto* save = main_->findChild<QCheckBox*>(QStringLiteral("savebox"));
        if (!question || !ask || !save || !save->isChecked())
            Finish(words_ + " error=no-Ask");
        const int presses = std::max(1, qEnvironmentVariableIntValue("VAROLUNE_BENCH_ASKS"));
        const qint64 before = QFileInfo(LogPath()).size();
        std::vector<long long> times;
        std::vector<long long> cpuTimes;
        int asked = 0;
        for (int i = 0; i < presses; ++i) {
            question->setText(QStringLiteral("Will it rain?"));
            const long long start = Now();
            const long long cpuStart = Now(CLOCK_THREAD_CPUTIME_ID);
            ask->click();
            cpuTimes.push_back(Now(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
            times.push_back(Now() - start);
            asked += question->text().isEmpty();  // cleared: the Ask went through
        }
        const qint64 grown = QFileInfo(LogPath()).size() - before;
        Finish(words_ + " ask_ns=" + std::to_string(Median(times)) + " ask_cpu_ns=" + std::to_string(Median(cpuTimes))
               + " grown=" + std::to_string(grown) + " asked=" + std::to_string(asked));
    }

    QString scenario_;
    QPointer<QWidget> main_;
    QPointer<QWidget> listing_;
    long long listingStart_ = 0;
    long long listingCpuStart_ = 0;
    long long fillEnd_ = 0;
    long long drawn_ = 0;
    bool finishing_ = false;
    std::string words_;
};

// Runs as soon as the application object exists, before any window does.
void InstallProbe()
{
    QCoreApplication* application = QCoreApplication::instance();
    auto* probe = new Probe;
    probe->setParent(application);
    application->installEventFilter(probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
