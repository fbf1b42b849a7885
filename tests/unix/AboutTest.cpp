// The About window: what it shows, where, and how it goes away.

#include "UiTest.h"

#include "Painted.h"
#include "about.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using UiTest::Control;

class AboutTest : public UiTest::MainWindowCase {
    Q_OBJECT

private Q_SLOTS:
    void showsTheProductAndItsMaker()
    {
        QWidget* aboutWindow = OpenAbout();
        QVERIFY(aboutWindow);
        QCOMPARE(aboutWindow->windowTitle(), QStringLiteral("About"));

        const QList<std::pair<const char*, QString>> rows{
            {"Label5", QStringLiteral("Quenwick Varolune")}, {"Label6", QStringLiteral("Version 1.0")},
            {"Label1", QStringLiteral("Quenwick Software")}, {"Label2", QStringLiteral("A division of Drumlisk")},
            {"Label3", QString()}, {"Label4", QString()}};
        const int designedTops[] = {8, 24, 40, 56, 72, 88};
        const int middle = aboutWindow->width() / 2;
        for (int i = 0; i < rows.size(); ++i) {
            const auto* label = Control<QLabel>(aboutWindow, rows[i].first);
            QVERIFY2(label, rows[i].first);
            if (!rows[i].second.isEmpty())
                QCOMPARE(label->text(), rows[i].second);
            QCOMPARE(label->y(), designedTops[i]);
            QVERIFY2(qAbs(label->geometry().center().x() - middle) <= 1, rows[i].first);
            QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        }
        // The addresses are the program's own and lead nowhere real.
        for (const char* name : {"Label3", "Label4"})
            QVERIFY2(Control<QLabel>(aboutWindow, name)->text().contains(QStringLiteral("example.com")), name);

        auto* close = Control<QPushButton>(aboutWindow, "BitBtn1");
        QCOMPARE(close->text(), QStringLiteral("&Close"));
        // The close glyph, 18 pixels square as designed: as drawn, a cross
        // within that square, more than half as wide and as high.
        QVERIFY(!close->icon().isNull());
        QCOMPARE(close->iconSize(), QSize(18, 18));
        const QRect glyph = Painted::ButtonGlyph(close).extent;
        QVERIFY2(glyph.width() <= 18 && glyph.height() <= 18 && glyph.width() > 9 && glyph.height() > 9,
                 QByteArray::number(glyph.width()) + " x " + QByteArray::number(glyph.height()));
        QCOMPARE(close->geometry(), QRect(112, 168, 75, 25));
        QVERIFY(!close->isDefault());
        QCOMPARE(QApplication::focusWidget(), close);
    }

    void keysAndCloseBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("closes");

        // Enter is the keypad's key and carries the keypad modifier; Return is the main one and
        // has none.
        QTest::newRow("Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Alt+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
        QTest::newRow("Escape does nothing") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false;
        // Key 0 stands for no key: the test closes the window through its window handle instead.
        QTest::newRow("close box") << 0 << Qt::KeyboardModifiers() << true;
    }

    void keysAndCloseBox()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, closes);

        QWidget* first = OpenAbout();
        QVERIFY(first);
        // The menu belongs to the main window, so that is made active again before About is chosen
        // a second time.
        window_->activateWindow();
        QWidget* second = OpenAbout();  // the one that gets the keys
        QVERIFY(second);
        QCOMPARE(second->frameGeometry(), first->frameGeometry());

        // The order matters: key 0 has to be sorted out first, then the access key, and what
        // remains goes to whichever widget has the focus.
        if (key == 0)
            second->windowHandle()->close();
        else if (modifiers & Qt::AltModifier)
            QTest::keyClick(second, Qt::Key(key), modifiers);  // to the window, not the button
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

        // An access key presses its button visibly, so the click comes a moment later.
        QTRY_COMPARE(second->isVisible(), !closes);
        // Only the window that got the key may go; the one beneath it and the main window stay.
        QVERIFY(first->isVisible());
        QVERIFY(window_->isVisible());
        // Closing must hide the window without deleting it: the variable still points to it,
        // whether or not the key closed it.
        QCOMPARE(about::aboutform1.data(), second);
    }
};

VAROLUNE_UI_TEST_MAIN(AboutTest)
#include "AboutTest.moc"
