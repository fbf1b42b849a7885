#include "scores.h"

#include "ui_scores.h"

#include "Forms.h"
#include "PredictionLog.h"
#include "WindowRole.h"

#include <QApplication>
#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace scores {
namespace {

// How long a new window waits for the window system to make it the active
// one. A window manager does so within milliseconds; one that never does
// (or a platform without activation) costs no more than this.
constexpr int ActivationPatienceMs = 500;

// U+2028, a break inside a line of the box.
constexpr char LineSeparatorUtf8[] = "\xE2\x80\xA8";

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// A byte-order mark at the start of the text is a character of the first
// line (a name may begin with one), not a mark to skip.
QString DecodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// The last MemoMaxLineLength characters of a line, in UTF-8.
QByteArray LastCharacters(std::string_view line)
{
    // Every character shown takes at most three bytes for each of its UTF-16
    // units (a byte that is no part of a character shows as one replacement
    // character), so the last three bytes per character hold all that is
    // kept, and three more allow for a character cut in two at the start,
    // which is left out.
    const std::size_t window = 3 * static_cast<std::size_t>(MemoMaxLineLength) + 3;
    std::string_view tail = line.substr(line.size() - std::min(line.size(), window));
    for (int i = 0; i < 3 && !tail.empty() && IsContinuationByte(tail.front()); ++i)
        tail.remove_prefix(1);
    QString text = DecodeUtf8(QByteArrayView(tail.data(), static_cast<qsizetype>(tail.size())));
    if (text.size() > MemoMaxLineLength) {
        qsizetype from = text.size() - MemoMaxLineLength;
        if (text.at(from).isLowSurrogate())
            ++from;
        text.remove(0, from);
    }
    return text.toUtf8();
}

// The end of the listing, gathered line by line as UTF-8 with a line end
// after every line, within the limits of the box. Once it holds twice what
// it may keep, its oldest lines are dropped: whatever the length of the log,
// memory stays bounded and each byte read costs a constant time.
class ListingTail {
public:
    void Add(std::string_view line);
    // The lines kept, as the text for the box; the tail is empty afterwards.
    QString TakeText();

private:
    void Trim();

    QByteArray text_;
    qsizetype lines_ = 0;
};

void ListingTail::Add(std::string_view line)
{
    // A line of no more bytes than that has no more characters either.
    QByteArray shortened;
    if (line.size() > static_cast<std::size_t>(MemoMaxLineLength)) {
        shortened = LastCharacters(line);
        line = std::string_view(shortened.constData(), static_cast<std::size_t>(shortened.size()));
    }
    // A lone LF does not end a line of the log. The box shows it as a break
    // inside the line, which stays one line of the box.
    for (std::size_t at = 0;;) {
        const std::size_t lf = line.find('\n', at);
        const std::size_t end = lf == std::string_view::npos ? line.size() : lf;
        text_.append(line.data() + at, static_cast<qsizetype>(end - at));
        if (lf == std::string_view::npos)
            break;
        text_.append(LineSeparatorUtf8);
        at = lf + 1;
    }
    text_.append('\n');
    ++lines_;
    // Over the bytes, only once there are lines to drop: the last
    // MemoMinLines stay, and each trim is paid for by as many new lines.
    if (lines_ > 2 * MemoMaxLines || (text_.size() > 2 * MemoMaxBytes && lines_ > 2 * MemoMinLines))
        Trim();
}

void ListingTail::Trim()
{
    // Whole lines go from the front: first enough that no more than
    // MemoMaxBytes remain, though never one of the last MemoMinLines, then
    // more while there are too many lines.
    const char* const begin = text_.constData();
    const char* const end = begin + text_.size();
    const char* cut = begin;
    if (text_.size() > MemoMaxBytes) {
        const char* const from = end - MemoMaxBytes - 1;
        cut = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from))) + 1;
        // Every line ends in a line end: the start of a line is the text's
        // start or follows a line end.
        const char* kept = end;
        for (qsizetype n = 0; n < MemoMinLines && kept != begin; ++n) {
            const void* lineEnd = ::memrchr(begin, '\n', static_cast<std::size_t>(kept - 1 - begin));
            kept = lineEnd ? static_cast<const char*>(lineEnd) + 1 : begin;
        }
        cut = std::min(cut, kept);
        lines_ -= std::count(begin, cut, '\n');
    }
    for (; lines_ > MemoMaxLines; --lines_)
        cut = static_cast<const char*>(std::memchr(cut, '\n', static_cast<std::size_t>(end - cut))) + 1;
    text_.remove(0, cut - begin);
}

