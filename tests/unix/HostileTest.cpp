// Hostile logs and bad input through the real windows: whatever the log
// holds or is, and whatever lands in the fields, the program neither crashes
// nor hangs, lists what the reading rules give, and stores the typed text
// byte for byte. The large logs are made here, at run time.

#include "EndlessLine.h"
#include "ForwardingFiles.h"
#include "UiTest.h"
#include "Watchdog.h"

#include "scores.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

using UiTest::Click;
using UiTest::Control;

namespace {

// Far longer than any of these logs takes to open, even in a sanitizer
// build; a listing that hangs cannot pass.
constexpr qint64 OpenBudgetMs = 60'000;

const QString Record = QStringLiteral(" 6/19/96 Question: %1 Answer: Maybe");

QByteArray RecordBytes(const QString& name, const QString& question)
{
    return name.toUtf8() + Record.arg(question).toUtf8() + "\r\n";
}

// A text of exactly `length` characters, made of `piece` over and over.
QString Filled(const QString& piece, qsizetype length)
{
    return piece.repeated(length / piece.size() + 1).left(length);
}

// The native file layer, except that the log is deleted right before it is
// opened, as another program might after the existence test.
class DeletedBeforeOpen final : public TestSupport::ForwardingFiles {
public:
    int deleted = 0;

    Platform::Failure OpenRead(const std::string& path, Platform::FileHandle& handle) override
    {
        Delete(path);
        return ForwardingFiles::OpenRead(path, handle);
    }
    Platform::Failure OpenAppend(const std::string& path, Platform::FileHandle& handle) override
    {
        Delete(path);
        return ForwardingFiles::OpenAppend(path, handle);
    }

private:
    void Delete(const std::string& path)
    {
        if (std::remove(path.c_str()) == 0)
            ++deleted;
    }
};

QPlainTextEdit* Memo(QWidget* window) { return Control<QPlainTextEdit>(window, "Memo1"); }

// A log of one line of hundreds of megabytes, whose record ends were turned
// into bare LFs, and what listing it may cost in memory: holding that line,
// or a good part of it, goes far beyond.
constexpr std::uint64_t EndlessLineBytes = 300'000'000;
constexpr std::size_t ListingMemoryBound = std::size_t{64} << 20;

// The native file layer, counting the reads of the log and running a test's
// hook before each.
class CountedReads final : public TestSupport::ForwardingFiles {
public:
    std::function<void(std::int64_t read)> beforeRead;
    std::int64_t reads = 0;

    Platform::Failure Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override
    {
        ++reads;
        if (beforeRead)
            beforeRead(reads);
        return ForwardingFiles::Read(handle, buffer, count, got);
    }
};

// What the test puts where the log should be.
enum class InPlace { Directory, Link, LinkToItself, Pipe };

// The type of the file at the path itself, a link not followed; 0: nothing there.
mode_t FileTypeAt(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

}  // namespace

Q_DECLARE_METATYPE(InPlace)

class HostileTest : public UiTest::MainWindowCase {
    Q_OBJECT

private:
    QLineEdit* Edit(const char* name) { return Control<QLineEdit>(window_.get(), name); }

    // Asks through the main window, made active again first.
    void Ask(const QString& question)
    {
        window_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window_.get());
        UiTest::TypeInto(window_.get(), "Edit1", question);
        Click(window_.get(), "BitBtn1");
    }

    static void VerifyTheEndIsInView(QPlainTextEdit* memo)
    {
        QCOMPARE(memo->textCursor().position(), memo->document()->characterCount() - 1);
        QVERIFY(memo->viewport()->rect().contains(memo->cursorRect()));
    }

private Q_SLOTS:
    void hostileLogsAreListedByTheRules_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QStringList>("lines");

