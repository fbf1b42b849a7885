#pragma once
// Everything a core test needs in place, restored when it goes: the fixed
// clock and locale and the log in a temporary directory; the date settings
// start from a locale that supplies nothing.
//
// Not done here: the native file layer's own rules (tests/core/PosixFilesTest.cpp).

#include "FixedPlatform.h"
#include "PredictionLog.h"
#include "TempLogFiles.h"

namespace TestSupport {

struct Fixture {
    Fixture() { PredictionLog::LoadDateSettings(); }
    FixedClock clock;
    FixedLocale locale;
    TempLogFiles files;
    Platform::ScopedPlatform scope{&clock, &locale, &files};
};

}  // namespace TestSupport
