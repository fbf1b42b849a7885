#include "scores.h"

#include "ui_scores.h"

#include "FormFrame.h"
#include "PredictionLog.h"

#include <QByteArray>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextCursor>

#include <string_view>

namespace scores {
namespace {

// U+2028, a break inside a line of the box.
constexpr char LineSeparatorUtf8[] = "\xE2\x80\xA8";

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
}

Tpredictions::~Tpredictions() = default;

void Tpredictions::ReadPredictions()
{
    // The lines are gathered and handed to the box in one piece: one call per
    // line would take many times longer for a long log. The guard hands over
    // what was read also while a read error leaves, so that the window keeps
    // the lines before the failure.
    QByteArray lines;
    const auto handOver = qScopeGuard([this, &lines] { AppendToMemo(lines); });
    PredictionLog::ReadPredictions([&lines](std::string_view line) {
        // A lone LF does not end a line of the log. The box shows it as a
        // break inside the line, which stays one line of the box.
        for (std::size_t at = 0;;) {
            const std::size_t lf = line.find('\n', at);
            const std::size_t end = lf == std::string_view::npos ? line.size() : lf;
            lines.append(line.data() + at, static_cast<qsizetype>(end - at));
            if (lf == std::string_view::npos)
                break;
            lines.append(LineSeparatorUtf8);
            at = lf + 1;
        }
        lines.append('\n');
    });
}

void Tpredictions::AppendToMemo(const QByteArray& lines)
{
    if (lines.isEmpty())
        return;
    QPlainTextEdit* memo = ui_->Memo1;
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    if (end.position() == 0) {
        memo->setPlainText(QString::fromUtf8(lines));
    } else {
        end.insertText(QString::fromUtf8(lines));
    }
    // The insertion point stays after the last line, and the rows around it
    // are the ones in view.
    memo->moveCursor(QTextCursor::End);
    memo->ensureCursorVisible();
}

}  // namespace scores
