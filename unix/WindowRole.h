#pragma once
// What a screen reader is told a window of the program is.
//
// Qt publishes a top-level window that is a plain QWidget, as the predictions
// and About windows are, in the role of a filler: a screen reader then
// announces no window when one of them opens or is switched to. A window
// passed to PublishAsWindow is published as a window instead (a frame on the
// desktop's accessibility bus), as the main window is.
//
// Contract:
//  - Call it first thing in the window's constructor, before anything can
//    have asked for the window's accessible interface (Qt keeps the first).
//  - Only the window passed is concerned, at its own class; its controls,
//    and other windows, keep the roles Qt gives them.
// Not done here: names, texts, states and actions, which Qt publishes from the
// widgets themselves (captions, label buddies, access keys).

class QWidget;

namespace WindowRole {

void PublishAsWindow(QWidget* window);

}  // namespace WindowRole
