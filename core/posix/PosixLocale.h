#pragma once
#include "Platform.h"

namespace Platform {
// The date settings of the LC_TIME locale that the environment selects
// (LC_ALL, then LC_TIME, then LANG), read anew at every call without
// touching the process's global locale. The C/POSIX locale supplies nothing.
LocaleDateSettings ReadLocaleDateSettings();
}  // namespace Platform
