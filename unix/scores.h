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

class Tpredictions final : public QWidget {
    Q_OBJECT

public:
    // Shows itself at once, with its text box still empty, and becomes the
    // active window, so that an error box about the read that follows
    // returns to it.
    explicit Tpredictions(QWidget* owner);
    ~Tpredictions() override;

    // Lists the lines of the log in Memo1: all of them, or of a long log its
    // end, within the limits of ListingTail. A missing log leaves the box
    // empty; a failed read leaves the lines read before it and throws on.
    // While it reads, the program goes on painting its windows, but lets no
    // input of the user through until the listing is filled, so that no
    // other command runs in the middle of it; once the read has lasted
    // ListingPace::BusyAfter, it shows the busy cursor until then. A
    // window closed or destroyed meanwhile (not by the user: by a timer, or
    // by the program ending on a signal) ends the read there, without a
    // message. Both the painting and that look at the window come by the
    // bytes read, so also in the middle of a line of any length.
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
