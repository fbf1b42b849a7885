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

// Keeps the program's windows painted while a long log is read: about
// every PaintInterval it draws what needs drawing (a window uncovered or
// moved meanwhile) and looks at its message queue, so that the system does
// not take it for hung. It takes nothing from the queue: the user's input
// and posted messages wait until the listing is filled, so no other command
// runs in the middle of it.
class WhileReading {
public:
    // Counts the bytes of one more line; every CheckBytes of them looks at
    // the clock, and paints when a round is due.
    void Line(std::size_t lineBytes)
    {
        pending_ += lineBytes + 2;  // a line end counts, so empty lines do too
        if (pending_ < CheckBytes)
            return;
        pending_ = 0;
        const ULONGLONG now = GetTickCount64();
        if (now - last_ < PaintInterval)
            return;
        last_ = now;
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        for (const auto& form : Application::Instance().OwnedForms()) {
            if (form->Handle())
                RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
    }

private:
    static constexpr std::size_t CheckBytes = 4096;
    static constexpr ULONGLONG PaintInterval = 40;  // milliseconds

    std::size_t pending_ = 0;
    ULONGLONG last_ = GetTickCount64();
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
    WhileReading painting;
    PredictionLog::ReadPredictions([&tail, &painting](std::string_view line) {
        tail.Add(line);
        painting.Line(line.size());
    });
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
