// The main window: the Ask command through the real controls, the record it
// leaves in the ANSI code page, the error box, focus and keys, and the end of
// the program.

#include "WindowTest.h"

#include "PredictionLog.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>

namespace {

using namespace WinTest;

bool Checked(HWND box) { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::pair<DWORD, DWORD> Selection(HWND field)
{
    DWORD start = 0, end = 0;
    SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

struct AskCase {
    const char* name;
    unsigned millisecond;
    const wchar_t* question;
    const wchar_t* askedBy;
    const char* answer;
    // The record around its date, which is the system locale's.
    const char* beforeDate;
    const char* afterDate;
    bool windows1252;  // the bytes are those of code page 1252
};

void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

class Ask : public ProgramTest, public testing::WithParamInterface<AskCase> {};

TEST_P(Ask, ShowsSavesAndClears)
{
    const AskCase& c = GetParam();
    if (c.windows1252) {
        ASSERT_EQ(GetACP(), 1252u) << "the expected bytes are those of code page 1252";
    }
    clock_.SetMillisecondOfDay(c.millisecond);
    const std::string record = c.beforeDate + PredictionLog::CurrentDateText() + c.afterDate;

    TypeInto(MainIds::Edit1, c.question);
    TypeInto(MainIds::Edit3, c.askedBy);
    const std::string name = Text(MainControl(MainIds::Edit3));
    Click(MainControl(MainIds::BitBtn1));
    ASSERT_TRUE(WaitUntil([&] { return Text(MainControl(MainIds::Edit2)) == c.answer; }, "the answer shown"));

    EXPECT_EQ(files_.ReadLog(), record);
    EXPECT_EQ(Text(MainControl(MainIds::Edit1)), "");
    EXPECT_EQ(Text(MainControl(MainIds::Edit3)), name);
    EXPECT_TRUE(Checked(MainControl(MainIds::savebox)));

    // A second question goes after the first record.
    TypeInto(MainIds::Edit1, L"Again?");
    Click(MainControl(MainIds::BitBtn1));
    ASSERT_TRUE(WaitUntil([&] { return Text(MainControl(MainIds::Edit1)).empty(); }, "the question cleared again"));
    EXPECT_EQ(files_.ReadLog(), record + c.beforeDate + PredictionLog::CurrentDateText() + " Question: Again? Answer: " +
                                    c.answer + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Ask,
    testing::Values(
        AskCase{"TheWorkedExample", 8, L"Will it rain?", L"Ann", "Maybe", "Ann ",
                " Question: Will it rain? Answer: Maybe\r\n", false},
        AskCase{"Midnight", 0, L"Now?", L"Bo", "Yes", "Bo ", " Question: Now? Answer: Yes\r\n", false},
        AskCase{"EmptyName", 16, L"Late?", L"", "No", " ", " Question: Late? Answer: No\r\n", false},
        AskCase{"EmptyQuestion", 24, L"", L"Cy", "Try again", "Cy ", " Question:  Answer: Try again\r\n", false},
        AskCase{"AnsiCodePage", 8, L"O\u00f9 est-il ? 5 \u20ac", L"Zo\u00eb van Dijk", "Maybe", "Zo\xEB van Dijk ",
                " Question: O\xF9 est-il ? 5 \x80 Answer: Maybe\r\n", true}),
    [](const testing::TestParamInfo<AskCase>& info) { return std::string(info.param.name); });

// The system announces a change of its regional settings ("intl"), to the
// program's window or to every window: the next record takes the date
// pattern and separator the locale gives now.
struct SettingChangeCase {
    const char* name;
    bool broadcast;
};
void PrintTo(const SettingChangeCase& c, std::ostream* os) { *os << c.name; }

class RegionalSettings : public ProgramTest, public testing::WithParamInterface<SettingChangeCase> {};

TEST_P(RegionalSettings, ChangeReloadsTheDateFormat)
{
    // The program read the system's formats at start; the locale it reads
    // from now on has others. (The next test's start reads the system's
    // again.)
    TestSupport::FixedLocale locale;
    locale.settings.shortDatePattern = "yyyy/mm/dd";
    locale.settings.dateSeparator = ".";
    const Platform::ScopedPlatform changed(nullptr, &locale);
    static char area[] = "intl";
    if (GetParam().broadcast) {
        // As the system's regional settings announce it: the Unicode call.
        // (Wine 8's SendMessageTimeoutA garbles the text of a broadcast.)
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"), SMTO_ABORTIFHUNG,
                            10'000, &ignored);
    } else {
        SendMessageA(application_->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
    }

    TypeInto(MainIds::Edit1, L"Rain?");
    Click(MainControl(MainIds::BitBtn1));
    ASSERT_TRUE(WaitUntil([&] { return Text(MainControl(MainIds::Edit1)).empty(); }, "the question asked"));
    EXPECT_EQ(files_.ReadLog(), " 1996.06.19 Question: Rain? Answer: Maybe\r\n");
}

INSTANTIATE_TEST_SUITE_P(Windows, RegionalSettings,
                         testing::Values(SettingChangeCase{"ToTheApplicationWindow", false},
                                         SettingChangeCase{"Broadcast", true}),
                         [](const testing::TestParamInfo<SettingChangeCase>& info) {
                             return std::string(info.param.name);
                         });

using MainWindow = ProgramTest;

TEST_F(MainWindow, UntickedSaveTouchesNoFile)
{
    Click(MainControl(MainIds::savebox));
    ASSERT_TRUE(WaitUntil([&] { return !Checked(MainControl(MainIds::savebox)); }, "the box unticked"));
    TypeInto(MainIds::Edit1, L"Will it rain?");
    Click(MainControl(MainIds::BitBtn1));
    ASSERT_TRUE(WaitUntil([&] { return Text(MainControl(MainIds::Edit2)) == "Maybe"; }, "the answer shown"));

    EXPECT_EQ(Text(MainControl(MainIds::Edit1)), "");
    EXPECT_FALSE(Checked(MainControl(MainIds::savebox)));
    EXPECT_EQ(files_.TotalCalls(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(files_.Directory()));
}

TEST_F(MainWindow, FailingAppendShowsTheErrorBox)
{
    // A directory where the log should be: the append is refused.
    std::filesystem::create_directory(files_.LogPath());
    scores::Tpredictions* listing = OpenListing();  // no lines, no box
    ASSERT_NE(listing, nullptr);
    about::Taboutform1* closedAbout = OpenAbout();
    ASSERT_NE(closedAbout, nullptr);
    Click(closedAbout->Control(AboutIds::BitBtn1));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(closedAbout->Handle()); }, "the About window closed"));
    ASSERT_TRUE(Foreground(Main()));

    boxes_.Expect(1);
    TypeInto(MainIds::Edit1, L"Will it rain?");
    Click(MainControl(MainIds::BitBtn1));
    ASSERT_TRUE(WaitUntil([&] { return boxes_.Seen().size() == 1; }, "the error box"));

    const SeenBox& box = boxes_.Seen().front();
    EXPECT_EQ(box.caption, "Quenwick Varolune");
    EXPECT_EQ(box.text, "File access denied.");
    EXPECT_TRUE(box.stopIcon);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(box.okButton);
    EXPECT_EQ(box.owner, application_->Handle());
    for (HWND window : box.enabledWindows)
        ADD_FAILURE() << "enabled while the box was open: \"" << Text(window) << "\"";

    // Afterwards: the windows enabled again, the closed one still closed,
    // the main window active, the answer shown and the question kept.
    ASSERT_TRUE(WaitUntil([&] { return GetActiveWindow() == Main(); }, "the main window active again"));
    EXPECT_TRUE(IsWindowEnabled(Main()));
    EXPECT_TRUE(IsWindowEnabled(listing->Handle()));
    EXPECT_FALSE(IsWindowVisible(closedAbout->Handle()));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Text(MainControl(MainIds::Edit2)), "Maybe");
    EXPECT_EQ(Text(MainControl(MainIds::Edit1)), "Will it rain?");

    // The program goes on: the next Ask fails the same way.
    boxes_.Expect(1);
    Click(MainControl(MainIds::BitBtn1));
    ASSERT_TRUE(WaitUntil([&] { return boxes_.Seen().size() == 2; }, "the second error box"));
    EXPECT_EQ(boxes_.Seen().back().text, "File access denied.");
}

TEST_F(MainWindow, StartsReadyForAQuestion)
{
    EXPECT_EQ(GetFocus(), MainControl(MainIds::Edit1));
    EXPECT_TRUE(Checked(MainControl(MainIds::savebox)));
    EXPECT_FALSE(IsWindowEnabled(MainControl(MainIds::Edit2)));
    EXPECT_TRUE(GetWindowLongA(MainControl(MainIds::Edit2), GWL_STYLE) & ES_READONLY);

    // Enter in the question field asks nothing: there is no default button.
    TypeText(L"Will it rain?");
    PressKey(VK_RETURN);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Text(MainControl(MainIds::Edit2)), "");
    EXPECT_EQ(Text(MainControl(MainIds::Edit1)), "Will it rain?");
    EXPECT_EQ(files_.TotalCalls(), 0);
}

TEST_F(MainWindow, TabCyclesAndSelects)
{
    TypeInto(MainIds::Edit3, L"Ann");
    TypeInto(MainIds::Edit1, L"Rain?");
    // Clicking into a field puts the caret there and selects nothing.
    const auto [start, end] = Selection(MainControl(MainIds::Edit1));
    EXPECT_EQ(start, end);

    const std::pair<FormTable::ControlId, std::pair<DWORD, DWORD>> cycle[] = {
        {MainIds::BitBtn1, {0, 0}}, {MainIds::Edit3, {0, 3}}, {MainIds::savebox, {0, 0}}, {MainIds::Edit1, {0, 5}}};
    for (const auto& [control, selection] : cycle) {
        const std::string name = NameOf(*window_, control);
        PressKey(VK_TAB);
        ASSERT_TRUE(WaitUntil([&] { return GetFocus() == MainControl(control); }, "Tab to " + name));
        if (selection.second > 0) {
            EXPECT_EQ(Selection(MainControl(control)), selection) << name;
        }
    }
    PressKey(VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(WaitUntil([&] { return GetFocus() == MainControl(MainIds::savebox); }, "Shift+Tab back to savebox"));
}

TEST_F(MainWindow, MinimisingTakesEveryWindowAlong)
{
    scores::Tpredictions* listing = OpenListing();
    ASSERT_NE(listing, nullptr);
    about::Taboutform1* about = OpenAbout();
    ASSERT_NE(about, nullptr);
    const HWND windows[] = {Main(), listing->Handle(), about->Handle()};
    const auto all = [&](bool visible) {
        return std::all_of(std::begin(windows), std::end(windows),
                           [visible](HWND w) { return (IsWindowVisible(w) != FALSE) == visible; });
    };

    // The main window's minimise button.
    ASSERT_TRUE(Foreground(Main()));
    PostMessageA(Main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return all(false); }, "every window gone with the main window"));

