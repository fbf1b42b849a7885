// Where the windows go, how large their frames are, where the controls sit,
// and what happens when a window is made smaller than its controls.

#include "UiTest.h"

#include "Centring.h"
#include "Forms.h"
#include "about.h"
#include "scores.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

using UiTest::Control;

namespace {

// The room a control gives its text, and the width that text takes in the
// control's font; empty for a control that shows no text.
struct TextRoom {
    int room = 0;
    int needed = 0;
};

TextRoom RoomForText(QWidget* control)
{
    const QFontMetrics metrics = control->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(control))
        return {label->width(), metrics.horizontalAdvance(label->text())};
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button || !button->isVisible())
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QString shown = QString(button->text()).remove(u'&');
    if (qobject_cast<QCheckBox*>(button))
        return {button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width(),
                metrics.horizontalAdvance(shown)};
    // A push button shows its glyph, a gap of 4 pixels and its text, side by side.
    const int glyph = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return {button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width(),
            glyph + metrics.horizontalAdvance(shown)};
}

}  // namespace

class LayoutTest : public UiTest::MainWindowCase {
    Q_OBJECT

private Q_SLOTS:
    void centredPlacement_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("topLeft");

        QTest::newRow("main window, 1024 x 768") << QSize(1024, 768) << QSize(435, 205) << QPoint(294, 281);
        QTest::newRow("About, 640 x 480") << QSize(640, 480) << QSize(302, 228) << QPoint(169, 126);
        // Width: (800 - 435) / 2 = 365 / 2 = 182. Height: (601 - 204) / 2 = 397 / 2 = 198. Both
        // halves drop their fraction.
        QTest::newRow("odd halves round toward zero") << QSize(800, 601) << QSize(435, 204) << QPoint(182, 198);
        // The two axes are handled apart: 400 - 435 is negative, so left is held at 0, while top
        // is still centred at (600 - 205) / 2 = 197.
        QTest::newRow("a screen narrower than the window") << QSize(400, 600) << QSize(435, 205) << QPoint(0, 197);
        QTest::newRow("-1 / 2 is 0, not -1") << QSize(434, 204) << QSize(435, 205) << QPoint(0, 0);
        // Half of 100 - 435 would be -167, so this row needs the limit at 0 and not just rounding:
        // the top left corner must stay on the screen.
        QTest::newRow("much too small") << QSize(100, 100) << QSize(435, 205) << QPoint(0, 0);
    }

    void centredPlacement()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, topLeft);
        const Centring::TopLeft place = Centring::Place({screen.width(), screen.height()}, {window.width(), window.height()});
        QCOMPARE(QPoint(place.left, place.top), topLeft);
    }

    void windowsOnTheScreen_data()
    {
        QTest::addColumn<QString>("which");
        // The size with frame and title bar, not the client area.
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QString>("caption");

        QTest::newRow("main") << QStringLiteral("main") << QSize(435, 205) << true
                              << QStringLiteral("Quenwick Varolune");
        QTest::newRow("predictions") << QStringLiteral("predictions") << QSize(435, 300) << false
                                     << QStringLiteral("Varolune's Predictions");
        QTest::newRow("about") << QStringLiteral("about") << QSize(302, 228) << true << QStringLiteral("About");
    }

    void windowsOnTheScreen()
    {
        QFETCH(QString, which);
        QFETCH(QSize, outer);
        QFETCH(bool, centred);
        QFETCH(QString, caption);

        QWidget* shown = window_.get();
        if (which == QLatin1String("predictions")) {
            UiTest::ChooseMenuItem(window_.get(), "View1", "Scores1");
            shown = scores::predictions;
        } else if (which == QLatin1String("about")) {
            UiTest::ChooseMenuItem(window_.get(), "help1", "About1");
            shown = about::aboutform1;
        }
        // The frame and the native window handle read below are dependable only once the window
        // system has shown the window. The null test comes first because the pointer for the other
        // windows is a global of their own unit.
        QVERIFY(shown && QTest::qWaitForWindowExposed(shown));

        const QSize screen = shown->screen()->geometry().size();
        // Centring takes the outer size and the whole screen, not the area left free by panels. A
        // window that is not centred has the fixed corner (200, 104) instead.
        const Centring::TopLeft centre = Centring::Place({screen.width(), screen.height()}, {outer.width(), outer.height()});
        const QPoint place = centred ? QPoint(centre.left, centre.top) : QPoint(200, 104);
        // The designed size is the frame's; the client area is what the frame leaves.
        QTRY_COMPARE(shown->frameGeometry(), QRect(place, outer));
        // Read only after the frame geometry has settled, since the window manager may add the
        // frame late. With the outer size fixed, thicker borders mean a smaller client area.
        const QMargins frame = shown->windowHandle()->frameMargins();
        QCOMPARE(shown->size(), outer.shrunkBy(frame));
        QCOMPARE(shown->windowTitle(), caption);

        // The program's icon on every window; the other windows belong to the main window.
        QVERIFY(shown->windowIcon().availableSizes().contains(QSize(32, 32)));
        // The main window must have no transient parent; the others must name its native window,
        // which lets the window manager keep them above it.
        QCOMPARE(shown->windowHandle()->transientParent(),
                 shown == window_.get() ? nullptr : window_->windowHandle());
    }

    void mainWindowControls_data()
    {
        QTest::addColumn<QString>("name");
        // Position and size in client coordinates; for labels only the position is compared, as
        // their size follows the text.
        QTest::addColumn<QRect>("designed");

        QTest::newRow("Label1") << QStringLiteral("Label1") << QRect(0, 16, 65, 13);
        QTest::newRow("Edit1") << QStringLiteral("Edit1") << QRect(0, 32, 425, 21);
        QTest::newRow("Label2") << QStringLiteral("Label2") << QRect(0, 72, 90, 13);
        QTest::newRow("Edit2") << QStringLiteral("Edit2") << QRect(0, 88, 201, 21);
        QTest::newRow("Label3") << QStringLiteral("Label3") << QRect(216, 72, 51, 13);
        QTest::newRow("Edit3") << QStringLiteral("Edit3") << QRect(216, 88, 209, 21);
        QTest::newRow("BitBtn1") << QStringLiteral("BitBtn1") << QRect(0, 128, 75, 25);
        QTest::newRow("savebox") << QStringLiteral("savebox") << QRect(320, 136, 97, 17);
    }

    void mainWindowControls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, designed);

        auto* control = window_->findChild<QWidget*>(name);
        QVERIFY(control);
        // Positions count from the client area's corner under the menu bar.
        const QPoint clientOrigin(0, window_->menuBar()->height());
        // mapTo gives a position that includes the menu bar, so its height is taken off. Edit1,
        // designed at y = 32, sits at 32 plus that height in the window.
        QCOMPARE(control->mapTo(window_.get(), QPoint(0, 0)) - clientOrigin, designed.topLeft());
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // A label is as large as its text, and stays so.
            const QSize text = label->fontMetrics().size(Qt::TextSingleLine, label->text());
            QCOMPARE(label->size(), text);
            // Equal minimum and maximum sizes mean a fixed size, so no layout can stretch or
            // squeeze the label.
            QCOMPARE(label->minimumSize(), label->maximumSize());
        } else {
            QCOMPARE(control->size(), designed.size());
        }
    }

    void controlsStayWhenTheWindowShrinks()
    {
        auto* client = qobject_cast<QScrollArea*>(window_->centralWidget());
        QVERIFY(client);
        QVERIFY(!client->horizontalScrollBar()->isVisible());
        QVERIFY(!client->verticalScrollBar()->isVisible());

        window_->resize(200, 100);
        QTRY_COMPARE(window_->size(), QSize(200, 100));
        const auto* edit = Control<QWidget>(window_.get(), "Edit1");
        // The geometry is relative to the parent widget, so it shows that the field was neither
        // moved nor narrowed, though its 425 pixels no longer fit in a window 200 wide.
        QCOMPARE(edit->geometry(), QRect(0, 32, 425, 21));
        // Scroll bars appear when the resize is processed, hence the wait.
        QTRY_VERIFY(client->horizontalScrollBar()->isVisible());
        QVERIFY(client->verticalScrollBar()->isVisible());
        // Scrolled to the far corner, the last controls come into view.
        client->horizontalScrollBar()->setValue(client->horizontalScrollBar()->maximum());
        client->verticalScrollBar()->setValue(client->verticalScrollBar()->maximum());
        const auto* saveBox = Control<QWidget>(window_.get(), "savebox");
        // Mapped to the viewport, the position takes the scrolling into account, unlike
        // geometry().
        const QRect inView = QRect(saveBox->mapTo(client->viewport(), QPoint(0, 0)), saveBox->size());
        QVERIFY(client->viewport()->rect().contains(inView));
    }

    void iconStaysSharpWhenLarger()
    {
        // Larger sizes for scaled screens, each pixel of the 32 x 32 picture
        // a square block of them: nothing blurred.
        const QIcon icon = QApplication::windowIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{32, 32}, {64, 64}, {128, 128}}));
        // The ratio 1.0 asks for real pixels whatever the screen's scale, and the common format
        // lets the images be compared pixel by pixel.
        const QImage picture = icon.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        for (const int factor : {2, 4}) {
            const QImage large =
                icon.pixmap(picture.size() * factor, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            QImage blocks(picture.size() * factor, QImage::Format_ARGB32);
            for (int y = 0; y < blocks.height(); ++y) {
                // Integer division makes the blocks: at factor 4, columns 4 to 7 all take column 1
                // of the small picture.
                for (int x = 0; x < blocks.width(); ++x)
                    blocks.setPixel(x, y, picture.pixel(x / factor, y / factor));
            }
            QCOMPARE(large, blocks);
        }
    }

    // The window font holds on every window, whatever font the desktop's
    // theme sets once the windows exist, for the application or for kinds of
    // control, and on the windows opened after that; no label, check box or
    // button of any window is narrower than its text.
    void fontHoldsAndNoTextIsCut_data()
    {
        QTest::addColumn<QString>("change");

        QTest::newRow("as the windows open") << QString();
        QTest::newRow("an application font") << QStringLiteral("application");
        QTest::newRow("fonts for kinds of control") << QStringLiteral("kinds");
    }

    void fontHoldsAndNoTextIsCut()
    {
        QFETCH(QString, change);

        const QFont saved = QApplication::font();
        const auto restore = qScopeGuard([saved] { QApplication::setFont(saved); });
        const QFont windowFont = window_->font();
        QList<QWidget*> windows{window_.get()};
        const auto openWindows = [this, &windows] {
            UiTest::ChooseMenuItem(window_.get(), "View1", "Scores1");
            QVERIFY(scores::predictions);
            windows.append(scores::predictions);
            window_->activateWindow();
            UiTest::ChooseMenuItem(window_.get(), "help1", "About1");
            QVERIFY(about::aboutform1);
            windows.append(about::aboutform1);
            window_->activateWindow();
        };
        openWindows();

        if (!change.isEmpty()) {
            // A large bold face of another family, as a desktop's may be.
            QFont desktop(QStringLiteral("DejaVu Serif"));
            desktop.setPixelSize(16);
            desktop.setBold(true);
            if (change == QLatin1String("application")) {
                QApplication::setFont(desktop);
            } else {
                for (const char* kind : {"QLabel", "QCheckBox", "QPushButton", "QLineEdit", "QPlainTextEdit", "QMenuBar", "QMenu"})
                    QApplication::setFont(desktop, kind);
            }
            // A label of no window of the program's takes the new font once
            // Qt has handed it out.
            QLabel plain;
            QVERIFY(UiTest::WaitUntil([&plain] { return plain.font().pixelSize() == 16; }));
            openWindows();
        }

        for (QWidget* shown : std::as_const(windows)) {
            QList<QWidget*> widgets = shown->findChildren<QWidget*>();
            widgets.append(shown);
            for (QWidget* widget : std::as_const(widgets)) {
                // As Qt does before a widget first shows, also one that came
                // after its window (the menu bar's overflow menu).
                widget->ensurePolished();
                const QByteArray where = (shown->objectName() + u' ' + widget->objectName()).toUtf8() + " (" + widget->metaObject()->className() + ", in " + (widget->parentWidget() ? widget->parentWidget()->metaObject()->className() : "none") + ")";
                QVERIFY2(widget->font() == windowFont, where + " has the font " + widget->font().toString().toUtf8());
                const TextRoom text = RoomForText(widget);
                QVERIFY2(text.room >= text.needed, where + ": room for " + QByteArray::number(text.room) + " pixels, needs "
                                                       + QByteArray::number(text.needed));
            }
        }
    }

    void windowFont()
    {
        const QFont font = window_->font();
        QCOMPARE(font.pixelSize(), 11);
        // QFont holds what was asked for; QFontInfo tells which font was really found, so a silent
        // substitute for a missing family fails here.
        const QFontInfo used(font);
        QCOMPARE(used.family(), QStringLiteral("Liberation Sans"));
        QVERIFY(!used.fixedPitch());
    }
};

VAROLUNE_UI_TEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
