#pragma once
// Whether this process must give the log a VirtualStore twin itself, and
// where that store is: the one rule that decides which file a user's log is.
//
// Not done here: the redirection (VirtualStoreFiles.h).

#include <optional>
#include <string>

namespace Platform {

// The folder of this user's VirtualStore (%LOCALAPPDATA%\VirtualStore) when
// this process must redirect the log there itself; nothing when it uses the
// Windows directory as it stands (or the system redirects it).
std::optional<std::string> VirtualStoreOfThisProcess();

}  // namespace Platform