    // The program's task-bar entry brings them back. The window manager
    // confirms a minimise when it has done it, which on a busy machine can be
    // after the restore was asked for; the program then follows it and is
    // minimised again, and a person would choose the task-bar entry again:
    // so does the test, whenever it finds the entry minimised.
    const HWND entry = application_->Handle();
    int restores = 0;
    const bool back = WaitUntil(
        [&] {
            if (IsIconic(entry)) {
                ++restores;
                PostMessageA(entry, WM_SYSCOMMAND, SC_RESTORE, 0);
            }
            return all(true);
        },
        "every window back");
    ASSERT_TRUE(back) << "task-bar entry " << (IsIconic(entry) ? "minimised" : "not minimised") << " after "
                      << restores << " restores; visible: main " << IsWindowVisible(Main()) << ", listing "
                      << IsWindowVisible(listing->Handle()) << ", About " << IsWindowVisible(about->Handle());
    EXPECT_FALSE(IsIconic(Main()));
    // Back in the window the user minimised the program from, not the last
    // one that went out of sight.
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == Main(); }, "the main window in front again"))
        << "in front: \"" << Text(GetForegroundWindow()) << '"';
}

TEST_F(MainWindow, TheTaskBarEntryGoesBackToTheWindowWorkedIn)
{
    // The listing is where the user worked last: neither the main window nor
    // the newest window.
    scores::Tpredictions* listing = OpenListing();
    ASSERT_NE(listing, nullptr);
    ASSERT_NE(OpenAbout(), nullptr);
    ASSERT_TRUE(Foreground(listing->Handle()));

    // Choosing the task-bar entry activates the application's own window,
    // which hands the activation on.
    SetForegroundWindow(application_->Handle());
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == listing->Handle(); }, "the listing in front again"))
        << "in front: \"" << Text(GetForegroundWindow()) << '"';
}

