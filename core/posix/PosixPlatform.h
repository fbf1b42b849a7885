#pragma once
#include "IoError.h"

#include <chrono>
#include <string>

namespace Platform {
// How long an append waits for another program's append to let go of the
// log before it fails with code 32 (PosixPlatform.cpp says why this long).
extern const std::chrono::milliseconds AppendLockPatience;

// A POSIX error number as the program's code, by its condition: no such file
// 2 (3 when the directory is missing too), a bad path 3, too many open files
// 4, a refusal 5, a full disk or quota 101; any other keeps its own number
// and reads "I/O error N".
IoError ErrorFromErrno(int error, const std::string& path);
}  // namespace Platform
