#include "scores.h"

#include "Application.h"
#include "FormTables.h"
#include "ListingPace.h"
#include "ListingTail.h"
#include "PredictionLog.h"

#include <algorithm>
#include <optional>
#include <string>

namespace scores {

Tpredictions* predictions = nullptr;

namespace {

// The kept lines (each followed by a CR) as the text of the box, each line
// followed by CR LF, and a NUL byte, which would end the box's text, as a
// space.
std::string BoxText(const std::string& lines)
{
    std::string text;
    text.reserve(lines.size() + static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\r')));
    for (const char byte : lines) {
        if (byte == '\r')
            text += "\r\n";
        else
            text += byte == '\0' ? ' ' : byte;
    }
    return text;
}

// The busy cursor, the one before restored when this goes.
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
// not take it for hung; that look also handles the messages other threads
// and programs send. It takes nothing from the queue: the user's input and
// posted messages wait until the listing is filled, so no other command
// runs in the middle of it. Once the read has lasted BusyAfter, the busy
// cursor shows until this ends.
class WhileReading {
public:
    // Counts the bytes of one more read. Every CheckBytes of them it looks
    // at the clock, and paints when a round is due. True when it did: the
    // windows may have changed meanwhile.
    bool Due(std::size_t bytes)
    {
        pending_ += bytes;
        if (pending_ < ListingPace::CheckBytes)
            return false;
        pending_ = 0;
        const ULONGLONG now = GetTickCount64();
        if (now - last_ < static_cast<ULONGLONG>(ListingPace::PaintInterval.count()))
            return false;
        last_ = now;
        if (!busy_ && now - started_ >= static_cast<ULONGLONG>(ListingPace::BusyAfter.count()))
            busy_.emplace();
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        for (const auto& form : Application::Instance().OwnedForms()) {
            if (form->Handle())
                RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
        return true;
    }

private:
    std::size_t pending_ = 0;
    const ULONGLONG started_ = GetTickCount64();
    ULONGLONG last_ = started_;
    std::optional<BusyCursor> busy_;
};

// Thrown out of the reading when the new window was closed.
struct ListingDropped {};

}  // namespace

Tpredictions::Tpredictions() : Form(FormTable::Tpredictions, Forms::Closing::Hides)
{
    Build(Application::Instance().FormOwner());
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
    // Declared first, so that a busy cursor stays until the box is filled.
    WhileReading painting;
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
                window.AppendToMemo(BoxText(tail.TakeText()));
            } catch (...) {
                // Out of memory for the text: the box stays as it was, and
                // the error that is leaving (if any) is the one shown.
            }
        }
    } handOver{*this, tail};
    try {
        PredictionLog::ReadPredictionChunks([this, &tail, &painting](const LineSplitter::Chunk& chunk) {
            tail.Add(chunk);
            if (painting.Due(chunk.bytes.size()) && Closed())
                throw ListingDropped();
        });
    } catch (const ListingDropped&) {
        // Nobody is left to see the rest of the log: the read ends here, and
        // so does the command, in silence.
    }
}

void Tpredictions::DpiChanged()
{
    // The box has its text still; in its new font its rows break anew, and
    // the rows around the insertion point, after the last line, are again
    // the ones in view.
    if (HWND memo = Control(FormTable::TpredictionsIds::Memo1))
        SendMessageA(memo, EM_SCROLLCARET, 0, 0);
}

void Tpredictions::AppendToMemo(const std::string& lines)
{
    HWND memo = Control(FormTable::TpredictionsIds::Memo1);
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

}  // namespace scores
