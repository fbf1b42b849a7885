#pragma once
// The main window, and the start-up of the program around it.

#include "AskState.h"
#include "FormTables.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

namespace Ui {
class Tmain;
}

namespace Unit1 {

// The application object's title, which the start-up gives it: the program's
// name, which the main window's caption in its form also shows.
inline constexpr std::string_view AppTitle = FormTable::Tmain.caption;

// The main window: the question, the answer, the name and the save choice,
// which together are the state the Ask command works on.
class Tmain final : public QMainWindow, public AskState {
    Q_OBJECT

public:
    explicit Tmain(QWidget* parent = nullptr);
    ~Tmain() override;

    std::string QuestionText() const override;
    void SetQuestionText(const std::string& text) override;
    std::string NameText() const override;
    std::string AnswerText() const override;
    void SetAnswerText(const std::string& text) override;
    bool SaveFlag() const override;

    void BitBtn1Click();
    void Exit1Click();
    void Scores1Click();
    void About1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FitControls();
    void BindHandlers();

    std::unique_ptr<Ui::Tmain> ui_;
};

// The latest main window.
extern QPointer<Tmain> main;

// The whole program: date settings, application object with its title, the
// desktop's names for it, quitting on signals, main window, event loop.
// Returns the process's exit code.
int Run(int& argc, char** argv);

}  // namespace Unit1
