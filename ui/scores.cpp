#include "scores.h"

#include "ui_scores.h"

#include "FormFrame.h"
#include "PredictionLog.h"

#include <QApplication>
#include <QByteArray>
#include <QByteArrayView>
#include <QEventLoop>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include <algorithm>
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
    if (lines_ > 2 * MemoMaxLines || text_.size() > 2 * MemoMaxBytes)
        Trim();
}

void ListingTail::Trim()
{
    // Whole lines go from the front: first enough that no more than
    // MemoMaxBytes remain, then more while there are too many lines. A line
    // takes far less than MemoMaxBytes, so the last one always stays.
    const char* const begin = text_.constData();
    const char* const end = begin + text_.size();
    const char* cut = begin;
    if (text_.size() > MemoMaxBytes) {
        const char* const from = end - MemoMaxBytes - 1;
        cut = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from))) + 1;
        lines_ -= std::count(begin, cut, '\n');
    }
    for (; lines_ > MemoMaxLines; --lines_)
        cut = static_cast<const char*>(std::memchr(cut, '\n', static_cast<std::size_t>(end - cut))) + 1;
    text_.remove(0, cut - begin);
}

QString ListingTail::TakeText()
{
    if (lines_ > MemoMaxLines || text_.size() > MemoMaxBytes)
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

}  // namespace

QPointer<Tpredictions> predictions;

Tpredictions::Tpredictions(QWidget* owner) : QWidget(owner, Forms::OwnedWindowFlags), ui_(std::make_unique<Ui::Tpredictions>())
{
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
    new Forms::FramedWindow(this, QSize(435, 300), QPoint(200, 104));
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
    // The lines are gathered and handed to the box in one piece: one call per
    // line would take many times longer for a long log. The guard hands over
    // what was read also while a read error leaves, so that the window keeps
    // the lines before the failure.
    ListingTail tail;
    const auto handOver = qScopeGuard([this, &tail] { AppendToMemo(tail.TakeText()); });
    PredictionLog::ReadPredictions([&tail](std::string_view line) { tail.Add(line); });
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