        // Each byte that is no part of a character shows as one replacement
        // character; the lines around it and their number stay as they are.
        const QString bad(QChar::ReplacementCharacter);
        QTest::newRow("invalid UTF-8")
            << QByteArray("ok\r\n"
                          "\xff\xfe\r\n"
                          "cut \xe2\x82\r\n"
                          "overlong \xc0\xaf!\r\n"
                          "surrogate \xed\xa0\x80!\r\n"
                          "stray \x80\xbf!\r\n"
                          "cut before a bare LF \xe2\x80\nend\r\n"
                          "cut at the end \xf0\x9f\x98")
            << QStringList{QStringLiteral("ok"),
                           bad + bad,
                           QStringLiteral("cut ") + bad + bad,
                           QStringLiteral("overlong ") + bad + bad + u'!',
                           QStringLiteral("surrogate ") + bad + bad + bad + u'!',
                           QStringLiteral("stray ") + bad + bad + u'!',
                           QStringLiteral("cut before a bare LF ") + bad + bad + QChar(QChar::LineSeparator) + QStringLiteral("end"),
                           QStringLiteral("cut at the end ") + bad + bad + bad};

        const QChar nul(u'\0');
        QTest::newRow("NUL bytes") << QByteArray("\0\0\r\na\0b\r\n\0", 10)
                                   << QStringList{QString(2, nul), QStringLiteral("a") + nul + QStringLiteral("b"), QString(nul)};

        QTest::newRow("byte 26 at the very start")
            << QByteArray("\x1a" "Ann 6/19/96 Question: Hidden? Answer: Yes\r\n") << QStringList();

        // The text box would end a line at these three; they stay inside it.
        QTest::newRow("characters the text box takes as line ends")
            << QByteArray("a\xe2\x80\xa9" "b\xef\xb7\x90" "c\xef\xb7\x91" "d\r\nnext\r\n")
            << QStringList{QStringLiteral("a\u2028b") + bad + QStringLiteral("c") + bad + QStringLiteral("d"),
                           QStringLiteral("next")};

        QTest::newRow("a byte-order mark begins the first line")
            << QByteArray("\xef\xbb\xbf" "Ann\r\n\xef\xbb\xbf" "Bo\r\n")
            << QStringList{QStringLiteral("\uFEFFAnn"), QStringLiteral("\uFEFFBo")};

        QTest::newRow("a million empty lines: the last the box takes")
            << QByteArray("\r\n").repeated(1'000'000) << QStringList(UiTest::ListingMaxLines);

