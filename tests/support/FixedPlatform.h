#pragma once
// A clock and a locale fixed by the test.
//
// Not done here: the file layer (ForwardingFiles.h, TempLogFiles.h), putting
// them in place (Platform::ScopedPlatform, Fixture.h).

#include "Platform.h"

namespace TestSupport {

// 19 June 1996, a Wednesday; midnight UTC until the test sets the time.
class FixedClock final : public Platform::Clock {
public:
    Platform::UtcTimeOfDay utc;
    Platform::LocalDate today{1996, 6, 19, 3};

    void SetMillisecondOfDay(unsigned t) { utc = {t / 3'600'000, t / 60'000 % 60, t / 1000 % 60, t % 1000}; }
    Platform::UtcTimeOfDay UtcNow() override { return utc; }
    Platform::LocalDate Today() override { return today; }
};

// A locale that supplies what the test puts in `settings`; nothing at first,
// so that the date text is "m/d/yy".
class FixedLocale final : public Platform::Locale {
public:
    Platform::LocaleDateSettings settings;
    Platform::LocaleDateSettings DateSettings() override { return settings; }
};

}  // namespace TestSupport
