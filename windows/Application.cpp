#include "Application.h"

#include "DialogKeys.h"
#include "IoError.h"
#include "PredictionLog.h"
#include "WindowObject.h"
#include "resource.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

constexpr char ApplicationClass[] = "TApplication";
// Posted to the application window: activate the form the user worked in.
// (Forms::FormActivated is another of its messages.)
constexpr UINT ActivateLastForm = Forms::FormActivated + 1;

Application* instance = nullptr;

BOOL CALLBACK CollectEnabled(HWND window, LPARAM list)
{
    if (IsWindowVisible(window) && IsWindowEnabled(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

}  // namespace

Application::Application()
{
    instance = this;
    HINSTANCE module = GetModuleHandleA(nullptr);
    icon_ = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(VAROLUNE_ICON), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    smallIcon_ = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(VAROLUNE_ICON), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (!icon_)
        icon_ = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION
    if (!smallIcon_)
        smallIcon_ = icon_;

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Application::WindowProc;
    windowClass.hInstance = module;
    windowClass.hIcon = icon_;
    windowClass.hIconSm = smallIcon_;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.lpszClassName = ApplicationClass;
    RegisterClassExA(&windowClass);

    // No size: the window is never seen, but as the owner of all the others
    // it is the one the task bar shows, with the title and the icon. It sits
    // in the middle of the screen, where a box centred on it goes.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    CreateWindowExA(0, ApplicationClass, "", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                    x, y, 0, 0, nullptr, nullptr, module, this);
    SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageA(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

Application::~Application()
{
    DestroyForms();
    if (handle_) {
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
    if (instance == this)
        instance = nullptr;
}

void Application::DestroyForms() noexcept
{
    // Every window goes out of sight first, then all are destroyed, the
    // latest first.
    for (const auto& form : forms_) {
        if (form->Handle())
            ShowWindow(form->Handle(), SW_HIDE);
    }
    while (!forms_.empty())
        forms_.pop_back();
}

Application& Application::Instance() { return *instance; }

void Application::SetTitle(const std::string& title)
{
    title_ = title;
    SetWindowTextA(handle_, title_.c_str());
}

int Application::Run(Forms::Form& mainForm)
{
    mainForm_ = &mainForm;
    lastActive_ = mainForm.Handle();
    ShowWindow(handle_, SW_SHOWNOACTIVATE);
    ShowWindow(mainForm.Handle(), SW_SHOW);
    UpdateWindow(mainForm.Handle());

    MSG message{};
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0) {
        if (got == -1)
            break;
        if (DialogMessage(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    mainForm_ = nullptr;
    return static_cast<int>(message.wParam);
}

void Application::Terminate(int exitCode) { PostQuitMessage(exitCode); }

bool Application::DialogMessage(MSG& message)
{
    if (!message.hwnd)
        return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    const bool isForm = std::any_of(forms_.begin(), forms_.end(),
                                    [root](const auto& form) { return form->Handle() == root; });
    return isForm && DialogKeys::Translate(root, message);
}

void Application::HandleEvent(const std::function<void()>& handler) noexcept
{
    // The box is shown after the catch block has ended, so that no exception
    // object is alive while its message loop runs.
    bool failed = false;
    std::string message;
    try {
        handler();
    } catch (const IoError& error) {
        failed = true;
        message = error.Message();
    } catch (const std::exception& error) {
        failed = true;
        message = error.what();
    } catch (...) {
        failed = true;
        message = "Unknown error";
    }
    if (failed) {
        try {
            ShowException(message);
        } catch (...) {
            // Out of memory while showing the box: nothing more to do.
        }
    }
}

void Application::ShowException(const std::string& message)
{
    ReleaseCapture();
    HWND active = GetActiveWindow();
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), &CollectEnabled, reinterpret_cast<LPARAM>(&disabled));
    for (HWND window : disabled)
        EnableWindow(window, FALSE);

    const std::string text = message + ".";
    MessageBoxA(handle_, text.c_str(), title_.c_str(), MB_ICONSTOP | MB_OK);

    for (HWND window : disabled) {
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    }
    if (active && IsWindow(active) && IsWindowVisible(active))
        SetActiveWindow(active);
}

void Application::Minimize()
{
    if (IsIconic(handle_))
        return;
    minimizedForms_.clear();
    for (const auto& form : forms_) {
        if (form->Handle() && IsWindowVisible(form->Handle()))
            minimizedForms_.push_back(form->Handle());
    }
    // Hiding the active window activates the next one for a moment, and so
    // on down the list: the window to come back to is the one the user was
    // in before.
    const HWND workedIn = lastActive_;
    for (HWND window : minimizedForms_)
        ShowWindow(window, SW_HIDE);
    ShowWindow(handle_, SW_MINIMIZE);
    lastActive_ = workedIn;
}

void Application::Restore()
{
    std::vector<HWND> windows;
    windows.swap(minimizedForms_);
    for (HWND window : windows) {
        if (IsWindow(window))
            ShowWindow(window, SW_SHOWNA);
    }
    PostMessageA(handle_, ActivateLastForm, 0, 0);
}

LRESULT CALLBACK Application::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Application* application = WindowObject(window, message, lParam, &Application::handle_);
    return application ? application->Proc(message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT Application::Proc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTINGCHANGE:
        if (lParam && std::strcmp(reinterpret_cast<const char*>(lParam), "intl") == 0)
            HandleEvent(&PredictionLog::ReloadDateFormats);
        return 0;
    case WM_SYSCOMMAND:
        // The task-bar entry minimises the program as the main window's
        // minimise button does.
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            Minimize();
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_RESTORE && IsIconic(handle_)) {
            const LRESULT result = DefWindowProcA(handle_, message, wParam, lParam);
            Restore();
            return result;
        }
        break;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && !minimizedForms_.empty())
            Restore();
        return 0;
    case WM_ACTIVATE:
        // The task-bar entry was chosen: back to the window the user was in.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            PostMessageA(handle_, ActivateLastForm, 0, 0);
        return 0;
    case Forms::FormActivated:
        lastActive_ = reinterpret_cast<HWND>(lParam);
        return 0;
    case ActivateLastForm: {
        HWND target = lastActive_;
        if (!target || !IsWindow(target) || !IsWindowVisible(target))
            target = mainForm_ ? mainForm_->Handle() : nullptr;
        if (target && IsWindow(target) && IsWindowVisible(target) && IsWindowEnabled(target) && !IsIconic(handle_))
            SetForegroundWindow(target);
        return 0;
    }
    case WM_CLOSE:
        // Closing the task-bar entry closes the main window, which ends the
        // program.
        if (mainForm_ && mainForm_->Handle())
            PostMessageA(mainForm_->Handle(), WM_CLOSE, 0, 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(handle_, message, wParam, lParam);
}
