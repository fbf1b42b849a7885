#pragma once
// The colours of the marks the design colours itself (the product's name,
// the close glyph) as the user's colour scheme lets them be drawn: the
// designed colour while it reads against the scheme's face colour and
// Windows' high-contrast setting is off, else the scheme's own colour for
// that kind of mark. The design's colours, the minimums and the rule are
// Contrast.h's.
// Not done here: painting, and noticing a change of scheme (Forms, about);
// every other colour, which is the scheme's and stays.

#include "Contrast.h"

#include <windows.h>

namespace SchemeColours {

// What a mark of the designed colour is drawn in against the face colour
// (COLOR_BTNFACE): designed where it reaches minimum there and high contrast
// is off, else the scheme's colour of index schemeColour (GetSysColor).
COLORREF Ink(Contrast::Rgb designed, double minimum, int schemeColour);

// Whether Windows' high-contrast setting is on (SPI_GETHIGHCONTRAST).
bool HighContrast();

// For tests: what HighContrast() asks in place of the system (nullptr: the
// system again). Wine keeps no such setting: its query always answers off
// and it refuses SPI_SETHIGHCONTRAST. Returns the query it replaces.
using HighContrastQuery = bool (*)();
HighContrastQuery SetHighContrastQuery(HighContrastQuery query);

Contrast::Rgb ToRgb(COLORREF colour);
COLORREF ToColorref(Contrast::Rgb colour);

}  // namespace SchemeColours
