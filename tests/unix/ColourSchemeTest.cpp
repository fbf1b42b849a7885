// The windows under the user's colour scheme: the design's own colours (the
// product's name, the close glyph) where they read and the scheme's where
// they would not, disabled text boxes whose text still reads, the scheme's
// other colours left as they are, and all of it again when the scheme
// changes while the windows are open. Judged on the pixels the windows draw.

#include "UiTest.h"

#include "Contrast.h"
#include "Painted.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <algorithm>

using UiTest::Control;

namespace {

enum class Scheme { Default, HighContrastBlack, GreyFaces };

// Faces, windows and boxes black, text white, disabled text grey, as a
// desktop's high-contrast scheme has them; the highlight is the scheme's own.
QPalette HighContrastBlack()
{
    QPalette palette(Qt::white, Qt::black, Qt::black, Qt::black, Qt::black, Qt::white, Qt::white, Qt::black, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x1a, 0xeb, 0xff));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

// The style's own palette with mid-grey faces and white text on them: black
// still reads on the grey (5.3:1), the dark red cross does not (2.1:1).
QPalette GreyFaces()
{
    QPalette palette = QApplication::style()->standardPalette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        palette.setColor(role, QColor(0x80, 0x80, 0x80));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, Qt::white);
    return palette;
}

QPalette PaletteOf(Scheme scheme)
{
    switch (scheme) {
    case Scheme::HighContrastBlack:
        return HighContrastBlack();
    case Scheme::GreyFaces:
        return GreyFaces();
    case Scheme::Default:
        break;
    }
    return QApplication::style()->standardPalette();
}

QColor ToQColor(Contrast::Rgb colour) { return QColor(colour.red, colour.green, colour.blue); }

Contrast::Rgb ToRgb(const QColor& colour) { return {colour.red(), colour.green(), colour.blue()}; }

// What a text box draws inside its frame.
QImage TextArea(QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    return Painted::Grab(edit, edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit));
}

// The same colour but for the last step of antialiasing.
bool Near(const QColor& a, const QColor& b)
{
    constexpr int Steps = 2;
    return qAbs(a.red() - b.red()) <= Steps && qAbs(a.green() - b.green()) <= Steps && qAbs(a.blue() - b.blue()) <= Steps;
}

QByteArray Figure(const char* what, const Painted::Ink& ink)
{
    return QByteArray(what) + " " + ink.colour.name().toLatin1() + " at " + QByteArray::number(ink.ratio, 'f', 2)
        + ":1";
}

}  // namespace

Q_DECLARE_METATYPE(Scheme)

class ColourSchemeTest : public UiTest::MainWindowCase {
    Q_OBJECT

private Q_SLOTS:
    void designedColoursWhereTheyRead_data()
    {
        QTest::addColumn<Scheme>("opensUnder");
        QTest::addColumn<Scheme>("showsUnder");
        QTest::addColumn<bool>("nameDesigned");
        QTest::addColumn<bool>("glyphDesigned");
        QTest::addColumn<bool>("onEveryWidget");

        QTest::newRow("default") << Scheme::Default << Scheme::Default << true << true << false;
        QTest::newRow("high-contrast black") << Scheme::HighContrastBlack << Scheme::HighContrastBlack << false
                                             << false << false;
        QTest::newRow("grey faces") << Scheme::GreyFaces << Scheme::GreyFaces << true << false << false;
        QTest::newRow("default, then high-contrast black")
            << Scheme::Default << Scheme::HighContrastBlack << false << false << false;
        QTest::newRow("high-contrast black, then default")
            << Scheme::HighContrastBlack << Scheme::Default << true << true << false;
        QTest::newRow("high-contrast black, then default on every widget")
            << Scheme::HighContrastBlack << Scheme::Default << true << true << true;
    }

