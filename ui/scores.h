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
// bars, so of a long listing only the rows at its end (about twenty) can ever
// be in view; it keeps the end of the log, as much as it can take in quickly
// and hold in memory:
//  - the last MemoMaxLines lines,
//  - of these, no more than the last MemoMaxBytes bytes of text (UTF-8),
//  - of a line longer than MemoMaxLineLength characters (UTF-16 units), its
//    last MemoMaxLineLength characters. Laying out a line in rows takes time
//    that grows with the square of its length where it has no space to
//    break at; this many still take well under a second, and every record
//    the program writes (two fields of at most 32,767 characters) fits.
// The whole log is read all the same, so that a read error anywhere in it is
// reported.
inline constexpr qsizetype MemoMaxLines = 1'000'000;
inline constexpr qsizetype MemoMaxBytes = 64 * 1024 * 1024;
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
    void ReadPredictions();

private:
    void BecomeActive();
    void AppendToMemo(const QString& lines);

    std::unique_ptr<Ui::Tpredictions> ui_;
};

// The latest predictions window.
extern QPointer<Tpredictions> predictions;

}  // namespace scores
