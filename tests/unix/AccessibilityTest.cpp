// What a screen reader gets from the windows through Qt's accessibility
// interface: the name, role and access key of every field, the check box
// and the buttons, the state and value they report, the predictions listing
// as text, and the About texts. The same seen from outside the program,
// through the desktop's accessibility bus, is checked in tests/atspi.

#include "UiTest.h"

#include "scores.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using UiTest::Control;

namespace {

// The interface of a widget as a screen reader finds it: by walking the
// accessible tree down from its window, not by asking for the widget.
QAccessibleInterface* FoundFrom(QWidget* window, QWidget* widget)
{
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (!root)
        return nullptr;
    QList<QAccessibleInterface*> pending{root};
    while (!pending.isEmpty()) {
        QAccessibleInterface* node = pending.takeFirst();
        if (node->object() == widget)
            return node;
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i))
                pending.append(child);
        }
    }
    return nullptr;
}

// The whole text of a control's text interface, and the line a screen reader
// speaks when it reads at an offset.
QString WholeText(QAccessibleInterface* iface)
{
    QAccessibleTextInterface* text = iface->textInterface();
    return text ? text->text(0, text->characterCount()) : QString();
}

QString LineAt(QAccessibleInterface* iface, int offset)
{
    int start = -1;
    int end = -1;
    QString line = iface->textInterface()->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
    if (line.endsWith(u'\n'))
        line.chop(1);
    return line;
}

}  // namespace

class AccessibilityTest : public UiTest::MainWindowCase {
    Q_OBJECT

private:
    QAccessibleInterface* Interface(const char* name)
    {
        auto* widget = Control<QWidget>(window_.get(), name);
        return widget ? FoundFrom(window_.get(), widget) : nullptr;
    }

private Q_SLOTS:
    void mainWindowControls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessKey");

