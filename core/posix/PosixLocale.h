#pragma once
#include "Platform.h"

namespace Platform {
// The date settings of the LC_TIME locale that the environment selects
// (LC_ALL, then LC_TIME, then LANG), read anew at every call without
// touching the process's global locale, every text converted from the
// locale's codeset to UTF-8 (a text that does not convert counts as none).
// The C/POSIX locale supplies nothing.
LocaleDateSettings ReadLocaleDateSettings();
}  // namespace Platform