struct AccessKeyCase {
    const char* name;
    WORD menuKey;
    WORD itemKey;  // 0: the access key of a control
};
void PrintTo(const AccessKeyCase& c, std::ostream* os) { *os << c.name; }

class AccessKey : public ProgramTest, public testing::WithParamInterface<AccessKeyCase> {};

TEST_P(AccessKey, DoesItsCommand)
{
    const AccessKeyCase& c = GetParam();
    const auto* listing = scores::predictions;
    const auto* about = about::aboutform1;
    const HWND question = MainControl(MainIds::Edit1);
    if (c.itemKey == 0) {
        // A question typed, the focus in the question field.
        TypeInto(MainIds::Edit1, L"Will it rain?");
        PressKey(c.menuKey, {VK_MENU});
    } else {
        ChooseMenuItem(c.menuKey, c.itemKey);
    }

    switch (c.menuKey) {
    case 'A':
        EXPECT_TRUE(WaitUntil([&] { return Text(MainControl(MainIds::Edit2)) == "Maybe"; }, "Alt+A asks"));
        // The button is pressed where it is: the focus stays in the question
        // field, and the next question typed goes there.
        ASSERT_TRUE(Settle());
        ASSERT_EQ(GetFocus(), question) << "the focus on " << ClassName(GetFocus()) << " \"" << Text(GetFocus()) << '"';
        TypeText(L"Again?");
        EXPECT_TRUE(WaitUntil([&] { return Text(question) == "Again?"; }, "the next question in the question field"));
        break;
    case 'V':
        EXPECT_TRUE(WaitUntil([&] { return scores::predictions != listing; }, "a listing"));
        break;
    case 'H':
        EXPECT_TRUE(WaitUntil([&] { return about::aboutform1 != about; }, "an About window"));
        break;
    case 'F':
        EXPECT_TRUE(WaitUntil([] { return Quit().seen; }, "the loop told to end"));
        EXPECT_EQ(Quit().exitCode, 0);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, AccessKey,
                         testing::Values(AccessKeyCase{"AltA_Asks", 'A', 0},
                                         AccessKeyCase{"AltV_P_ListsThePredictions", 'V', 'P'},
                                         AccessKeyCase{"AltH_A_ShowsAbout", 'H', 'A'},
                                         AccessKeyCase{"AltF_X_Leaves", 'F', 'X'}),
                         [](const testing::TestParamInfo<AccessKeyCase>& info) { return std::string(info.param.name); });

struct LeaveCase {
    const char* name;
    bool byMenu;  // File > Exit, else Alt+F4 on the main window
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class Leaving : public ProgramTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(Leaving, EndsTheLoopAndTakesEveryWindow)
{
    scores::Tpredictions* listing = OpenListing();
    ASSERT_NE(listing, nullptr);
    about::Taboutform1* about = OpenAbout();
    ASSERT_NE(about, nullptr);
    const HWND windows[] = {Main(), listing->Handle(), about->Handle()};
    ASSERT_TRUE(Foreground(Main()));

    if (GetParam().byMenu)
        ChooseMenuItem('F', 'X');
    else
        PressKey(VK_F4, {VK_MENU});
    ASSERT_TRUE(WaitUntil([] { return Quit().seen; }, "the loop told to end"));
    EXPECT_EQ(Quit().exitCode, 0);

    // Once the loop has ended the program goes, and with it every window
    // it opened.
    EndProgram();
    for (HWND window : windows)
        EXPECT_FALSE(IsWindow(window));
}

INSTANTIATE_TEST_SUITE_P(Windows, Leaving,
                         testing::Values(LeaveCase{"FileExit", true}, LeaveCase{"AltF4", false}),
                         [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
