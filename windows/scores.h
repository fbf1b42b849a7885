#pragma once
// The predictions window: the prediction log as it stood when it was opened.
//
// For tests: Control("Memo1") is its text box. Closing the window hides it;
// the application destroys it when the program ends.

#include "Forms.h"

#include <cstddef>

namespace scores {

// What the text box holds of a long log. It is disabled and has no scroll
// bars, so of a long listing only the rows at its end can ever be in view:
// about twenty rows of 13 pixels in its 273. It keeps:
//  - the last MemoMaxLines lines,
//  - of these, no more than the last MemoMaxBytes bytes, but never fewer than
//    the last MemoMinLines lines, whatever their length (every line takes at
//    least one row, so these hold every row in view);
//  - of a line longer than MemoMaxLineLength bytes, its last
//    MemoMaxLineLength bytes. The box breaks a line into rows in a time
//    that grows with the square of its length where it has no space to break
//    at (a minute for 80,000 bytes under Wine); this many take a second or
//    two and still fill every row in view (21 rows of at most about 200
//    narrow letters).
// The whole log is read all the same, so that a read error anywhere in it is
// reported.
inline constexpr std::size_t MemoMaxLines = 2'000;
inline constexpr std::size_t MemoMaxBytes = 512 * 1024;
inline constexpr std::size_t MemoMinLines = 64;
inline constexpr std::size_t MemoMaxLineLength = 16'384;

class Tpredictions final : public Forms::Form {
public:
    // Shows itself at once, with its text box still empty, and becomes the
    // active window, so that an error box about the read that follows
    // returns to it.
    Tpredictions();
    ~Tpredictions() override;

    // Lists the lines of the log in Memo1, each followed by a line end (all
    // of them, up to the limits above), with the insertion point after the
    // last. A missing log leaves the box empty; a failed read leaves the
    // lines read before it and throws on. A NUL byte, which would end the
    // box's text, shows as a space.
    // While it reads, the program shows the busy cursor and goes on painting
    // its windows, but handles no input of the user until the listing is
    // filled.
    // Not done here: the box is filled once, at the end; it stays empty while
    // the log is read.
    void ReadPredictions();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void AppendToMemo(const std::string& lines);
};

// The latest predictions window.
extern Tpredictions* predictions;

}  // namespace scores
