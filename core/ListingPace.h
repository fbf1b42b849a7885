#pragma once
// How the predictions window keeps the program alive while it reads a long
// log, on both platforms: how often it paints its windows and looks at its
// own, and when it shows the busy cursor. Both go by the bytes read, not by
// the lines, so that one endless line is no different.
// Not done here: the painting and the cursor themselves (the front-ends'
// scores units).

#include <chrono>
#include <cstddef>

namespace ListingPace {

// The bytes read between two looks at the clock: 32 reads of the log, some
// tens of microseconds; the look costs next to nothing beside them, and no
// round comes much later than due.
inline constexpr std::size_t CheckBytes = 4096;

// How often a round comes while the log is read: the windows are painted and
// the program looks at its messages.
inline constexpr std::chrono::milliseconds PaintInterval{40};

// The busy cursor comes at the first round once the read has lasted this
// long, and stays until the listing is filled. A shorter wait is over before
// a person notices it (a tenth of a second is about the longest a response
// can take and still seem immediate), and a cursor that turned busy and back
// for it would only flicker.
inline constexpr std::chrono::milliseconds BusyAfter{100};

}  // namespace ListingPace
