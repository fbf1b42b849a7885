// The main window: the Ask command through the real controls, the error box,
// focus and keys, and the end of the program.

#include "FailingRead.h"
#include "UiTest.h"

#include "Application.h"
#include "IoError.h"
#include "PredictionLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <optional>

using UiTest::Click;
using UiTest::Control;
using UiTest::TypeInto;

class MainWindowTest : public UiTest::MainWindowCase {
    Q_OBJECT

private:
    // Looks the control up afresh at each call, so it follows window_ and must not be used once
    // window_ has been reset.
    QLineEdit* Edit(const char* name) { return Control<QLineEdit>(window_.get(), name); }
    QCheckBox* SaveBox() { return Control<QCheckBox>(window_.get(), "savebox"); }

private Q_SLOTS:
    void askShowsSavesAndClears_data()
    {
        // The names must match the QFETCH names in the test below, and the values of a row must
        // follow in this order with exactly these types.
        QTest::addColumn<uint>("millisecond");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("record");

        QTest::newRow("the worked example") << 8u << QStringLiteral("Will it rain?") << QStringLiteral("Ann")
                                            << QStringLiteral("Maybe")
                                            << QByteArray("Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n");
        QTest::newRow("midnight") << 0u << QStringLiteral("Now?") << QStringLiteral("Bo") << QStringLiteral("Yes")
                                  << QByteArray("Bo 6/19/96 Question: Now? Answer: Yes\r\n");
        // With no name, the space that separates it from the date is still written, so the record
        // begins with a space.
        QTest::newRow("empty name") << 16u << QStringLiteral("Late?") << QString() << QStringLiteral("No")
                                    << QByteArray(" 6/19/96 Question: Late? Answer: No\r\n");
        // An empty question leaves two spaces between "Question:" and "Answer:", one from either
        // side of it.
        QTest::newRow("empty question") << 24u << QString() << QStringLiteral("Cy") << QStringLiteral("Try again")
                                        << QByteArray("Cy 6/19/96 Question:  Answer: Try again\r\n");
        // The record is UTF-8: ë becomes the bytes C3 AB and ù becomes C3 B9. A \x escape swallows
        // any hex digits after it, so the space that follows each pair is what ends it here.
        QTest::newRow("name with spaces, letters beyond ASCII")
            << 8u << QStringLiteral("Où est-il ?") << QStringLiteral("Zoë van Dijk") << QStringLiteral("Maybe")
            << QByteArray("Zo\xc3\xab van Dijk 6/19/96 Question: O\xc3\xb9 est-il ? Answer: Maybe\r\n");
    }

    void askShowsSavesAndClears()
    {
        QFETCH(uint, millisecond);
        QFETCH(QString, question);
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(QByteArray, record);
        // Has to come before the click, since the answer depends on it: 0 gives Yes, 8 Maybe, 16
        // No and 24 Try again. It stays set, so the second question below gets the same answer.
        UiTest::Clock().SetMillisecondOfDay(millisecond);

        TypeInto(window_.get(), "Edit1", question);
        TypeInto(window_.get(), "Edit3", name);
        Click(window_.get(), "BitBtn1");

        QCOMPARE(Edit("Edit2")->text(), answer);
        QCOMPARE(log_->ReadLog(), record);
        QCOMPARE(Edit("Edit1")->text(), QString());
        QCOMPARE(Edit("Edit3")->text(), name);
        QVERIFY(SaveBox()->isChecked());

        // A second question goes after the first record.
        TypeInto(window_.get(), "Edit1", QStringLiteral("Again?"));
        Click(window_.get(), "BitBtn1");
        QVERIFY(log_->ReadLog().startsWith(record));
        QVERIFY(log_->ReadLog().endsWith(" Question: Again? Answer: " + answer.toUtf8() + "\r\n"));
    }

