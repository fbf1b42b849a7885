#pragma once
// Where a window goes whose form has no designed place, on both front-ends:
// centred on the whole screen when it is first shown. Plain arithmetic.
// Not done here: the sizes of the screen and of the window (each front-end
// asks its own toolkit), and moving the window there.

#include <algorithm>

namespace Centring {

struct Size {
    int width = 0, height = 0;
};

struct TopLeft {
    int left = 0, top = 0;
    friend bool operator==(const TopLeft&, const TopLeft&) = default;
};

// Left and top of a centred window of outer size `window`: halves of the full
// screen size minus the window size, rounded toward zero, negatives taken as
// 0 (a window larger than the screen keeps its title bar on it).
constexpr TopLeft Place(Size screen, Size window)
{
    // Integer division in C++ rounds toward zero, as the rule asks.
    return {std::max(0, (screen.width - window.width) / 2), std::max(0, (screen.height - window.height) / 2)};
}

}  // namespace Centring
