#pragma once
// The About window: the program's name and version and its maker, and the
// button that closes it.

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class Taboutform1;
}

namespace about {

class Taboutform1 final : public QWidget {
    Q_OBJECT

public:
    // Shows itself at once, its close button focused.
    explicit Taboutform1(QWidget* owner);
    ~Taboutform1() override;

    void BitBtn1Click();

private:
    // The name and the close glyph in the design's colours, or in the
    // scheme's where those would not read; again on every change of scheme.
    void ColourNameAndGlyph();
    void CentreLabels(int clientWidth);

    std::unique_ptr<Ui::Taboutform1> ui_;
};

// The latest About window.
extern QPointer<Taboutform1> aboutform1;

}  // namespace about