QString ListingTail::TakeText()
{
    if (lines_ > MemoMaxLines || (text_.size() > MemoMaxBytes && lines_ > MemoMinLines))
        Trim();
    QString text = DecodeUtf8(text_);
    text_ = QByteArray();
    lines_ = 0;
    // The box ends a line at U+2029 and at the two characters that mark its
    // frames. Inside a line of the log they show as a break inside the line
    // and as the replacement character, and the line stays one line.
    for (QChar& character : text) {
        switch (character.unicode()) {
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
// rather than hold up the end of a session.
class WhileReading {
public:
    // The first round comes at once, so that the new window is drawn as
    // soon as the window system shows it.
    WhileReading() { Round(); }

    // Counts the bytes of one more line, and every CheckBytes of them looks
    // at the clock, then paints when a round is due. True when it painted:
    // the windows may have changed meanwhile.
    bool Due(std::size_t lineBytes)
    {
        pending_ += lineBytes + 2;  // a line end counts, so empty lines do too
        if (pending_ < CheckBytes)
            return false;
        pending_ = 0;
        if (!clock_.hasExpired(PaintInterval.count()))
            return false;
        Round();
        return true;
    }

private:
    // About 8 µs of reading between two looks at the clock: a cheap look,
    // and no round much later than due.
    static constexpr std::size_t CheckBytes = 512;
    static constexpr std::chrono::milliseconds PaintInterval{40};

    void Round()
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        clock_.start();
    }

    QElapsedTimer clock_;
    std::size_t pending_ = 0;
};

// Thrown out of the reading when the new window has gone or was closed.
struct ListingDropped {};

}  // namespace

QPointer<Tpredictions> predictions;

Tpredictions::Tpredictions(QWidget* owner) : QWidget(owner, Forms::OwnedWindowFlags), ui_(std::make_unique<Ui::Tpredictions>())
{
    WindowRole::PublishAsWindow(this);
    ui_->setupUi(this);
    // A line wider than the box goes on in the following rows, even a long
    // run without spaces.
    ui_->Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Disabled, the box keeps the background of a text box, so that its grey
    // lines still read as a listing.
    QPalette palette = ui_->Memo1->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Base));
    ui_->Memo1->setPalette(palette);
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
    // Until the listing is filled: the busy cursor over every window of the
    // program, restored however the read ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });

    // The lines are gathered and handed to the box in one piece: one call per
    // line would take many times longer for a long log. The guard hands over
    // what was read also while a read error leaves, so that the window keeps
    // the lines before the failure.
    const QPointer<Tpredictions> self(this);
    ListingTail tail;
    const auto handOver = qScopeGuard([&self, &tail] {
        if (self)
            self->AppendToMemo(tail.TakeText());
    });
    WhileReading painting;
    try {
        PredictionLog::ReadPredictions([&self, &tail, &painting](std::string_view line) {
            tail.Add(line);
            if (painting.Due(line.size()) && (!self || self->isHidden()))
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
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    if (end.position() == 0) {
        memo->setPlainText(lines);
    } else {
        end.insertText(lines);
    }
    // The insertion point stays after the last line, and the rows around it
    // are the ones in view.
    memo->moveCursor(QTextCursor::End);
    memo->ensureCursorVisible();
}

}  // namespace scores
