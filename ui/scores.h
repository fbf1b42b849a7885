#pragma once
// The predictions window: the prediction log as it stood when it was opened.

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class Tpredictions;
}

namespace scores {

class Tpredictions final : public QWidget {
    Q_OBJECT

public:
    // Shows itself at once, with its text box still empty.
    explicit Tpredictions(QWidget* owner);
    ~Tpredictions() override;

    // Lists every line of the log in Memo1. A missing log leaves the box
    // empty; a failed read leaves the lines read before it and throws on.
    void ReadPredictions();

private:
    void AppendToMemo(const QByteArray& lines);

    std::unique_ptr<Ui::Tpredictions> ui_;
};

// The latest predictions window.
extern QPointer<Tpredictions> predictions;

}  // namespace scores
