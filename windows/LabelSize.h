#pragma once
// Labels as large as their texts: a label's text is drawn on one line, never
// broken into words (SS_LEFTNOWORDWRAP), and the label gets the size of that
// line in the label's own font, widened to where the drawn letters really
// end (the last letter may reach beyond its advance, and some renderers set
// the letters wider apart than their advances add up to). An empty label is
// as high as a line.
// Not done here: the font (WindowFont), where the label goes (Forms, about),
// any later change of the text: a label keeps its size until its window's
// dpi changes, when its window fits it again in its new font (Forms).

#include <windows.h>

namespace LabelSize {

// Gives the label the size of its text in its own font.
void Fit(HWND label);

}  // namespace LabelSize