        // Of a line longer than the box takes, its end.
        const QByteArray words = QByteArray("many words ").repeated(400'000) + "the end";
        QTest::newRow("a line of several megabytes")
            << "before\r\n" + words + "\r\nafter\r\n"
            << QStringList{QStringLiteral("before"), QString::fromLatin1(words.right(UiTest::ListingMaxLineBytes)),
                           QStringLiteral("after")};
        const QByteArray digits = QByteArray("0123456789").repeated(400'000) + "!";
        QTest::newRow("several megabytes without a space")
            << digits << QStringList{QString::fromLatin1(digits.right(UiTest::ListingMaxLineBytes))};
        // Cut inside a character of four bytes: none of its bytes is shown.
        const QString smile = QStringLiteral("\U0001F600");
        static_assert(UiTest::ListingMaxLineBytes % 4 == 0);
        QTest::newRow("a long line of characters of four bytes")
            << smile.repeated(70'000).toUtf8() + "!\r\n"
            << QStringList{smile.repeated(UiTest::ListingMaxLineBytes / 4 - 1) + u'!'};

        // Of more lines than the box takes, the last ones.
        QTest::newRow("more lines than the box takes")
            << "dropped\r\n" + QByteArray("\r\n").repeated(UiTest::ListingMaxLines - 1) + "last\r\n"
            << QStringList(UiTest::ListingMaxLines - 1) + QStringList{QStringLiteral("last")};
        // Lines of 1,000 bytes (1,001 with their line end in the box).
        QByteArray longLog;
        QStringList lastLongLines;
        const qsizetype kept = UiTest::ListingMaxBytes / 1001;
        const qsizetype total = kept + 500;
        for (qsizetype i = 0; i < total; ++i) {
            const QByteArray line = QByteArray::number(i).rightJustified(8, '0') + QByteArray(992, 'y');
            longLog += line + "\r\n";
            if (i >= total - kept)
                lastLongLines.append(QString::fromLatin1(line));
        }
        QTest::newRow("more text than the box takes") << longLog << lastLongLines;
        // Lines so long that the limit on bytes would leave too few rows to
        // fill the box: the last ListingMinLines stay whatever their length.
        QByteArray wideLog;
        QStringList lastWideLines;
        const qsizetype wideTotal = 3 * UiTest::ListingMinLines;
        for (qsizetype i = 0; i < wideTotal; ++i) {
            const QByteArray line = QByteArray::number(i).rightJustified(8, '0') + QByteArray(20'000, 'w');
            wideLog += line + "\r\n";
            if (i >= wideTotal - UiTest::ListingMinLines)
                lastWideLines.append(QString::fromLatin1(line));
        }
        QVERIFY(UiTest::ListingMinLines * 20'009 > UiTest::ListingMaxBytes);
        QTest::newRow("lines too long for the bytes the box takes") << wideLog << lastWideLines;
    }

    void hostileLogsAreListedByTheRules()
    {
        QFETCH(QByteArray, log);
        QFETCH(QStringList, lines);
        log_->WriteLog(log);
        QCOMPARE(QFileInfo(log_->LogPath()).size(), log.size());

        UiTest::ErrorBoxWatcher watcher;
        QElapsedTimer opening;
        opening.start();
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QVERIFY2(opening.elapsed() < OpenBudgetMs, qPrintable(QString::number(opening.elapsed()) + QStringLiteral(" ms")));
        QVERIFY(watcher.Boxes().isEmpty());
        QVERIFY(memo->window()->isVisible());
        QCOMPARE(UiTest::Lines(memo), lines);
        VerifyTheEndIsInView(memo);
        QCOMPARE(log_->ReadLog(), log);  // reading changes nothing

        // The program goes on: a question is still saved, after the old text.
        Ask(QStringLiteral("Still here?"));
        QVERIFY(watcher.Boxes().isEmpty());
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("Maybe"));
        QVERIFY(log_->ReadLog().endsWith(RecordBytes({}, QStringLiteral("Still here?"))));
    }

    // Read to its end in a child process, whose peak memory the system
    // counts; one that grows past the bound is stopped there and then.
    void anEndlessLineIsListedInBoundedMemory()
    {
        const TestSupport::EndlessLine line = TestSupport::WriteEndlessLine(
            QFile::encodeName(log_->LogPath()).toStdString(), "before\r\n", EndlessLineBytes, UiTest::ListingMaxLineBytes);
        QString end = QString::fromLatin1(line.tail);
        end.replace(u'\n', QChar(QChar::LineSeparator));
        const QStringList expected{QStringLiteral("before"), end};

        TestSupport::WatchdogLimits limits;
        limits.deadline = std::chrono::seconds(45);
        limits.memoryBytes = ListingMemoryBound;
        const TestSupport::Watched watched = TestSupport::UnderWatchdog(
            "listing a log of one endless line",
            [this, &expected](const TestSupport::Say& say) {
                QPlainTextEdit* memo = OpenListing();
                if (!memo)
                    throw std::runtime_error("no listing opened");
                const QStringList lines = UiTest::Lines(memo);
                if (lines != expected)
                    throw std::runtime_error("listed " + std::to_string(lines.size()) + " lines, not the end of the line");
                say("listed");
            },
            limits);
        QVERIFY2(watched.finished, watched.stopped.c_str());
        QCOMPARE(QString::fromStdString(watched.said), QStringLiteral("listed"));
        qInfo("peak resident memory %.1f MiB above the start", watched.peakGrowthBytes / 1048576.0);
        QVERIFY2(watched.peakGrowthBytes <= ListingMemoryBound,
                 qPrintable(QStringLiteral("peak %1 MiB above the start").arg(watched.peakGrowthBytes >> 20)));
    }

    // Closed in the middle of an endless line, as a timer of the program
    // would close it, the listing stops reading at its next round, not at
    // the line's end: it keeps the lines before and nothing of that line.
    void aCloseDuringAnEndlessLineEndsTheReadAtOnce()
    {
        TestSupport::WriteEndlessLine(QFile::encodeName(log_->LogPath()).toStdString(), "before\r\n", EndlessLineBytes, 0);
        const std::int64_t logReads = EndlessLineBytes / 128;

        CountedReads files;
        std::int64_t closedAt = 0;
        files.beforeRead = [&](std::int64_t read) {
            if (read != 1000)
                return;
            closedAt = read;
            QTimer::singleShot(0, window_.get(), [] { scores::predictions->close(); });
        };
        Platform::ScopedPlatform platform(nullptr, nullptr, &files);
        UiTest::ErrorBoxWatcher watcher;
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);

        QCOMPARE(closedAt, 1000);
        QVERIFY2(files.reads < logReads / 4,
                 qPrintable(QStringLiteral("%1 reads after the close, of %2").arg(files.reads - closedAt).arg(logReads)));
        QVERIFY(memo->window()->isHidden());
        QCOMPARE(UiTest::Lines(memo), QStringList{QStringLiteral("before")});
        QVERIFY(watcher.Boxes().isEmpty());
    }

    void logsThatAreNoPlainFile_data()
    {
        QTest::addColumn<InPlace>("inPlace");
        QTest::addColumn<QByteArray>("elsewhere");  // the file a link names, before; null: none
        QTest::addColumn<QString>("listBox");       // empty: no box
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("askBox");  // empty: no box
        QTest::addColumn<QByteArray>("elsewhereAfter");

        // A link stays a link, and a record goes to the file it names.
        const QByteArray elsewhere("Eve 6/19/96 Question: Elsewhere? Answer: Yes\r\n");
        const QString elsewhereLine = QStringLiteral("Eve 6/19/96 Question: Elsewhere? Answer: Yes");
        const QByteArray record = RecordBytes({}, QStringLiteral("Will it rain?"));
        QTest::newRow("a directory") << InPlace::Directory << QByteArray() << QString() << QStringList()
                                     << "File access denied." << QByteArray();
        QTest::newRow("a link to a file elsewhere") << InPlace::Link << elsewhere << QString()
                                                    << QStringList{elsewhereLine} << QString() << elsewhere + record;
        QTest::newRow("a link to nothing")
            << InPlace::Link << QByteArray() << QString() << QStringList() << QString() << record;
        QTest::newRow("a link to itself") << InPlace::LinkToItself << QByteArray() << QString() << QStringList()
                                          << "Invalid filename." << QByteArray();
        // A named pipe is no file: refused at once, listing and Ask alike.
        QTest::newRow("a named pipe without a writer") << InPlace::Pipe << QByteArray() << "File access denied."
                                                       << QStringList() << "File access denied." << QByteArray();
    }

    void logsThatAreNoPlainFile()
    {
        QFETCH(InPlace, inPlace);
        QFETCH(QByteArray, elsewhere);
        QFETCH(QString, listBox);
        QFETCH(QStringList, lines);
        QFETCH(QString, askBox);
        QFETCH(QByteArray, elsewhereAfter);

        const QByteArray path = QFile::encodeName(log_->LogPath());
        QTemporaryDir elsewhereDir;
        const QString target = elsewhereDir.filePath(QStringLiteral("other.txt"));
        if (!elsewhere.isNull()) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(elsewhere);
        }
        switch (inPlace) {
        case InPlace::Directory:
            QVERIFY(QDir().mkpath(log_->LogPath()));
            break;
        case InPlace::Link:
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), path.constData()), 0);
            break;
        case InPlace::LinkToItself:
            QCOMPARE(::symlink(path.constData(), path.constData()), 0);
            break;
        case InPlace::Pipe:
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
            break;
        }
        const mode_t typeBefore = FileTypeAt(path);

        UiTest::ErrorBoxWatcher watcher;
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        const qsizetype listingBoxes = listBox.isEmpty() ? 0 : 1;
        QCOMPARE(watcher.Boxes().size(), listingBoxes);
        if (listingBoxes > 0)
            QCOMPARE(watcher.Boxes().first().text, listBox);
        QCOMPARE(UiTest::Lines(memo), lines);

        Ask(QStringLiteral("Will it rain?"));
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("Maybe"));
        if (askBox.isEmpty()) {
            QCOMPARE(watcher.Boxes().size(), listingBoxes);
        } else {
            QCOMPARE(watcher.Boxes().size(), listingBoxes + 1);
            QCOMPARE(watcher.Boxes().last().text, askBox);
        }

        // What stands in the log's place stays what it was.
        QCOMPARE(FileTypeAt(path), typeBefore);
        QFile file(target);
        QCOMPARE(file.open(QIODevice::ReadOnly), !elsewhereAfter.isNull());
        QCOMPARE(file.readAll(), elsewhereAfter);
    }

    void aLogDeletedBeforeTheOpenGivesFileNotFound_data()
    {
        QTest::addColumn<bool>("byAsk");
        QTest::newRow("View > Predictions") << false;
        QTest::newRow("Ask") << true;
    }

    void aLogDeletedBeforeTheOpenGivesFileNotFound()
    {
        QFETCH(bool, byAsk);
        log_->WriteLog(RecordBytes(QStringLiteral("Ann"), QStringLiteral("Rain?")));

        DeletedBeforeOpen files;
        Platform::ScopedPlatform platform(nullptr, nullptr, &files);
        UiTest::ErrorBoxWatcher watcher;
        QPointer<QWidget> listing;
        if (byAsk) {
            Ask(QStringLiteral("Sun?"));
        } else {
            QPlainTextEdit* memo = OpenListing();
            QVERIFY(memo);
            listing = memo->window();
        }

        QCOMPARE(files.deleted, 1);
        QCOMPARE(watcher.Boxes().size(), 1);
        const auto& box = watcher.Boxes().first();
        QCOMPARE(box.caption, QStringLiteral("Quenwick Varolune"));
        QCOMPARE(box.text, QStringLiteral("File not found."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(box.enabledWindows.isEmpty());
        QCOMPARE(log_->Entries(), QStringList());  // nothing made in its place
        if (byAsk) {
            QCOMPARE(Edit("Edit2")->text(), QStringLiteral("Maybe"));
            QCOMPARE(Edit("Edit1")->text(), QStringLiteral("Sun?"));
        } else {
            QVERIFY(listing && listing->isVisible() && listing->isEnabled());
            QCOMPARE(UiTest::Lines(Memo(listing)), QStringList());
        }
    }

    void pastedAndTypedTextIsStoredAsIs_data()
    {
        QTest::addColumn<QString>("pasted");    // into the question field
        QTest::addColumn<QString>("name");      // typed
        QTest::addColumn<QString>("question");  // what the field then holds
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("listed");

        // The field holds `question`; the record and the listed line carry
        // it with the typed name.
        const auto row = [](const char* title, const QString& pasted, const QString& name, const QString& question,
                            const QString& listedQuestion) {
            QTest::newRow(title) << pasted << name << question << RecordBytes(name, question)
                                 << name + Record.arg(listedQuestion);
        };
        const auto asIs = [&row](const char* title, const QString& pasted, const QString& name) {
            row(title, pasted, name, pasted, pasted);
        };

        asIs("32,767 characters without a space", Filled(QStringLiteral("Rain"), 32'767), QStringLiteral("Ann"));
        const QString overlong = Filled(QStringLiteral("Will it rain? "), 40'000);
        row("more than the field takes: its first 32,767", overlong, {}, overlong.left(32'767),
            overlong.left(32'767));
        asIs("control characters", QStringLiteral("a\tb\u0001c\u001b[31md\u007f e\u0085f\u00a0g\u0000h"),
             QStringLiteral("Ann"));
        asIs("non-Latin text",
             QStringLiteral("Будет ли дождь? 明天会下雨吗？ هل ستمطر؟ \U0001F327\uFE0F \u05D0\u05B8"),
             QStringLiteral("Zoë Ωμέγα 李"));
        // Stored whole; of a line of more bytes than the box keeps, the box
        // lists the end, here from a whole character on.
        const QString rain = Filled(QStringLiteral("雨が降りますか"), 32'767);  // three bytes each
        const QByteArray rainLine = RecordBytes(QStringLiteral("李"), rain).chopped(2);
        QVERIFY(rainLine.size() > UiTest::ListingMaxLineBytes);
        const QByteArray rainListed = rainLine.right(UiTest::ListingMaxLineBytes);
        QVERIFY(rainListed.endsWith(" Answer: Maybe") && (rainListed.size() - 14) % 3 == 0);
        QTest::newRow("32,767 non-Latin characters") << rain << QStringLiteral("李") << rain
                                                     << RecordBytes(QStringLiteral("李"), rain)
                                                     << QString::fromUtf8(rainListed);
        asIs("a byte-order mark first", QStringLiteral("\uFEFFRain?"), QStringLiteral("\uFEFFAnn"));

        // The log keeps one record per line: line ends and byte 26 are stored
        // as spaces.
        const QString spaced = QStringLiteral("one\r\ntwo\nthree\u001a four");
        QTest::newRow("line ends and byte 26")
            << spaced << QString() << spaced << RecordBytes({}, QStringLiteral("one  two three  four"))
            << Record.arg(QStringLiteral("one  two three  four"));
        // Stored as typed; the box shows a break inside the line and the
        // replacement character, and the record stays one line.
        const QString breaking = QStringLiteral("a\u2029b\uFDD0c\uFDD1d");
        row("characters the text box takes as line ends", breaking, {}, breaking,
            QStringLiteral("a\u2028b\uFFFDc\uFFFDd"));
    }

    void pastedAndTypedTextIsStoredAsIs()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, name);
        QFETCH(QString, question);
        QFETCH(QByteArray, record);
        QFETCH(QString, listed);

        UiTest::TypeInto(window_.get(), "Edit3", name);
        QCOMPARE(Edit("Edit3")->text(), name);
        QLineEdit* field = Edit("Edit1");
        QTest::mouseClick(field, Qt::LeftButton);
        QApplication::clipboard()->setText(pasted);
        QCOMPARE(QApplication::clipboard()->text(), pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text().size(), question.size());
        QCOMPARE(field->text(), question);

        UiTest::ErrorBoxWatcher watcher;
        Click(window_.get(), "BitBtn1");
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("Maybe"));
        QCOMPARE(field->text(), QString());
        QCOMPARE(log_->ReadLog(), record);

        QElapsedTimer opening;
        opening.start();
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QVERIFY2(opening.elapsed() < OpenBudgetMs, qPrintable(QString::number(opening.elapsed()) + QStringLiteral(" ms")));
        QCOMPARE(UiTest::Lines(memo), QStringList{listed});
        VerifyTheEndIsInView(memo);
        QVERIFY(watcher.Boxes().isEmpty());
    }
};

VAROLUNE_UI_TEST_MAIN(HostileTest)
#include "HostileTest.moc"
