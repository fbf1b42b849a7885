#include "Unit1.h"

#include "Application.h"
#include "FormTables.h"
#include "Fortune.h"
#include "PredictionLog.h"
#include "about.h"
#include "scores.h"

namespace Unit1 {

Tmain* main = nullptr;

namespace {
namespace Ids = FormTable::TmainIds;
}  // namespace

Tmain::Tmain() : Form(FormTable::Tmain, Forms::Closing::Default)
{
    const std::string menuName(FormTable::Tmain.menuName);
    Build(Application::Instance().FormOwner(), LoadMenuA(GetModuleHandleA(nullptr), menuName.c_str()));
    FocusControl(Control(Ids::Edit1));
}

std::string Tmain::TextOf(FormTable::ControlId control) const
{
    HWND edit = Control(control);
    const int length = GetWindowTextLengthA(edit);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(edit, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

void Tmain::SetTextOf(FormTable::ControlId control, const std::string& text)
{
    SetWindowTextA(Control(control), text.c_str());
}

std::string Tmain::QuestionText() const { return TextOf(Ids::Edit1); }
void Tmain::SetQuestionText(const std::string& text) { SetTextOf(Ids::Edit1, text); }
std::string Tmain::NameText() const { return TextOf(Ids::Edit3); }
std::string Tmain::AnswerText() const { return TextOf(Ids::Edit2); }
void Tmain::SetAnswerText(const std::string& text) { SetTextOf(Ids::Edit2, text); }
bool Tmain::SaveFlag() const { return SendMessageA(Control(Ids::savebox), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Tmain::BitBtn1Click() { Fortune::AskQuestion(*this); }

void Tmain::Exit1Click() { SendMessageA(Handle(), WM_CLOSE, 0, 0); }

void Tmain::Scores1Click()
{
    // The window shows itself, still empty, and becomes the active window
    // before the log is read: an error box about the read returns to it.
    scores::predictions = &Application::Instance().CreateForm<scores::Tpredictions>();
    scores::predictions->ReadPredictions();
}

void Tmain::About1Click() { about::aboutform1 = &Application::Instance().CreateForm<about::Taboutform1>(); }

LRESULT Tmain::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Application& application = Application::Instance();
    switch (message) {
    case WM_COMMAND:
        if (lParam == 0 && HIWORD(wParam) == 0) {
            // A menu item.
            const FormTable::CommandId command{LOWORD(wParam)};
            if (command == Ids::Exit1)
                application.HandleEvent([this] { Exit1Click(); });
            else if (command == Ids::Scores1)
                application.HandleEvent([this] { Scores1Click(); });
            else if (command == Ids::About1)
                application.HandleEvent([this] { About1Click(); });
            return 0;
        }
        if (FormTable::ControlId{LOWORD(wParam)} == Ids::BitBtn1 && HIWORD(wParam) == BN_CLICKED)
            application.HandleEvent([this] { BitBtn1Click(); });
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            application.Minimize();
            return 0;
        }
        break;
    case WM_CLOSE:
        // Closing the main window ends the program, whatever other windows
        // are open; they are destroyed with it once the loop has stopped.
        application.Terminate(0);
        return 0;
    default:
        break;
    }
    return Form::Proc(window, message, wParam, lParam);
}

int Run(int, char**)
{
    PredictionLog::LoadDateSettings();
    Application application;
    application.SetTitle(std::string(AppTitle));
    // A main window that cannot be made is reported like any failure, and
    // the program, with nothing to show, ends.
    application.HandleEvent([&application] { main = &application.CreateForm<Tmain>(); });
    if (!main)
        return StartFailedExitCode;
    const int exitCode = application.Run(*main);
    main = nullptr;
    return exitCode;
}

}  // namespace Unit1
