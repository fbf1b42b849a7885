// The predictions window: what it lists, in which state, and where.

#include "FailingRead.h"
#include "ForwardingFiles.h"
#include "UiTest.h"

#include "IoError.h"
#include "ListingPace.h"
#include "scores.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <thread>

using UiTest::Control;

namespace {


// A slow disk: every read of the log takes a millisecond, so that reading
// a log of a few tens of kilobytes lasts a few hundred milliseconds. Notes
// the order of the calls, and runs a test's hook before each read.
class SlowLog final : public TestSupport::ForwardingFiles {
public:
    std::function<void(int read)> beforeRead;
    int failingRead = 0;  // this read fails; 0: none
    QStringList calls;  // "open", "close", "append": the opens and closes of reading, the opens of appending
    int reads = 0;
    bool reading = false;

    Platform::Failure OpenRead(const std::string& path, Platform::FileHandle& handle) override
    {
        calls.append(QStringLiteral("open"));
        reading = true;
        return ForwardingFiles::OpenRead(path, handle);
    }
    Platform::Failure Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override
    {
        ++reads;
        if (beforeRead)
            beforeRead(reads);
        if (reads == failingRead)
            return IoError::Unlisted(IoCode::SharingViolation);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ForwardingFiles::Read(handle, buffer, count, got);
    }
    Platform::Failure Close(Platform::FileHandle handle) override
    {
        if (reading)
            calls.append(QStringLiteral("close"));
        reading = false;
        return ForwardingFiles::Close(handle);
    }
    Platform::Failure OpenAppend(const std::string& path, Platform::FileHandle& handle) override
    {
        calls.append(QStringLiteral("append"));
        return ForwardingFiles::OpenAppend(path, handle);
    }
};

// Records of 41 bytes: by default about 40 KB, some 320 reads of 128
// bytes, a third of a second on the slow disk.
QByteArray SlowLogRecords(int count = 1000)
{
    QByteArray log;
    for (int i = 0; i < count; ++i)
        log += "Ann 6/19/96 Question: #" + QByteArray::number(i).rightJustified(4, '0') + "? Answer: No\r\n";
    return log;
}

// Counts the paints of a predictions window whose box is still empty.
class EmptyListingPaints final : public QObject {
public:
    EmptyListingPaints() { qApp->installEventFilter(this); }
    ~EmptyListingPaints() override { qApp->removeEventFilter(this); }

    int count = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* listing = qobject_cast<scores::Tpredictions*>(static_cast<QWidget*>(watched)->window());
        auto* memo = listing ? listing->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")) : nullptr;
        count += memo && memo->document()->isEmpty();
        return false;
    }
};

// Notes whether the busy cursor was on when an error box was shown.
class CursorAtErrorBox final : public QObject {
public:
    CursorAtErrorBox() { qApp->installEventFilter(this); }
    ~CursorAtErrorBox() override { qApp->removeEventFilter(this); }

    int boxes = 0;
    bool busy = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
            ++boxes;
            busy = busy || QGuiApplication::overrideCursor();
        }
        return false;
    }
};

// Queues a click on a button as the window system delivers one: it waits in
// the window system's queue until the program next takes its input.
void QueueClick(QWidget* button)
{
    QWidget* top = button->window();
    QWindow* window = top->windowHandle();
    const QPointF at = button->mapTo(top, button->rect().center());
    const QPointF global = window->mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

// Runs a hook once, when a new predictions window is shown: before the
// window system has made it the active window.
class AtListingShown final : public QObject {
public:
    explicit AtListingShown(std::function<void()> hook) : hook_(std::move(hook)) { qApp->installEventFilter(this); }
    ~AtListingShown() override { qApp->removeEventFilter(this); }

    bool ran = false;
    bool activeThen = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!ran && event->type() == QEvent::Show && qobject_cast<scores::Tpredictions*>(watched)) {
            ran = true;
            activeThen = static_cast<QWidget*>(watched)->isActiveWindow();
            hook_();
        }
        return false;
    }