        // The labels name the fields they stand over; having no access key of
        // their own, they give the fields none.
        QTest::newRow("question field") << QStringLiteral("Edit1") << QAccessible::EditableText
                                        << QStringLiteral("Your question") << QString();
        QTest::newRow("answer field") << QStringLiteral("Edit2") << QAccessible::EditableText
                                      << QStringLiteral("Forecasted answer") << QString();
        QTest::newRow("name field") << QStringLiteral("Edit3") << QAccessible::EditableText
                                    << QStringLiteral("Your name") << QString();
        QTest::newRow("Ask button") << QStringLiteral("BitBtn1") << QAccessible::Button << QStringLiteral("Ask")
                                    << QStringLiteral("Alt+A");
        QTest::newRow("check box") << QStringLiteral("savebox") << QAccessible::CheckBox
                                   << QStringLiteral("Save predictions") << QString();
    }

    void mainWindowControls()
    {
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, accessKey);

        QAccessibleInterface* iface = Interface(control.toLatin1().constData());
        QVERIFY2(iface, "not reachable from the main window");
        QCOMPARE(iface->role(), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Accelerator), accessKey);
        QVERIFY(!iface->state().invisible);
    }

    void mainWindowStatesAndValues()
    {
        QAccessibleInterface* question = Interface("Edit1");
        QAccessibleInterface* answer = Interface("Edit2");
        QAccessibleInterface* name = Interface("Edit3");
        QAccessibleInterface* save = Interface("savebox");
        QVERIFY(question && answer && name && save);

        QVERIFY(question->state().focused);
        QVERIFY(!question->state().readOnly);
        QVERIFY(answer->state().disabled);
        QVERIFY(answer->state().readOnly);
        QVERIFY(save->state().checkable);
        QVERIFY(save->state().checked);

        UiTest::TypeInto(window_.get(), "Edit3", QStringLiteral("Ann"));
        UiTest::TypeInto(window_.get(), "Edit1", QStringLiteral("Will it rain?"));
        QCOMPARE(question->text(QAccessible::Value), QStringLiteral("Will it rain?"));
        QCOMPARE(WholeText(question), QStringLiteral("Will it rain?"));

        // After Ask the answer is there to be read, disabled as its field is.
        UiTest::Click(window_.get(), "BitBtn1");
        QCOMPARE(answer->text(QAccessible::Value), QStringLiteral("Maybe"));
        QCOMPARE(WholeText(answer), QStringLiteral("Maybe"));
        QCOMPARE(question->text(QAccessible::Value), QString());
        QCOMPARE(name->text(QAccessible::Value), QStringLiteral("Ann"));

        UiTest::Click(window_.get(), "savebox");
        QVERIFY(!save->state().checked);
    }

    void listingReadsAsText_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("no log") << QByteArray() << QStringList();
        QTest::newRow("two predictions")
            << QByteArray("Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n"
                          " 6/20/96 Question: Is the cat asleep? Answer: Try again\r\n")
            << QStringList{"Ann 6/19/96 Question: Will it rain? Answer: Maybe",
                           " 6/20/96 Question: Is the cat asleep? Answer: Try again"};
        QTest::newRow("an empty line") << QByteArray("one\r\n\r\nthree\r\n") << QStringList{"one", "", "three"};
        QByteArray longLog;
        QStringList longLines;
        for (int i = 1; i <= 300; ++i) {
            longLines.append(QStringLiteral("Bo 6/19/96 Question: Number %1? Answer: Yes").arg(i));
            longLog += longLines.last().toLatin1() + "\r\n";
        }
        // Far more rows than the box shows: those out of view read as well.
        QTest::newRow("300 predictions") << longLog << longLines;
        // More than the box keeps: a reader reads what it keeps, the last
        // lines, which are all those a sighted user can see and many more.
        QByteArray tooLong;
        QStringList keptLines;
        const qsizetype total = UiTest::ListingMaxLines + 500;
        for (qsizetype i = 1; i <= total; ++i) {
            const QString line = QStringLiteral("Cy 6/19/96 Question: Number %1? Answer: No").arg(i);
            tooLong += line.toLatin1() + "\r\n";
            if (i > total - UiTest::ListingMaxLines)
                keptLines.append(line);
        }
        QTest::newRow("more predictions than the box keeps") << tooLong << keptLines;
    }

    void listingReadsAsText()
    {
        QFETCH(QByteArray, log);
        QFETCH(QStringList, lines);
        if (!log.isEmpty())
            log_->WriteLog(log);

        QPlainTextEdit* memo = OpenListing();
        QVERIFY(memo);
        QVERIFY(QTest::qWaitForWindowExposed(memo->window()));

        // Announced as a window when it opens, not passed over as a filler.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(memo->window());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Varolune's Predictions"));

        QAccessibleInterface* iface = FoundFrom(memo->window(), memo);
        QVERIFY2(iface, "not reachable from the predictions window");
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Predictions"));
        // The box is disabled, yet its text is there to be read.
        QVERIFY(iface->state().disabled);
        QVERIFY(iface->state().readOnly);
        QVERIFY(iface->textInterface());

        const QString expected = lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
        QCOMPARE(WholeText(iface), expected);
        QCOMPARE(iface->textInterface()->characterCount(), expected.size());
        if (lines.isEmpty())
            return;

        // Line by line, as a reader goes through it: the first line, the
        // last, and the one in the middle.
        QCOMPARE(LineAt(iface, 0), lines.first());
        const int middle = static_cast<int>(lines.size() / 2);
        const int middleStart = middle == 0 ? 0 : static_cast<int>(lines.mid(0, middle).join(u'\n').size()) + 1;
        QCOMPARE(LineAt(iface, middleStart), lines.at(middle));
        const int lastStart = static_cast<int>(expected.size() - lines.last().size() - 1);
        QCOMPARE(LineAt(iface, lastStart), lines.last());
    }

    void aboutTexts()
    {
        QWidget* aboutWindow = OpenAbout();
        QVERIFY(aboutWindow && QTest::qWaitForWindowExposed(aboutWindow));

        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(aboutWindow);
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("About"));

        // Top to bottom, every text is read as it is shown.
        QStringList read;
        for (const char* name : {"Label5", "Label6", "Label1", "Label2", "Label3", "Label4"}) {
            auto* label = Control<QLabel>(aboutWindow, name);
            QVERIFY2(label, name);
            QAccessibleInterface* iface = FoundFrom(aboutWindow, label);
            QVERIFY2(iface, name);
            QCOMPARE(iface->role(), QAccessible::StaticText);
            QCOMPARE(iface->text(QAccessible::Name), label->text());
            read.append(iface->text(QAccessible::Name));
        }
        QCOMPARE(read.mid(0, 4), (QStringList{"Quenwick Varolune", "Version 1.0", "Quenwick Software",
                                             "A division of Drumlisk"}));
        QVERIFY(!read.at(4).isEmpty() && !read.at(5).isEmpty());

        QAccessibleInterface* close = FoundFrom(aboutWindow, Control<QWidget>(aboutWindow, "BitBtn1"));
        QVERIFY(close);
        QCOMPARE(close->role(), QAccessible::Button);
        QCOMPARE(close->text(QAccessible::Name), QStringLiteral("Close"));
        QCOMPARE(close->text(QAccessible::Accelerator), QStringLiteral("Alt+C"));
        QVERIFY(close->state().focused);
    }
};

VAROLUNE_UI_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
