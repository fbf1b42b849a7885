#pragma once
// The predictions window: the prediction log as it stood when it was opened.
//
// For tests: Control(FormTable::TpredictionsIds::Memo1) is its text box. Closing the window hides it;
// the application destroys it when the program ends.

#include "Forms.h"

#include <string>

namespace scores {

class Tpredictions final : public Forms::Form {
public:
    // Shows itself at once, with its text box still empty, and becomes the
    // active window, so that an error box about the read that follows
    // returns to it.
    Tpredictions();
    ~Tpredictions() override;

    // Lists the lines of the log in Memo1, each followed by a line end: all
    // of them, or of a long log its end, within the limits of ListingTail,
    // with the insertion point after the last. A missing log leaves the box
    // empty; a failed read leaves the lines read before it and throws on. A
    // NUL byte, which would end the box's text, shows as a space.
    // While it reads, the program goes on painting its windows, but handles
    // no input of the user until the listing is filled; once the read has
    // lasted ListingPace::BusyAfter, it shows the busy cursor until then. A close of the window meanwhile (sent by another thread or
    // program: the user's input waits) ends the read there, without a
    // message. Both the painting and that look at the window come by the
    // bytes read, so also in the middle of a line of any length.
    // Not done here: the box is filled once, at the end; it stays empty while
    // the log is read.
    void ReadPredictions();

private:
    void DpiChanged() override;
    void AppendToMemo(const std::string& lines);
};

// The latest predictions window.
extern Tpredictions* predictions;

}  // namespace scores