    void designedColoursWhereTheyRead()
    {
        QFETCH(Scheme, opensUnder);
        QFETCH(Scheme, showsUnder);
        QFETCH(bool, nameDesigned);
        QFETCH(bool, glyphDesigned);
        QFETCH(bool, onEveryWidget);

        const QPalette saved = QApplication::palette();
        const auto restore = qScopeGuard([saved] { QApplication::setPalette(saved); });
        window_.reset();
        QApplication::setPalette(PaletteOf(opensUnder));
        window_ = UiTest::ShowMainWindow();
        window_->SetAnswerText("Maybe");
        log_->WriteLog("Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n");
        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QVERIFY(UiTest::WaitUntil([memo] { return !UiTest::Lines(memo).isEmpty(); }));
        QWidget* aboutWindow = OpenAbout();
        QVERIFY(aboutWindow);
        const QList<QWidget*> windows{window_.get(), memo->window(), aboutWindow};
        if (showsUnder != opensUnder) {
            // Qt hands a new scheme to the windows through posted events.
            QApplication::setPalette(PaletteOf(showsUnder));
            // A platform theme may also set the new scheme on each widget
            // itself (qt6ct 0.7 does), each window before the widgets in it.
            if (onEveryWidget) {
                for (QWidget* shown : windows) {
                    shown->setPalette(PaletteOf(showsUnder));
                    for (QWidget* widget : shown->findChildren<QWidget*>())
                        widget->setPalette(PaletteOf(showsUnder));
                }
            }
            QVERIFY(UiTest::WaitUntil([&windows] {
                return std::all_of(windows.begin(), windows.end(), [](QWidget* shown) {
                    return shown->palette().color(QPalette::Window) == QApplication::palette().color(QPalette::Window);
                });
            }));
        }
        const QPalette scheme = QApplication::palette();

        // The product's name, in black where black reads, else in the
        // scheme's text colour.
        auto* name = Control<QLabel>(aboutWindow, "Label5");
        QVERIFY(name);
        const QImage nameShown = Painted::Grab(name);
        const Painted::Ink nameInk = Painted::StrongestInk(nameShown, Painted::Background(nameShown));
        qInfo("%s", Figure("name", nameInk).constData());
        QVERIFY2(nameInk.ratio >= Contrast::TextMinimum, Figure("name", nameInk));
        QVERIFY2(Near(nameInk.colour, nameDesigned ? ToQColor(Contrast::NameColour)
                                                   : scheme.color(QPalette::Active, QPalette::WindowText)),
                 Figure("name", nameInk));

        // The close glyph, in dark red where it reads on the button's face.
        auto* close = Control<QPushButton>(aboutWindow, "BitBtn1");
        QVERIFY(close);
        const Painted::Glyph glyph = Painted::ButtonGlyph(close);
        qInfo("%s", Figure("glyph", glyph.ink).constData());
        QVERIFY2(glyph.ink.ratio >= Contrast::GlyphMinimum, Figure("glyph", glyph.ink));
        QVERIFY2(Near(glyph.ink.colour, glyphDesigned ? ToQColor(Contrast::GlyphColour)
                                                      : scheme.color(QPalette::Active, QPalette::ButtonText)),
                 Figure("glyph", glyph.ink));

        // The disabled answer field and listing: text that reads, yet not in
        // the enabled text's colour.
        auto* answer = Control<QLineEdit>(window_.get(), "Edit2");
        QVERIFY(answer && !answer->isEnabled() && !memo->isEnabled());
        const QImage answerShown = TextArea(answer);
        const QImage memoShown = Painted::Grab(memo->viewport());
        const QList<std::pair<const char*, Painted::Ink>> boxes{
            {"answer field", Painted::StrongestInk(answerShown, Painted::Background(answerShown))},
            {"listing", Painted::StrongestInk(memoShown, Painted::Background(memoShown))}};
        for (const auto& [what, ink] : boxes) {
            qInfo("%s", Figure(what, ink).constData());
            QVERIFY2(ink.ratio >= Contrast::TextMinimum, Figure(what, ink));
            const double fromEnabled = Contrast::Ratio(ToRgb(ink.colour), ToRgb(scheme.color(QPalette::Active, QPalette::Text)));
            QVERIFY2(fromEnabled >= 2, Figure(what, ink) + " looks enabled");
        }

        // Every other colour of the three windows is the scheme's.
        for (QWidget* shown : windows) {
            QList<QWidget*> widgets = shown->findChildren<QWidget*>();
            widgets.append(shown);
            for (QWidget* widget : widgets) {
                const QPalette own = widget->palette(), expected = QApplication::palette(widget);
                for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                    for (const QPalette::ColorRole role :
                         {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
                          QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText}) {
                        if (widget == name && role == QPalette::WindowText)
                            continue;
                        QVERIFY2(own.color(group, role) == expected.color(group, role),
                                 qPrintable(widget->objectName() + QStringLiteral(" role %1").arg(int(role))));
                    }
                }
            }
        }
    }
};

VAROLUNE_UI_TEST_MAIN(ColourSchemeTest)
#include "ColourSchemeTest.moc"
