#pragma once
// The main window, and the start-up of the program around it.
//
// For tests: Tmain is a Forms::Form; Control(FormTable::TmainIds::Edit1),
// ...Edit2, Edit3, BitBtn1, savebox, Label1... are its controls,
// GetMenu(Handle()) its menu (commands FormTable::TmainIds::Exit1, Scores1,
// About1, sent as WM_COMMAND to Handle()). An Application must exist before a
// Tmain is made (Application::CreateForm).

#include "AskState.h"
#include "FormTables.h"
#include "Forms.h"

#include <string>
#include <string_view>

namespace Unit1 {

// The application object's title, which the start-up gives it: the program's
// name, which the main window's caption in its form also shows.
inline constexpr std::string_view AppTitle = FormTable::Tmain.caption;

// The main window: the question, the answer, the name and the save choice,
// which together are the state the Ask command works on. Made hidden; the
// application's Run shows it.
class Tmain final : public Forms::Form, public AskState {
public:
    Tmain();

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

private:
    LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    std::string TextOf(FormTable::ControlId control) const;
    void SetTextOf(FormTable::ControlId control, const std::string& text);
};

// The latest main window.
extern Tmain* main;

// The exit code of a program that could not make its main window.
inline constexpr int StartFailedExitCode = 1;

// The whole program: date settings, application object with its title, main
// window, message loop. Returns the process's exit code: that of the loop,
// or, when the main window cannot be made, StartFailedExitCode once the
// error box has said so.
int Run(int argc, char** argv);

}  // namespace Unit1
