// The rule. Windows virtualizes the files of a 32-bit program that requests
// no execution level (this program requests none: see its manifest) when the
// user's token allows virtualization and is not elevated, which is an
// ordinary user on Windows Vista or later with user account control on. It
// never virtualizes a 64-bit program. So that a user who switches between
// the two builds keeps one log:
//  - the 32-bit build leaves it to the system, which decides from the same
//    token (and honours a user who turned it off for the process). This is
//    known when building: it is the width of the program;
//  - the 64-bit build redirects where its 32-bit twin would be virtualized:
//    the token is not elevated and allows virtualization. Windows before
//    Vista answers no elevation query: it virtualizes nothing. Wine answers
//    the elevation but not whether virtualization is allowed: a token that
//    is not elevated counts as allowing it there.

#include "VirtualStoreUser.h"

#include <windows.h>
#include <shlobj.h>

namespace Platform {
namespace {

constexpr bool SystemVirtualizesThisBuild = sizeof(void*) == 4;

bool TwinWouldBeVirtualized()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    bool virtualized = false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
        !elevation.TokenIsElevated) {
        DWORD allowed = 0;
        virtualized = !GetTokenInformation(token, TokenVirtualizationAllowed, &allowed, sizeof allowed, &size) ||
                      allowed != 0;
    }
    CloseHandle(token);
    return virtualized;
}

}  // namespace

std::optional<std::string> VirtualStoreOfThisProcess()
{
    if (SystemVirtualizesThisBuild || !TwinWouldBeVirtualized())
        return std::nullopt;
    // Without the user's local application data there is no store: the
    // Windows directory then answers for itself.
    char folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return std::nullopt;
    return std::string(folder) + "\\VirtualStore";
}

}  // namespace Platform
