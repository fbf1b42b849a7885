// A window the system does not make (its USER objects run out, for instance)
// fails aloud: the error box says so, nothing of the failed window stays,
// and the program goes on; at start, the box is shown and the program ends
// with an error. The failures are made at the real CreateWindowExA call
// (CreationVeto).

#include "CreationVeto.h"
#include "WindowTest.h"

#include <algorithm>
#include <ostream>

namespace {

using namespace WinTest;

BOOL CALLBACK CountOfClass(HWND window, LPARAM param)
{
    auto& [className, count] = *reinterpret_cast<std::pair<const char*, int>*>(param);
    if (lstrcmpiA(ClassName(window).c_str(), className) == 0)
        ++count;
    return TRUE;
}

// The top-level windows of this thread of a class, shown or not.
int ThreadWindowsOfClass(const char* className)
{
    std::pair<const char*, int> counted{className, 0};
    EnumThreadWindows(GetCurrentThreadId(), CountOfClass, reinterpret_cast<LPARAM>(&counted));
    return counted.second;
}

struct FailureCase {
    const char* name;
    const char* refused;      // the class of the window the system does not make
    const char* inside;       // of a control: its window's class; else empty
    const char* formClass;    // the window that was to open
    WORD menuKey, itemKey;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedCreation : public ProgramTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedCreation, ReachesTheErrorBoxAndLeavesNothingBehind)
{
    const FailureCase& c = GetParam();
    files_.WriteLog("Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n");
    const auto* listing = scores::predictions;
    const auto* about = about::aboutform1;
    const std::size_t forms = application_->OwnedForms().size();
    {
        CreationVeto veto(c.refused, c.inside);
        boxes_.Expect(1);
        ChooseMenuItem(c.menuKey, c.itemKey);
        // A command that goes on regardless makes a form all the same.
        const auto madeAForm = [&] { return scores::predictions != listing || about::aboutform1 != about; };
        ASSERT_TRUE(WaitUntil([&] { return !boxes_.Seen().empty() || madeAForm(); }, "the error box"));
        ASSERT_EQ(boxes_.Seen().size(), 1u) << "no error box, and the command made a form without its window";
        EXPECT_GE(veto.Refused(), 1);
    }
    const SeenBox& box = boxes_.Seen().front();
    EXPECT_EQ(box.caption, "Quenwick Varolune");
    EXPECT_EQ(box.text, "Error creating window.");
    EXPECT_TRUE(box.stopIcon);
    EXPECT_EQ(box.owner, application_->Handle());

    // Nothing of the window stays, shown or hidden, and the listing read
    // nothing.
    EXPECT_EQ(ThreadWindowsOfClass(c.formClass), 0);
    EXPECT_EQ(application_->OwnedForms().size(), forms);
    EXPECT_EQ(scores::predictions, listing);
    EXPECT_EQ(about::aboutform1, about);
    EXPECT_EQ(files_.TotalCalls(), 0);
    ASSERT_TRUE(WaitUntil([&] { return GetActiveWindow() == Main(); }, "the main window active again"));

    // The program goes on: once the system makes windows again, so does the
    // command.
    ChooseMenuItem(c.menuKey, c.itemKey);
    EXPECT_TRUE(WaitUntil([&] { return ThreadWindowsOfClass(c.formClass) == 1; }, std::string("a ") + c.formClass));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FailedCreation,
    testing::Values(FailureCase{"PredictionsWindow", "Tpredictions", "", "Tpredictions", 'V', 'P'},
                    FailureCase{"PredictionsTextBox", "Edit", "Tpredictions", "Tpredictions", 'V', 'P'},
                    FailureCase{"AboutWindow", "Taboutform1", "", "Taboutform1", 'H', 'A'},
                    FailureCase{"AboutCloseButton", "Button", "Taboutform1", "Taboutform1", 'H', 'A'}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The program's whole start (Unit1::Run) with one of its first windows not
// made. Should the program go on regardless, the first of its windows it
// shows ends its message loop with exit code 0, so that the test fails
// rather than waits.
class StartWatch {
public:
    StartWatch()
    {
        current = this;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
        EXPECT_NE(hook_, nullptr) << "no WH_CALLWNDPROC hook, error " << GetLastError();
    }
    ~StartWatch()
    {
        if (hook_)
            UnhookWindowsHookEx(hook_);
        current = nullptr;
    }
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

    // The classes of the program's windows that were shown.
    const std::vector<std::string>& Shown() const { return shown_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && current && sent->message == WM_SHOWWINDOW && sent->wParam &&
            GetAncestor(sent->hwnd, GA_ROOT) == sent->hwnd) {
            const std::string className = ClassName(sent->hwnd);
            if (className != "#32770") {  // the box, with its controls, is expected
                current->shown_.push_back(className);
                PostQuitMessage(0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline StartWatch* current = nullptr;
    HHOOK hook_ = nullptr;
    std::vector<std::string> shown_;
};

struct StartCase {
    const char* name;
    const char* refused;
    const char* inside;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class FailedStart : public testing::TestWithParam<StartCase> {
protected:
    void TearDown() override
    {
        // A quit the watch posted goes now, not into the next test.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    TestSupport::FixedClock clock_;
    TestSupport::TempLogFiles files_;
    Platform::ScopedPlatform platform_{&clock_, nullptr, &files_};
    BoxWatcher boxes_;
};

TEST_P(FailedStart, ShowsTheBoxAndEndsWithAnError)
{
    const StartCase& c = GetParam();
    int exitCode = 0;
    {
        StartWatch watch;
        CreationVeto veto(c.refused, c.inside);
        boxes_.Expect(1);
        exitCode = Unit1::Run(0, nullptr);
        EXPECT_GE(veto.Refused(), 1);
        for (const std::string& shown : watch.Shown())
            ADD_FAILURE() << "the program went on to show a " << shown << " window";
    }
    ASSERT_EQ(boxes_.Seen().size(), 1u);
    EXPECT_EQ(boxes_.Seen().front().caption, "Quenwick Varolune");
    EXPECT_EQ(boxes_.Seen().front().text, "Error creating window.");
    EXPECT_TRUE(boxes_.Seen().front().stopIcon);
    EXPECT_NE(exitCode, 0);
    EXPECT_EQ(Unit1::main, nullptr);
    for (const char* className : {"TApplication", "Tmain"})
        EXPECT_EQ(ThreadWindowsOfClass(className), 0) << className;
}

INSTANTIATE_TEST_SUITE_P(Windows, FailedStart,
                         testing::Values(StartCase{"ApplicationWindow", "TApplication", ""},
                                         StartCase{"MainWindow", "Tmain", ""},
                                         StartCase{"MainWindowControl", "Edit", "Tmain"}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