private:
    std::function<void()> hook_;
};

QPlainTextEdit* Memo(QWidget* window) { return Control<QPlainTextEdit>(window, "Memo1"); }

// The rows of the box as drawn.
QImage Drawn(QPlainTextEdit* memo) { return memo->viewport()->grab().toImage(); }

// Whether two drawings of a box show the same rows: the same pixels, or the
// same pixels one of them a pixel lower. How far down the rows in view sit,
// to the fraction of a pixel, depends on the way the box was scrolled there
// (Qt keeps the fraction of the distance it went); a row is 13 pixels high,
// so a shift of one pixel is no other row.
bool SameRowsInView(const QImage& drawn, const QImage& expected)
{
    if (drawn.size() != expected.size())
        return false;
    const int height = drawn.height();
    for (const int shift : {0, 1, -1}) {
        const int top = std::max(0, shift);
        const int bottom = height + std::min(0, shift);
        if (drawn.copy(0, top, drawn.width(), bottom - top) == expected.copy(0, top - shift, drawn.width(), bottom - top))
            return true;
    }
    return false;
}

}  // namespace

class PredictionsTest : public UiTest::MainWindowCase {
    Q_OBJECT

private:
    void Ask(const QString& question)
    {
        UiTest::TypeInto(window_.get(), "Edit1", question);
        UiTest::Click(window_.get(), "BitBtn1");
    }

private Q_SLOTS:
    void listsTheLogLineByLine_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QStringList>("lines");