    void untickedSaveWritesNothing()
    {
        // The box starts ticked, so one click unticks it.
        Click(window_.get(), "savebox");
        QVERIFY(!SaveBox()->isChecked());
        TypeInto(window_.get(), "Edit1", QStringLiteral("Will it rain?"));
        Click(window_.get(), "BitBtn1");

        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("Maybe"));
        QCOMPARE(Edit("Edit1")->text(), QString());
        QVERIFY(!SaveBox()->isChecked());
        QCOMPARE(log_->Entries(), QStringList());
    }

    void failingAppendShowsTheErrorBox()
    {
        // A directory where the log should be: the append is refused.
        QVERIFY(QDir().mkpath(log_->LogPath()));
        QPlainTextEdit* memo = OpenListing();  // no lines, no error
        QVERIFY(memo);
        QPointer<QWidget> listing = memo->window();
        QPointer<QWidget> closedAbout = OpenAbout();
        QVERIFY(closedAbout);
        Click(closedAbout, "BitBtn1");
        QVERIFY(!closedAbout->isVisible());
        if (UiTest::WindowSystemActivates()) {
            window_->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), window_.get());
        }

        UiTest::ErrorBoxWatcher watcher;
        TypeInto(window_.get(), "Edit1", QStringLiteral("Will it rain?"));
        Click(window_.get(), "BitBtn1");

        QCOMPARE(watcher.Boxes().size(), 1);
        const auto& box = watcher.Boxes().first();
        QCOMPARE(box.caption, QStringLiteral("Quenwick Varolune"));
        QCOMPARE(box.text, QStringLiteral("File access denied."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.buttonCount, 1);
        QVERIFY(box.enabledWindows.isEmpty());
        QCOMPARE(box.owner, window_.get());
        QCOMPARE(box.transientParent, window_->windowHandle());

        // Afterwards: the windows enabled again, the closed one still closed,
        // the main window active, the answer shown and the question kept.
        QVERIFY(window_->isEnabled());
        QVERIFY(listing->isEnabled());
        QVERIFY(!closedAbout->isVisible());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        if (UiTest::WindowSystemActivates())
            QTRY_COMPARE(QApplication::activeWindow(), window_.get());
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("Maybe"));
        QCOMPARE(Edit("Edit1")->text(), QStringLiteral("Will it rain?"));

        // The program goes on: the next Ask fails the same way.
        Click(window_.get(), "BitBtn1");
        QCOMPARE(watcher.Boxes().size(), 2);
    }

    // The box belongs to the window that was active when the error came,
    // to the main window when none was (always so where the window system
    // makes no window active); the other windows are disabled all the same,
    // and the active one is active again afterwards.
    void theErrorBoxBelongsToTheActiveWindow_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("Ask in the main window") << QStringLiteral("main");
        QTest::newRow("the read of a new listing") << QStringLiteral("listing");
        QTest::newRow("no window active") << QStringLiteral("none");
    }

    void theErrorBoxBelongsToTheActiveWindow()
    {
        QFETCH(QString, where);
        const QPointer<QWidget> aboutWindow = OpenAbout();
        QVERIFY(aboutWindow);
        const bool activates = UiTest::WindowSystemActivates();
        if (activates) {
            window_->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), window_.get());
        }

        UiTest::ErrorBoxWatcher watcher;
        QPointer<QWidget> owner = window_.get();
        if (where == QLatin1String("main")) {
            QVERIFY(QDir().mkpath(log_->LogPath()));  // the append is refused
            Click(window_.get(), "BitBtn1");
        } else if (where == QLatin1String("listing")) {
            log_->WriteLog("one\r\n");
            TestSupport::FailingRead files;
            Platform::ScopedPlatform platform(nullptr, nullptr, &files);
            QPlainTextEdit* memo = OpenListing();
            QVERIFY(memo);
            if (activates)
                owner = memo->window();
        } else {
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
            QCOMPARE(QApplication::activeWindow(), nullptr);
            Application::Instance().HandleEvent([] { throw IoError(IoCode::DiskFull); });
        }

        QCOMPARE(watcher.Boxes().size(), 1);
        const auto& box = watcher.Boxes().first();
        QVERIFY(owner);
        QCOMPARE(box.owner, owner);
        QCOMPARE(box.transientParent, owner->windowHandle());
        QVERIFY(box.enabledWindows.isEmpty());
        QVERIFY(window_->isEnabled() && aboutWindow->isEnabled() && owner->isEnabled());
        if (activates && where != QLatin1String("none"))
            QTRY_COMPARE(QApplication::activeWindow(), owner.data());
    }

    // The system announces a change of its regional settings: the next
    // record takes the new pattern and separator, but the month names read at
    // start stay.
    void aRegionalSettingsChangeReloadsTheFormatsButNotTheNames()
    {
        // Declared first, so that it runs once the test's locale is gone.
        const auto startAgain = qScopeGuard([] { PredictionLog::LoadDateSettings(); });
        TestSupport::FixedLocale locale;
        locale.settings.shortDatePattern = "dd/mmmm/yyyy";
        locale.settings.dateSeparator = "-";
        // Month names count from 0, so index 5 is June, the month of the test's date.
        locale.settings.longMonthNames[5] = "Juni";
        // Takes a pointer to the locale, so the changes made to its settings further down are
        // visible to the program without installing it again.
        Platform::ScopedPlatform platform(nullptr, &locale);
        PredictionLog::LoadDateSettings();  // as at the program's start

        locale.settings.shortDatePattern = "yyyy/mmmm/d";
        locale.settings.dateSeparator = ".";
        locale.settings.longMonthNames[5] = "junio";
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);

        TypeInto(window_.get(), "Edit1", QStringLiteral("Rain?"));
        Click(window_.get(), "BitBtn1");
        // The pattern's slashes turn into the new separator: yyyy/mmmm/d with "." gives
        // 1996.Juni.19. The old formats would give 19-Juni-1996, and reloaded names would give
        // junio.
        QCOMPARE(log_->ReadLog(), QByteArray(" 1996.Juni.19 Question: Rain? Answer: Maybe\r\n"));
    }

    void startsReadyForAQuestion()
    {
        VAROLUNE_NEEDS_ACTIVE_WINDOWS();
        QCOMPARE(QApplication::focusWidget(), Edit("Edit1"));
        QVERIFY(SaveBox()->isChecked());
        QVERIFY(!Edit("Edit2")->isEnabled());
        QVERIFY(Edit("Edit2")->isReadOnly());

        // Enter in the question field asks nothing: there is no default button.
        QTest::keyClicks(Edit("Edit1"), QStringLiteral("Will it rain?"));
        QTest::keyClick(Edit("Edit1"), Qt::Key_Return);
        QTest::keyClick(Edit("Edit1"), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(Edit("Edit2")->text(), QString());
        QCOMPARE(Edit("Edit1")->text(), QStringLiteral("Will it rain?"));
        QCOMPARE(log_->Entries(), QStringList());
    }

    void tabCyclesAndSelects()
    {
        VAROLUNE_NEEDS_ACTIVE_WINDOWS();
        TypeInto(window_.get(), "Edit3", QStringLiteral("Ann"));
        TypeInto(window_.get(), "Edit1", QStringLiteral("Rain?"));
        // Clicking into a field puts the caret there and selects nothing.
        QCOMPARE(Edit("Edit1")->selectedText(), QString());

        const QList<QWidget*> cycle{Control<QWidget>(window_.get(), "BitBtn1"), Edit("Edit3"), SaveBox(),
                                    Edit("Edit1")};
        for (QWidget* expected : cycle) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
            if (expected == Edit("Edit3"))
                QCOMPARE(Edit("Edit3")->selectedText(), QStringLiteral("Ann"));
        }
        QCOMPARE(Edit("Edit1")->selectedText(), QStringLiteral("Rain?"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), SaveBox());
    }

    void accessKeys_data()
    {
        QTest::addColumn<Qt::Key>("menuKey");
        QTest::addColumn<Qt::Key>("itemKey");
        QTest::addColumn<QString>("opens");

        // An unknown item key marks a row without a menu. An empty last column means that no
        // window is opened.
        QTest::newRow("Alt+A asks") << Qt::Key_A << Qt::Key_unknown << QString();
        QTest::newRow("Alt+V, P lists the predictions") << Qt::Key_V << Qt::Key_P << QStringLiteral("Tpredictions");
        QTest::newRow("Alt+H, A shows About") << Qt::Key_H << Qt::Key_A << QStringLiteral("Taboutform1");
        QTest::newRow("Alt+F, X leaves") << Qt::Key_F << Qt::Key_X << QString();
    }

    void accessKeys()
    {
        VAROLUNE_NEEDS_ACTIVE_WINDOWS();
        QFETCH(Qt::Key, menuKey);
        QFETCH(Qt::Key, itemKey);
        QFETCH(QString, opens);

        QTest::keyClick(window_.get(), menuKey, Qt::AltModifier);
        if (itemKey == Qt::Key_unknown) {
            QTRY_COMPARE(Edit("Edit2")->text(), QStringLiteral("Maybe"));
            return;
        }
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), itemKey);
        if (opens.isEmpty()) {
            QTRY_VERIFY(!window_->isVisible());
        } else {
            QTRY_VERIFY(QApplication::activeWindow() && QApplication::activeWindow() != window_.get());
            QCOMPARE(QApplication::activeWindow()->objectName(), opens);
        }
    }

    void closingTheMainWindowEndsTheProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("File > Exit") << QStringLiteral("menu");
        QTest::newRow("close box") << QStringLiteral("close box");
        // As a quit signal or the end of the session closes it, while the
        // program waits in the error box for someone to press OK.
        QTest::newRow("closed while the error box is open") << QStringLiteral("during box");
    }

    void closingTheMainWindowEndsTheProgram()
    {
        QFETCH(QString, how);
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        const QPointer<QWidget> listing = memo->window();
        const QPointer<QWidget> aboutWindow = OpenAbout();
        QVERIFY(listing && listing->isVisible() && aboutWindow && aboutWindow->isVisible());

        std::optional<UiTest::ErrorBoxWatcher> watcher;
        if (how == QLatin1String("during box")) {
            // A directory where the log should be: Ask fails, and the box
            // stays open while the main window is closed.
            QVERIFY(QDir().mkpath(log_->LogPath()));
            watcher.emplace([this](QMessageBox&) { window_->close(); });
        }
        QTimer::singleShot(0, window_.get(), [this, how] {
            if (how == QLatin1String("menu"))
                UiTest::ChooseMenuItem(window_.get(), "File1", "Exit1");
            else if (how == QLatin1String("close box"))
                window_->windowHandle()->close();  // what the window manager's close box asks for
            else
                Click(window_.get(), "BitBtn1");
        });
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        bound.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window_->isVisible());
        if (watcher)
            QCOMPARE(watcher->Boxes().size(), 1);

        // Once the loop has ended the program destroys the main window, and
        // with it every window it opened.
        window_.reset();
        QVERIFY(!listing);
        QVERIFY(!aboutWindow);
    }
};

VAROLUNE_UI_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
