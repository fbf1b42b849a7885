#include "scores.h"

#include "ui_scores.h"

#include "Forms.h"
#include "ListingPace.h"
#include "ListingTail.h"
#include "PredictionLog.h"
#include "WindowRole.h"

#include <QApplication>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include <cstddef>
#include <string>

namespace scores {
namespace {

// How long a new window waits for the window system to make it the active
// one. A window manager does so within milliseconds; one that never does
// (or a platform without activation) costs no more than this.
constexpr int ActivationPatienceMs = 500;

// The kept lines (each followed by a CR) as the text of the box (each
// followed by a line end). A byte-order mark at the start of the text is a
// character of the first line (a name may begin with one), not a mark to
// skip.
QString BoxText(const std::string& lines)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(lines.data(), static_cast<qsizetype>(lines.size())));
    // The box ends a line at LF, U+2029 and the two characters that mark its
    // frames. Inside a line of the log a lone LF and U+2029 show as a break
    // inside the line, the other two as the replacement character, and the
    // line stays one line of the box.
    for (QChar& character : text) {
        switch (character.unicode()) {
        case u'\r':
            character = u'\n';
            break;
        case u'\n':
        case 0x2029:
            character = QChar::LineSeparator;
            break;
        case 0xFDD0:
        case 0xFDD1:
            character = QChar::ReplacementCharacter;
            break;
        default:
            break;
        }
    }
    return text;
}

// Keeps the program painting while a long log is read: about every
// PaintInterval it handles what the window system has sent, expose and paint
// events (a window moved, uncovered or shown meanwhile is drawn), and what
// the program has posted, but holds back the user's input (mouse, keys,
// closing a window from its frame) until the command has ended. Timers and
// the signals to quit still come through: a signal closes the main window,
// which ends the program and closes the listing, so the read stops there
// rather than hold up the end of a session. Once the read has lasted
// BusyAfter, the busy cursor is over every window of the program until this
// ends.
class WhileReading {
public:
    // The first round comes at once, so that the new window is drawn as
    // soon as the window system shows it.
    WhileReading()
    {
        started_.start();
        Round();
    }
    ~WhileReading()
    {
        if (busy_)
            QApplication::restoreOverrideCursor();
    }
    WhileReading(const WhileReading&) = delete;
    WhileReading& operator=(const WhileReading&) = delete;

    // Counts the bytes of one more read. Every CheckBytes of them it looks
    // at the clock, then paints when a round is due. True when it painted:
    // the windows may have changed meanwhile.
    bool Due(std::size_t bytes)
    {
        pending_ += bytes;
        if (pending_ < ListingPace::CheckBytes)
            return false;
        pending_ = 0;
        if (!clock_.hasExpired(ListingPace::PaintInterval.count()))
            return false;
        if (!busy_ && started_.hasExpired(ListingPace::BusyAfter.count())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            busy_ = true;
        }
        Round();
        return true;
    }

private:
    void Round()
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        clock_.start();
    }

    QElapsedTimer started_;
    QElapsedTimer clock_;
    std::size_t pending_ = 0;
    bool busy_ = false;
};

// Thrown out of the reading when the new window has gone or was closed.
struct ListingDropped {};

}  // namespace

QPointer<Tpredictions> predictions;

Tpredictions::Tpredictions(QWidget* owner) : QWidget(owner, Forms::OwnedWindowFlags), ui_(std::make_unique<Ui::Tpredictions>())
{
    WindowRole::PublishAsWindow(this);
    ui_->setupUi(this);
    Forms::HoldWindowFont(this);
    // A line wider than the box goes on in the following rows, even a long
    // run without spaces.
    ui_->Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Disabled, the box keeps the background of a text box, so that its grey
    // lines still read as a listing, and its text reads against it.
    Forms::FollowColourScheme(this, {ui_->Memo1}, [this] { Forms::ReadableWhenDisabled(ui_->Memo1, true); });
    Forms::FitClientArea(ui_->client);
    new Forms::FramedWindow(this);
    show();
    BecomeActive();
}

void Tpredictions::BecomeActive()
{
    // The window system activates a shown window a moment later, not within
    // activateWindow(). Until it has, events other than input are handled,
    // which also paints the still empty window; input waits.
    activateWindow();
    if (isActiveWindow())
        return;
    QEventLoop waiting;
    QTimer::singleShot(ActivationPatienceMs, &waiting, &QEventLoop::quit);
    connect(qApp, &QGuiApplication::focusWindowChanged, &waiting, [this, &waiting] {
        if (isActiveWindow())
            waiting.quit();
    });
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
}

Tpredictions::~Tpredictions() = default;

void Tpredictions::ReadPredictions()
{
    // Declared first, so that a busy cursor stays until the box is filled.
    WhileReading painting;

    // The lines are gathered and handed to the box in one piece: one call per
    // line would take many times longer for a long log. The guard hands over
    // what was read also while a read error leaves, so that the window keeps
    // the lines before the failure.
    const QPointer<Tpredictions> self(this);
    ListingTail tail;
    const auto handOver = qScopeGuard([&self, &tail] {
        if (self)
            self->AppendToMemo(BoxText(tail.TakeText()));
    });
    try {
        PredictionLog::ReadPredictionChunks([&self, &tail, &painting](const LineSplitter::Chunk& chunk) {
            tail.Add(chunk);
            if (painting.Due(chunk.bytes.size()) && (!self || self->isHidden()))
                throw ListingDropped();
        });
    } catch (const ListingDropped&) {
        // Nobody is left to see the rest of the log: the read ends here, and
        // so does the command, in silence.
    }
}

void Tpredictions::AppendToMemo(const QString& lines)
{
    if (lines.isEmpty())
        return;
    QPlainTextEdit* memo = ui_->Memo1;
    // Nothing is drawn until it is filled and scrolled, and it is scrolled
    // to its end before the insertion point goes there: Qt finds a row far
    // from those in view by laying out every row on the way, here the rows at
    // the top, which are never in view.
    memo->setUpdatesEnabled(false);
    // The lines go in as one edit: the box's layout hears of it once.
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    end.insertText(lines);
    end.endEditBlock();
    QScrollBar* rows = memo->verticalScrollBar();
    rows->setValue(rows->maximum());
    // The insertion point stays after the last line, and the rows around it
    // are the ones in view.
    memo->setTextCursor(end);
    memo->setUpdatesEnabled(true);
}

}  // namespace scores