        const QString lf(QChar::LineSeparator);
        QTest::newRow("no log") << false << QByteArray() << QStringList();
        QTest::newRow("empty log") << true << QByteArray("") << QStringList();
        QTest::newRow("CR LF lines") << true << QByteArray("one\r\ntwo\r\n") << QStringList{"one", "two"};
        QTest::newRow("last line without a line end")
            << true << QByteArray("one\r\ntwo") << QStringList{"one", "two"};
        QTest::newRow("CR CR LF is a line end and an empty line")
            << true << QByteArray("one\r\r\ntwo\r\n") << QStringList{"one", "", "two"};
        QTest::newRow("a CR alone ends a line; the last one adds no empty line")
            << true << QByteArray("one\rtwo\r") << QStringList{"one", "two"};
        QTest::newRow("bare LF stays inside its line")
            << true << QByteArray("one\ntwo\nthree\n") << QStringList{"one" + lf + "two" + lf + "three" + lf};
        QTest::newRow("nothing after Ctrl-Z")
            << true << QByteArray("one\r\ntwo\x1a\r\nthree\r\n") << QStringList{"one", "two"};
        QTest::newRow("bytes as typed, UTF-8")
            << true << QByteArray("Zo\xc3\xab 6/19/96 Question: O\xc3\xb9? Answer: Yes\r\n")
            << QStringList{QStringLiteral("Zoë 6/19/96 Question: Où? Answer: Yes")};
    }

    void listsTheLogLineByLine()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, log);
        QFETCH(QStringList, lines);
        if (exists)
            log_->WriteLog(log);

        UiTest::ErrorBoxWatcher watcher;
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QCOMPARE(UiTest::Lines(memo), lines);
        // Every line is followed by a line end.
        QCOMPARE(memo->toPlainText().endsWith(u'\n'), !lines.isEmpty());
        QVERIFY(watcher.Boxes().isEmpty());
    }

    void opensShownInPlaceAndUntouchable()
    {
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QWidget* listing = memo->window();
        QVERIFY(listing->isVisible());
        QCOMPARE(listing->windowTitle(), QStringLiteral("Varolune's Predictions"));
        QTRY_COMPARE(listing->frameGeometry(), QRect(200, 104, 435, 300));
        QCOMPARE(memo->geometry(), QRect(0, 0, 425, 273));
        QVERIFY(!memo->isEnabled());
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Nothing in it takes the focus: the keys still go to the main window's field.
        QVERIFY(!listing->isAncestorOf(QApplication::focusWidget()));
    }

    void aSecondListingStacksOnTheFirstWithTheNewLine()
    {
        Ask(QStringLiteral("First?"));
        QPlainTextEdit* first = OpenListing();
        QVERIFY(first);
        const QStringList firstLines = UiTest::Lines(first);
        QCOMPARE(firstLines, QStringList{" 6/19/96 Question: First? Answer: Maybe"});

        if (UiTest::WindowSystemActivates()) {
            window_->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), window_.get());
        }
        Ask(QStringLiteral("Second?"));
        QCOMPARE(UiTest::Lines(first), firstLines);  // not refreshed

        QPlainTextEdit* second = OpenListing();
        QVERIFY(second);
        QVERIFY(second != first);
        QCOMPARE(UiTest::Lines(second), firstLines + QStringList{" 6/19/96 Question: Second? Answer: Maybe"});
        QVERIFY(first->window()->isVisible());
        QTRY_COMPARE(second->window()->frameGeometry(), first->window()->frameGeometry());
        QCOMPARE(scores::predictions.data(), second->window());
    }

    void aLongLogShowsItsLastLines()
    {
        QByteArray log;
        for (int i = 1; i <= 500; ++i)
            log += "line " + QByteArray::number(i) + "\r\n";
        log_->WriteLog(log);

        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QCOMPARE(UiTest::Lines(memo).size(), 500);
        QCOMPARE(memo->textCursor().position(), memo->document()->characterCount() - 1);
        QVERIFY(memo->viewport()->rect().contains(memo->cursorRect()));
        const QTextBlock lastLine = memo->document()->lastBlock().previous();
        QCOMPARE(lastLine.text(), QStringLiteral("line 500"));
        QVERIFY(memo->viewport()->rect().contains(memo->cursorRect(QTextCursor(lastLine))));
    }

    void aLogLargerThanTheBoxTakesShowsTheSameRowsAsAWholeListing()
    {
        // More lines and more text than the box keeps, of every width: some
        // take one row, some several, and the last rows are those of long
        // lines before short ones.
        QStringList all;
        QByteArray log;
        const qsizetype total = UiTest::ListingMaxLines + 1500;
        for (qsizetype i = 0; i < total; ++i) {
            QString line = QStringLiteral("Ann 6/19/96 Question: number %1? Answer: Maybe").arg(i);
            if (i % 7 == 3 || i == total - 3)
                line += QStringLiteral(" and on").repeated(static_cast<int>(i % 300));
            if (i % 11 == 5)
                line.clear();
            all.append(line);
            log += line.toUtf8() + "\r\n";
        }
        QVERIFY(log.size() > UiTest::ListingMaxBytes);
        log_->WriteLog(log);

        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QVERIFY(QTest::qWaitForWindowExposed(memo->window()));
        const QStringList shown = UiTest::Lines(memo);
        QVERIFY(shown.size() >= UiTest::ListingMinLines);
        QVERIFY(shown.size() < all.size());
        QCOMPARE(shown, all.mid(all.size() - shown.size()));
        QCOMPARE(memo->textCursor().position(), memo->document()->characterCount() - 1);
        QVERIFY(memo->verticalScrollBar()->value() > 0);  // the rows in view are not the first ones
        const QImage kept = Drawn(memo);

        // The same box, given the whole log as it would take it, shows the
        // very same rows.
        memo->setPlainText(all.join(u'\n') + u'\n');
        memo->moveCursor(QTextCursor::End);
        memo->ensureCursorVisible();
        QCOMPARE(UiTest::Lines(memo), all);
        QVERIFY(SameRowsInView(kept, Drawn(memo)));
    }

    void whileReadingItPaintsButHoldsTheUsersInput()
    {
        const QByteArray log = SlowLogRecords();
        log_->WriteLog(log);
        UiTest::TypeInto(window_.get(), "Edit1", QStringLiteral("Meanwhile?"));
        auto* ask = Control<QPushButton>(window_.get(), "BitBtn1");
        QVERIFY(ask);

        // A click on Ask arrives from the window system early in the read.
        SlowLog files;
        int readsWhenClicked = 0;
        files.beforeRead = [&](int read) {
            if (read != 20)
                return;
            readsWhenClicked = read;
            QueueClick(ask);
        };
        Platform::ScopedPlatform platform(nullptr, nullptr, &files);
        EmptyListingPaints paints;
        UiTest::ErrorBoxWatcher watcher;
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QCOMPARE(readsWhenClicked, 20);
        QVERIFY2(files.reads > 200, "the read lasted long enough for the click to be seen");

        // The window was drawn before it was filled; the Ask came after the
        // read, and the listing does not hold its record.
        QVERIFY(paints.count > 0);
        QTRY_COMPARE(files.calls, (QStringList{"open", "close", "append"}));
        QVERIFY(watcher.Boxes().isEmpty());
        QCOMPARE(Control<QLineEdit>(window_.get(), "Edit2")->text(), QStringLiteral("Maybe"));
        QCOMPARE(log_->ReadLog(), log + " 6/19/96 Question: Meanwhile? Answer: Maybe\r\n");
        QCOMPARE(UiTest::Lines(memo).size(), 1000);
        QCOMPARE(UiTest::Lines(memo).last(), QStringLiteral("Ann 6/19/96 Question: #0999? Answer: No"));
    }

    // The new window waits for the window system to make it active before
    // it reads; a click that arrives meanwhile waits as well, until the
    // listing is filled.
    void whileWaitingToBecomeActiveItHoldsTheUsersInput()
    {
        const QByteArray before("Ann 6/19/96 Question: Before? Answer: Yes\r\n");
        log_->WriteLog(before);
        UiTest::TypeInto(window_.get(), "Edit1", QStringLiteral("Meanwhile?"));
        auto* ask = Control<QPushButton>(window_.get(), "BitBtn1");
        QVERIFY(ask);

        AtListingShown clickAsk([ask] { QueueClick(ask); });
        UiTest::ErrorBoxWatcher watcher;
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QVERIFY(clickAsk.ran);
        QVERIFY2(!clickAsk.activeThen, "the listing was active at once: nothing was waited for");

        QCOMPARE(UiTest::Lines(memo), QStringList{"Ann 6/19/96 Question: Before? Answer: Yes"});
        QTRY_COMPARE(log_->ReadLog(), before + " 6/19/96 Question: Meanwhile? Answer: Maybe\r\n");
        QVERIFY(watcher.Boxes().isEmpty());
    }

    // Empty lines have no bytes of their own, but their line ends count
    // towards the next round of painting: a log of nothing else is drawn
    // while it is read, and the read notices that its window was closed.
    void aLogOfEmptyLinesStillPaintsAndNoticesTheClose()
    {
        log_->WriteLog(QByteArray("\r\n").repeated(40'000));  // some 625 reads on the slow disk

        // Its box asked to repaint at the 20th read, the window is painted by
        // the time of the 120th, 100 ms or more later, when a timer closes it.
        SlowLog files;
        EmptyListingPaints paints;
        int paintsAtRead20 = -1, paintsAtRead120 = -1;
        files.beforeRead = [&](int read) {
            if (read == 20) {
                paintsAtRead20 = paints.count;
                Memo(scores::predictions)->viewport()->update();
            } else if (read == 120) {
                paintsAtRead120 = paints.count;
                QTimer::singleShot(0, window_.get(), [] { scores::predictions->close(); });
            }
        };
        Platform::ScopedPlatform platform(nullptr, nullptr, &files);
        UiTest::ErrorBoxWatcher watcher;
        UiTest::ChooseMenuItem(window_.get(), "View1", "Scores1");

        QVERIFY(paintsAtRead20 >= 0 && paintsAtRead120 >= 0);
        QVERIFY2(paintsAtRead120 > paintsAtRead20, "the window was not painted again during the read");
        QVERIFY2(files.reads < 400, "the read went on after the window was closed");
        QCOMPARE(files.calls, (QStringList{"open", "close"}));
        QVERIFY(watcher.Boxes().isEmpty());
    }

    // The box keeps no more than ListingMaxBytes of text (a line end counting
    // one byte): a tail of lines of exactly that size keeps its first line,
    // one byte more loses it.
    void theByteLimitKeepsATailThatFitsItExactly_data()
    {
        QTest::addColumn<int>("overrun");
        QTest::addColumn<bool>("keepsItsFirstLine");
        QTest::newRow("exactly the limit") << 0 << true;
        QTest::newRow("one byte over") << 1 << false;
    }

    void theByteLimitKeepsATailThatFitsItExactly()
    {
        QFETCH(int, overrun);
        QFETCH(bool, keepsItsFirstLine);
        constexpr qsizetype tailLines = 1024;
        constexpr qsizetype lineLength = UiTest::ListingMaxBytes / tailLines - 1;  // and its line end
        static_assert(tailLines * (lineLength + 1) == UiTest::ListingMaxBytes);
        static_assert(tailLines > UiTest::ListingMinLines && tailLines <= UiTest::ListingMaxLines);

        QByteArray log("the line before\r\n");
        QStringList tail;
        for (qsizetype i = 0; i < tailLines; ++i) {
            const qsizetype length = lineLength + (i == 0 ? overrun : 0);
            tail.append(QStringLiteral("line %1 ").arg(i, 4, 10, QLatin1Char('0')).leftJustified(length, u'.'));
            log += tail.last().toLatin1() + "\r\n";
        }
        log_->WriteLog(log);

        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QCOMPARE(UiTest::Lines(memo), keepsItsFirstLine ? tail : tail.mid(1));
    }

    void theCursorIsBusyOnceTheReadLastsUntilTheListingIsFilled_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("failingRead");  // 0: none
        QTest::addColumn<bool>("busy");        // whether the cursor turns busy
        // A few reads: over before a person would notice the wait.
        QTest::newRow("a short log") << 10 << 0 << false;
        // Some 320 reads of at least a millisecond each.
        QTest::newRow("a long log") << 1000 << 0 << true;
        QTest::newRow("a read that fails late") << 1000 << 300 << true;
    }

    void theCursorIsBusyOnceTheReadLastsUntilTheListingIsFilled()
    {
        QFETCH(int, records);
        QFETCH(int, failingRead);
        QFETCH(bool, busy);
        log_->WriteLog(SlowLogRecords(records));

        const auto busyNow = [] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            return cursor && cursor->shape() == Qt::WaitCursor;
        };
        SlowLog files;
        int firstBusyRead = 0;
        int busyReads = 0;
        bool busyWhenFilled = false;
        // From the command to the first read seen with the busy cursor: a
        // slow machine only makes it longer.
        std::chrono::steady_clock::time_point commanded;
        std::chrono::steady_clock::duration busyAfter{};
        files.failingRead = failingRead;
        files.beforeRead = [&](int read) {
            if (read == 1) {
                // The new window is there, its box still empty.
                QPlainTextEdit* memo = Memo(scores::predictions);
                QVERIFY(memo && memo->document()->isEmpty());
                connect(memo, &QPlainTextEdit::textChanged, memo, [&] { busyWhenFilled = busyNow(); });
            }
            if (busyNow()) {
                if (!firstBusyRead) {
                    firstBusyRead = read;
                    busyAfter = std::chrono::steady_clock::now() - commanded;
                }
                ++busyReads;
            }
        };
        Platform::ScopedPlatform platform(nullptr, nullptr, &files);
        CursorAtErrorBox atBox;
        UiTest::ErrorBoxWatcher watcher;
        commanded = std::chrono::steady_clock::now();
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);

        QVERIFY(files.reads > 0);
        QCOMPARE(UiTest::Lines(memo).isEmpty(), false);
        if (busy) {
            // Not at once, and from then on until the box was filled.
            QVERIFY2(firstBusyRead > 1, qPrintable(QString::number(firstBusyRead)));
            QVERIFY2(busyAfter >= ListingPace::BusyAfter,
                     qPrintable(QStringLiteral("busy %1 ms after the command")
                                    .arg(std::chrono::duration_cast<std::chrono::milliseconds>(busyAfter).count())));
            QCOMPARE(busyReads, files.reads - firstBusyRead + 1);
            QVERIFY(busyWhenFilled);
        } else {
            QCOMPARE(busyReads, 0);
            QVERIFY(!busyWhenFilled);
        }
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(watcher.Boxes().size(), failingRead ? 1 : 0);
        QCOMPARE(atBox.boxes, failingRead ? 1 : 0);
        QVERIFY(!atBox.busy);  // the box comes after the listing
    }

    void aListingGoneWhileReadingEndsTheReadQuietly_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("readToTheEnd");
        QTest::newRow("the listing closed") << "close listing" << false;
        QTest::newRow("the listing destroyed") << "delete listing" << false;
        // With no event loop running here, closing the main window does not
        // end the program: the listing goes on.
        QTest::newRow("the main window closed") << "close main" << true;
    }

    void aListingGoneWhileReadingEndsTheReadQuietly()
    {
        QFETCH(QString, what);
        QFETCH(bool, readToTheEnd);
        log_->WriteLog(SlowLogRecords());

        SlowLog files;
        files.beforeRead = [&](int read) {
            if (read != 20)
                return;
            // As a timer of the program would, in the middle of the read.
            QTimer::singleShot(0, window_.get(), [this, what] {
                if (what == QLatin1String("close listing"))
                    scores::predictions->close();
                else if (what == QLatin1String("delete listing"))
                    delete scores::predictions;
                else
                    window_->close();
            });
        };
        Platform::ScopedPlatform platform(nullptr, nullptr, &files);
        UiTest::ErrorBoxWatcher watcher;
        const QPointer<scores::Tpredictions> before = scores::predictions;
        UiTest::ChooseMenuItem(window_.get(), "View1", "Scores1");

        QCOMPARE(files.calls, (QStringList{"open", "close"}));
        QVERIFY(watcher.Boxes().isEmpty());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(files.reads > 300, readToTheEnd);
        if (what == QLatin1String("delete listing")) {
            QVERIFY(!scores::predictions);
        } else {
            QVERIFY(scores::predictions && scores::predictions != before);
            // It keeps the lines read before it was closed.
            const QStringList shown = UiTest::Lines(Memo(scores::predictions));
            QCOMPARE(shown.size() == 1000, readToTheEnd);
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.first(), QStringLiteral("Ann 6/19/96 Question: #0000? Answer: No"));
        }
    }

    void aFailedReadKeepsTheLinesBeforeIt()
    {
        QStringList all;
        QByteArray log;
        for (int i = 0; i < 10; ++i) {
            all.append(QStringLiteral("prediction number %1 ....").arg(i));  // 27 bytes, 29 with CR LF
            log += all.last().toUtf8() + "\r\n";
        }
        log_->WriteLog(log);

        TestSupport::FailingRead files(2);
        Platform::ScopedPlatform platform(nullptr, nullptr, &files);
        UiTest::ErrorBoxWatcher watcher;
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);

        QCOMPARE(watcher.Boxes().size(), 1);
        QCOMPARE(watcher.Boxes().first().text, QStringLiteral("I/O error 32."));
        QVERIFY(memo->window()->isVisible());
        const QStringList shown = UiTest::Lines(memo);
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown.size() < all.size());
        QCOMPARE(shown, all.mid(0, shown.size()));
    }
};

VAROLUNE_UI_TEST_MAIN(PredictionsTest)
#include "PredictionsTest.moc"
