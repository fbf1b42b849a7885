/*
 * Keeps the current clock, locale and file calls in three unsynchronized pointers, where null
 * selects the native implementation at each lookup.
 */
#include "Platform.h"

namespace Platform {
namespace {
Clock* currentClock = nullptr;
Locale* currentLocale = nullptr;
Files* currentFiles = nullptr;
}  // namespace

Clock& CurrentClock() { return currentClock ? *currentClock : NativeClock(); }
Locale& CurrentLocale() { return currentLocale ? *currentLocale : NativeLocale(); }
Files& CurrentFiles() { return currentFiles ? *currentFiles : NativeFiles(); }

ScopedPlatform::ScopedPlatform(Clock* clock, Locale* locale, Files* files)
    : savedClock_(currentClock), savedLocale_(currentLocale), savedFiles_(currentFiles)
{
    if (clock) currentClock = clock;
    if (locale) currentLocale = locale;
    if (files) currentFiles = files;
}

ScopedPlatform::~ScopedPlatform()
{
    // All three are written back, even one this scope never replaced, so nested scopes must end in
    // reverse order or a stale pointer returns.
    currentClock = savedClock_;
    currentLocale = savedLocale_;
    currentFiles = savedFiles_;
}

}  // namespace Platform
