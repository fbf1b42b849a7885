#include "scores.h"

#include "Application.h"
#include "FormTables.h"
#include "PredictionLog.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>

namespace scores {

Tpredictions* predictions = nullptr;

namespace {

constexpr char WindowClass[] = "Tpredictions";

// The end of the listing, line by line, within the limits of the box; the
// oldest lines go as new ones come, so memory stays bounded whatever the
// length of the log.
class ListingTail {
public:
    void Add(std::string_view line)
    {
        if (line.size() > MemoMaxLineLength)
            line.remove_prefix(line.size() - MemoMaxLineLength);
        lines_.emplace_back(line);
        bytes_ += line.size() + 2;
        while (lines_.size() > MemoMaxLines || (bytes_ > MemoMaxBytes && lines_.size() > MemoMinLines)) {
            bytes_ -= lines_.front().size() + 2;
            lines_.pop_front();
        }
    }

    // The lines kept, each with its line end, as the text for the box; the
    // tail is empty afterwards.
    std::string TakeText()
    {
        std::string text;
        text.reserve(bytes_);
        for (const std::string& line : lines_) {
            text += line;
            text += "\r\n";
        }
        std::replace(text.begin(), text.end(), '\0', ' ');
        lines_.clear();
        bytes_ = 0;
        return text;
    }

private:
    std::deque<std::string> lines_;
    std::size_t bytes_ = 0;
};

// The busy cursor while the log is read, the one before restored however the
// read ends.
class BusyCursor {
public:
    BusyCursor() : previous_(SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)))) {}  // IDC_WAIT
    ~BusyCursor() { SetCursor(previous_); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    HCURSOR previous_;
};

}  // namespace

Tpredictions::Tpredictions() : Form(FormTable::Tpredictions)
{
    const Application& application = Application::Instance();
    RegisterFormClass(WindowClass, &Tpredictions::WindowProc, application.Icon(), application.SmallIcon());
    Build(WindowClass, application.Handle(), nullptr);
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    UpdateWindow(Handle());
}

Tpredictions::~Tpredictions()
{
    if (predictions == this)
        predictions = nullptr;
}

void Tpredictions::ReadPredictions()
{
    const BusyCursor busy;
    // The lines go to the box in one piece: one call per line would take many
    // times longer for a long log. What was read goes there also when a read
    // error leaves, so that the window keeps the lines before the failure.
    ListingTail tail;
    struct HandOver {
        Tpredictions& window;
        ListingTail& tail;
        ~HandOver()
        {
            try {
                window.AppendToMemo(tail.TakeText());
            } catch (...) {
                // Out of memory for the text: the box stays as it was, and
                // the error that is leaving (if any) is the one shown.
            }
        }
    } handOver{*this, tail};
    PredictionLog::ReadPredictions([&tail](std::string_view line) { tail.Add(line); });
}

void Tpredictions::AppendToMemo(const std::string& lines)
{
    HWND memo = Control("Memo1");
    if (lines.empty() || !memo)
        return;
    const LRESULT end = GetWindowTextLengthA(memo);
    SendMessageA(memo, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageA(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(lines.c_str()));
    // The insertion point stays after the last line, and the rows around it
    // are the ones in view.
    const LRESULT length = GetWindowTextLengthA(memo);
    SendMessageA(memo, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageA(memo, EM_SCROLLCARET, 0, 0);
}

LRESULT CALLBACK Tpredictions::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<Tpredictions*>(FromHandle(window, message, lParam));
    return self ? self->Proc(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT Tpredictions::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Closing hides the window; the program destroys it when it ends.
        ShowWindow(window, SW_HIDE);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            Application::Instance().FormActivated(window);
        break;
    default:
        break;
    }
    LRESULT result = 0;
    if (HandleShared(message, wParam, lParam, result))
        return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace scores
