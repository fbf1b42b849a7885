/*
 * Builds a fresh program for each test, drives it through real keys and clicks, and takes it down
 * again. SetUp installs the platform, creates the application and main window, and hands WinInput
 * the message handler and abort reason that its waits rely on. The Open methods send menu keys,
 * then wait until a global form pointer changes, since the window is created while messages are
 * handled. TearDown ends the program before it withdraws those hooks and the platform.
 */
#include "WindowTest.h"

#include "PredictionLog.h"

namespace WinTest {

void ProgramTest::SetUp()
{
    platform_.emplace(&clock_, nullptr, &files_);  // the system's own locale
    clock_.SetMillisecondOfDay(8);                   // answers "Maybe"
    ResetQuit();
    SetAbortReason([this] { return boxes_.Unexpected(); });

    // What Unit1::Run does before its loop.
    PredictionLog::LoadDateSettings();
    application_ = std::make_unique<Application>();
    application_->SetTitle(std::string(Unit1::AppTitle));
    window_ = &application_->CreateForm<Unit1::Tmain>();
    Unit1::main = window_;
    // Dialog keys get the first chance at a message; one that DialogMessage takes must not be
    // dispatched again. The lambda holds a plain pointer, so it must not run once EndProgram has
    // destroyed the application.
    SetMessageHandler([app = application_.get()](MSG& message) {
        if (app->DialogMessage(message))
            return;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    });
    // What Application::Run does before it dispatches.
    ShowWindow(application_->Handle(), SW_SHOWNOACTIVATE);
    ShowWindow(Main(), SW_SHOW);
    UpdateWindow(Main());
    ASSERT_TRUE(Foreground(Main()));
}

void ProgramTest::TearDown()
{
    EndProgram();
    SetMessageHandler(nullptr);
    SetAbortReason(nullptr);
    platform_.reset();
}

void ProgramTest::EndProgram()
{
    application_.reset();
    window_ = nullptr;
    Unit1::main = nullptr;
    // Whatever the windows' end posted goes now, not into the next test.
    MSG message;
    // Messages are removed without being dispatched, a WM_QUIT included, so no handler runs after
    // the application is gone.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void ProgramTest::ChooseMenuItem(WORD menuKey, WORD itemKey)
{
    // The menu is the main window's: the keys go to the window in front.
    ASSERT_TRUE(Foreground(Main()));
    PressKey(menuKey, {VK_MENU});
    PressKey(itemKey);
    Settle();
}

scores::Tpredictions* ProgramTest::OpenListing()
{
    // An earlier listing may still be set, so a non-null pointer alone would not prove that this
    // command opened one.
    const auto* before = scores::predictions;
    ChooseMenuItem('V', 'P');
    if (!WaitUntil([before] { return scores::predictions && scores::predictions != before; }, "a new listing"))
        return nullptr;
    EXPECT_TRUE(IsWindowVisible(scores::predictions->Handle()));
    // Placed and stacked as the window manager shows it.
    if (!Settle())
        return nullptr;
    return scores::predictions;
}

about::Taboutform1* ProgramTest::OpenAbout()
{
    const auto* before = about::aboutform1;
    ChooseMenuItem('H', 'A');
    if (!WaitUntil([before] { return about::aboutform1 && about::aboutform1 != before; }, "a new About window"))
        return nullptr;
    if (!WaitUntil([] { return GetForegroundWindow() == about::aboutform1->Handle(); }, "the About window in front"))
        return nullptr;
    if (!Settle())
        return nullptr;
    return about::aboutform1;
}

Forms::Form* ProgramTest::Open(Which which)
{
    switch (which) {
    case Which::Main:
        return window_;
    case Which::Listing:
        return OpenListing();
    case Which::About:
        return OpenAbout();
    }
    return nullptr;
}

void ProgramTest::TypeInto(FormTable::ControlId control, const std::wstring& text)
{
    const std::string name = NameOf(*window_, control);
    HWND field = MainControl(control);
    ASSERT_NE(field, nullptr) << name;
    Click(field);
    ASSERT_TRUE(WaitUntil([field] { return GetFocus() == field; }, name + " focused by a click"));
    TypeText(text);
    ASSERT_TRUE(WaitUntil(
        [field, &text] {
            // The extra character holds the terminator: for 5 characters the buffer has 6,
            // GetWindowTextW returns 5, and the resize drops the terminator so that ends_with
            // compares text only.
            std::wstring shown(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
            shown.resize(static_cast<std::size_t>(GetWindowTextW(field, shown.data(), static_cast<int>(shown.size()))));
            return shown.ends_with(text);
        },
        "the typed text in " + name));
}

std::string NameOf(const Forms::Form& form, FormTable::ControlId control)
{
    return std::string(form.Designed(control).name);
}

bool IsAbove(HWND upper, HWND lower)
{
    // The walk starts one step above lower, so a window is not above itself.
    for (HWND window = GetWindow(lower, GW_HWNDPREV); window; window = GetWindow(window, GW_HWNDPREV)) {
        if (window == upper)
            return true;
    }
    return false;
}

}  // namespace WinTest
