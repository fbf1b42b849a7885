// What only a window manager shows: which window is active after the error
// box. Run by run-with-wm.sh on a private X server with openbox, where a
// window becomes active when the window manager says so, a moment after it
// asked, as on a desktop.

#include "FailingRead.h"
#include "UiTest.h"

#include "scores.h"

#include <QApplication>
#include <QTest>

class WindowManagerTest : public UiTest::MainWindowCase {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server with a window manager (run-with-wm.sh)");
    }

    // View > Predictions whose read fails: after the box the new window, not
    // the main window, is the active one again.
    void theErrorBoxReturnsToTheNewPredictionsWindow()
    {
        log_->WriteLog("one\r\n");
        TestSupport::FailingRead files;
        Platform::ScopedPlatform platform(nullptr, nullptr, &files);
        UiTest::ErrorBoxWatcher watcher;
        UiTest::ChooseMenuItem(window_.get(), "View1", "Scores1");
        QTRY_COMPARE_WITH_TIMEOUT(watcher.Boxes().size(), 1, UiTest::WindowSystemPatience);
        QCOMPARE(watcher.Boxes().first().text, QStringLiteral("I/O error 32."));
        QVERIFY(scores::predictions);
        // The box was the new window's, which the window manager had made
        // active before the read.
        QCOMPARE(watcher.Boxes().first().owner, static_cast<QWidget*>(scores::predictions.data()));
        QCOMPARE(watcher.Boxes().first().transientParent, scores::predictions->windowHandle());
        QVERIFY(scores::predictions->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(scores::predictions.data()),
                                  UiTest::WindowSystemPatience);
        // And it stays so: the main window does not take it back later.
        QTest::qWait(300);
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(scores::predictions.data()));
    }
};

VAROLUNE_UI_TEST_MAIN(WindowManagerTest)
#include "WindowManagerTest.moc"
