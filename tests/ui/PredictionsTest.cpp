// The predictions window: what it lists, in which state, and where.

#include "UiTest.h"

#include "IoError.h"
#include "scores.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTest>


using UiTest::Control;

namespace {

// The real file layer, except that one read call fails.
class FailingRead final : public UiTest::NativeFilesForwarder {
public:
    // The count starts at 1: with 2, the first read reaches the real file, the second fails, and
    // later ones go through again.
    explicit FailingRead(int failingCall) : failingCall_(failingCall) {}

    // One counter serves every handle, and a failing call leaves both buffer and got untouched.
    Platform::Failure Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override
    {
        if (++calls_ == failingCall_)
            return IoError::Unlisted(IoCode::SharingViolation);
        return NativeFilesForwarder::Read(handle, buffer, count, got);
    }

private:
    int failingCall_;
    int calls_ = 0;
};

QPlainTextEdit* Memo(QWidget* window) { return Control<QPlainTextEdit>(window, "Memo1"); }

}  // namespace

// Each test starts on a fresh log directory with the main window already up. The log is filled
// either directly through log_ or by asking questions in the window, and is then read back through
// a listing opened from the menu.
class PredictionsTest : public UiTest::MainWindowCase {
    Q_OBJECT

private:
    // Returns the text box of a newly opened listing, or null when the menu choice brought up no
    // new window. Callers must check for null before using it.
    QPlainTextEdit* OpenListing()
    {
        // A guarded pointer, so an earlier window deleted meanwhile turns this null, and a new one
        // at the same address is not mistaken for it.
        const QPointer<scores::Tpredictions> before = scores::predictions;
        UiTest::ChooseMenuItem(window_.get(), "View1", "Scores1");
        if (!scores::predictions || scores::predictions == before)
            return nullptr;
        return Memo(scores::predictions);
    }

    void Ask(const QString& question)
    {
        UiTest::TypeInto(window_.get(), "Edit1", question);
        UiTest::Click(window_.get(), "BitBtn1");
    }

private Q_SLOTS:
    void listsTheLogLineByLine_data()
    {
        // exists tells a missing log from an empty one: when false, nothing is written at all.
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QStringList>("lines");

        // Qt keeps this character inside one text block, so a bare LF shows as a break without
        // starting a new entry.
        const QString lf(QChar::LineSeparator);
        QTest::newRow("no log") << false << QByteArray() << QStringList();
        QTest::newRow("empty log") << true << QByteArray("") << QStringList();
        QTest::newRow("CR LF lines") << true << QByteArray("one\r\ntwo\r\n") << QStringList{"one", "two"};
        QTest::newRow("last line without a line end")
            << true << QByteArray("one\r\ntwo") << QStringList{"one", "two"};
        // The first CR ends "one"; the CR LF after it then ends a line with nothing in it, which
        // gives three entries.
        QTest::newRow("CR CR LF is a line end and an empty line")
            << true << QByteArray("one\r\r\ntwo\r\n") << QStringList{"one", "", "two"};
        QTest::newRow("a CR alone ends a line; the last one adds no empty line")
            << true << QByteArray("one\rtwo\r") << QStringList{"one", "two"};
        QTest::newRow("bare LF stays inside its line")
            << true << QByteArray("one\ntwo\nthree\n") << QStringList{"one" + lf + "two" + lf + "three" + lf};
        // "two" counts as a line although its CR LF comes after the Ctrl-Z.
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
        // Must come before the listing opens, since an open listing is not refreshed.
        if (exists)
            log_->WriteLog(log);

        // Set up before the listing opens, so that a box raised during opening is recorded.
        UiTest::ErrorBoxWatcher watcher;
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QCOMPARE(UiTest::Lines(memo), lines);
        // Every line is followed by a line end.
        QCOMPARE(memo->toPlainText().endsWith(u'\n'), !lines.isEmpty());
        // Holds for the "no log" row too: a missing log gives an empty listing, not an error.
        QVERIFY(watcher.Boxes().isEmpty());
    }

    void opensShownInPlaceAndUntouchable()
    {
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QWidget* listing = memo->window();
        QVERIFY(listing->isVisible());
        QCOMPARE(listing->windowTitle(), QStringLiteral("Varolune's Predictions"));
        // Polled, because the window system may settle the frame only after the window is shown.
        // The box's own geometry is relative to its parent and is compared at once.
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
        // The line begins with a blank because the name before it is empty. The date and the
        // answer come from the fixed clock.
        QCOMPARE(firstLines, QStringList{" 6/19/96 Question: First? Answer: Maybe"});

        // Opening the listing may have taken the activation, which comes back asynchronously, so
        // it is awaited before typing.
        window_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window_.get());
        Ask(QStringLiteral("Second?"));
        QCOMPARE(UiTest::Lines(first), firstLines);  // not refreshed

        QPlainTextEdit* second = OpenListing();
        QVERIFY(second);
        QVERIFY(second != first);
        QCOMPARE(UiTest::Lines(second), firstLines + QStringList{" 6/19/96 Question: Second? Answer: Maybe"});
        QVERIFY(first->window()->isVisible());
        QTRY_COMPARE(second->window()->frameGeometry(), first->window()->frameGeometry());
        // The variable follows the newest listing, while the older window stays open without it.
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
        // characterCount includes the closing paragraph mark, so one less is the last position a
        // cursor can take.
        QCOMPARE(memo->textCursor().position(), memo->document()->characterCount() - 1);
        QVERIFY(memo->viewport()->rect().contains(memo->cursorRect()));
        const QTextBlock lastLine = memo->document()->lastBlock().previous();
        QCOMPARE(lastLine.text(), QStringLiteral("line 500"));
        QVERIFY(memo->viewport()->rect().contains(memo->cursorRect(QTextCursor(lastLine))));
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

        // The log has to be longer than one read takes in; otherwise the second read would find
        // only its end and all ten lines would be listed.
        FailingRead files(2);
        // Declared after files, so it is destroyed first and never outlives the object it points
        // to.
        Platform::ScopedPlatform platform(nullptr, nullptr, &files);
        UiTest::ErrorBoxWatcher watcher;
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);

        // Checked before first(), which must not be called on an empty list.
        QCOMPARE(watcher.Boxes().size(), 1);
        QCOMPARE(watcher.Boxes().first().text, QStringLiteral("I/O error 32."));
        QVERIFY(memo->window()->isVisible());
        const QStringList shown = UiTest::Lines(memo);
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown.size() < all.size());
        // Compares whole entries, so a line cut off where the read failed would not pass.
        QCOMPARE(shown, all.mid(0, shown.size()));
    }
};

// The test object is constructed before UiTest::Main starts the application object, so its members
// must not need one when they are created.
VAROLUNE_UI_TEST_MAIN(PredictionsTest)
#include "PredictionsTest.moc"
