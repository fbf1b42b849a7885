#pragma once
// A push button that is never a default button: it is pressed by a click, by
// its access key, and by Space, Enter or Return while it has the focus.
// Enter anywhere else in a window presses nothing.

#include <QPushButton>

class BitButton : public QPushButton {
    Q_OBJECT

public:
    explicit BitButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
