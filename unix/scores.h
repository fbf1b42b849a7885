#pragma once
// The predictions window: the prediction log as it stood when it was opened.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class Tpredictions;
}

namespace scores {

// What the text box holds of a long log. It is disabled and has no scroll
// bars, so of a long listing only the rows at its end can ever be in view:
// about twenty rows of 13 pixels in its 273. It keeps the end of the log,
// enough for a screen reader to go well beyond those rows, and little enough
// that filling the box costs a small part of reading a long log, in time and
// in memory, whatever the log's length:
//  - the last MemoMaxLines lines,
//  - of these, no more than the last MemoMaxBytes bytes of text (UTF-8), but
//    never fewer than the last MemoMinLines lines, whatever their length:
//    every line takes at least one row, so these hold every row in view;
//  - of a line longer than MemoMaxLineLength characters (UTF-16 units), its
//    last MemoMaxLineLength characters. Laying out a line in rows takes time
//    that grows with the square of its length where it has no space to
//    break at; this many still take well under a second, and every record
//    the program writes (two fields of at most 32,767 characters) fits.
// So a screen reader reads the last 2,000 lines of a log of ordinary records
// (about 130 KB of them), and at least the last 64 lines of any log; the
// lines before them are not in the box.
// The whole log is read all the same, so that a read error anywhere in it is
// reported.
inline constexpr qsizetype MemoMaxLines = 2'000;
inline constexpr qsizetype MemoMaxBytes = 512 * 1024;
inline constexpr qsizetype MemoMinLines = 64;
inline constexpr qsizetype MemoMaxLineLength = 80'000;

class Tpredictions final : public QWidget {
    Q_OBJECT

public:
    // Shows itself at once, with its text box still empty, and becomes the
    // active window, so that an error box about the read that follows
    // returns to it.
    explicit Tpredictions(QWidget* owner);
    ~Tpredictions() override;

    // Lists the lines of the log in Memo1 (all of them, up to the limits
    // above). A missing log leaves the box empty; a failed read leaves the
    // lines read before it and throws on.
    // While it reads, the program shows the busy cursor and goes on painting
    // its windows, but lets no input of the user through until the listing
    // is filled, so that no other command runs in the middle of it. A window
    // closed or destroyed meanwhile (not by the user: by a timer, or by the
    // program ending on a signal) ends the read there, without a message.
    // Not done here: the box is filled once, at the end; it stays empty
    // while the log is read.
    void ReadPredictions();

private:
    void BecomeActive();
    void AppendToMemo(const QString& lines);

    std::unique_ptr<Ui::Tpredictions> ui_;
};

// The latest predictions window.
extern QPointer<Tpredictions> predictions;

}  // namespace scores
