#pragma once
// What the window tests share: the program's application object with its
// title, on a fixed clock (19 June 1996) and the system's own locale, the
// log in a private directory that stands in for the Windows directory, the
// main window shown and in front as the program shows it, messages handled
// the way the program's loop handles them, and a watcher that fails the test
// on any message box it did not announce.
//
// Not done here: input and waiting (WinInput.h), reading boxes
// (BoxWatcher.h); the program's whole start-up (Unit1::Run), which the tests
// replace by these steps so that they run inside the loop themselves.

#include "Application.h"
#include "BoxWatcher.h"
#include "FixedPlatform.h"
#include "Platform.h"
#include "TempLogFiles.h"
#include "Unit1.h"
#include "WinInput.h"
#include "about.h"
#include "scores.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace WinTest {

// The program's three windows.
enum class Which { Main, Listing, About };

// The ids of their controls, as their forms name them.
namespace MainIds = FormTable::TmainIds;
namespace ListingIds = FormTable::TpredictionsIds;
namespace AboutIds = FormTable::Taboutform1Ids;

class ProgramTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND Main() const { return window_->Handle(); }
    HWND MainControl(FormTable::ControlId id) const { return window_->Control(id); }

    // Chooses a menu item of the main window with its access keys (Alt+menu
    // key, item key), the main window in front, and handles what that brings.
    void ChooseMenuItem(WORD menuKey, WORD itemKey);
    // View > Predictions: the new listing, shown and settled (WinInput.h);
    // null (and a failure) when none opened.
    scores::Tpredictions* OpenListing();
    // Help > About: the new About window, in front and settled; null when
    // none opened.
    about::Taboutform1* OpenAbout();
    // The main window, or a new listing or About window as above.
    Forms::Form* Open(Which which);

    // Types into a control of the main window after clicking into it.
    void TypeInto(FormTable::ControlId control, const std::wstring& text);

    // Ends the program as Unit1::Run does once its loop has stopped.
    void EndProgram();

    TestSupport::FixedClock clock_;
    TestSupport::TempLogFiles files_;
    BoxWatcher boxes_;
    std::unique_ptr<Application> application_;
    Unit1::Tmain* window_ = nullptr;

private:
    std::optional<Platform::ScopedPlatform> platform_;
};

// A control's name in its form, for messages.
std::string NameOf(const Forms::Form& form, FormTable::ControlId control);

// Whether a window lies above another in the z-order.
bool IsAbove(HWND upper, HWND lower);

}  // namespace WinTest
