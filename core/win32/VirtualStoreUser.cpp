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

#include <string>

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

// The user's local application data folder, or nothing. shell32.dll is
// loaded for this one question, from the system directory, and let go again:
// imported by the program it would be loaded at every start (under Wine some
// 15 ms and 0.9 MB of a start of about 60 ms), for a folder that only an
// ordinary user's first save or listing asks for.
std::optional<std::string> LocalAppData()
{
    char system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    HMODULE shell = LoadLibraryA((std::string(system, length) + "\\shell32.dll").c_str());
    if (!shell)
        return std::nullopt;
    using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
    const auto getFolderPath =
        reinterpret_cast<GetFolderPath>(reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHGetFolderPathA")));
    char folder[MAX_PATH] = {};
    const bool found =
        getFolderPath && SUCCEEDED(getFolderPath(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder));
    FreeLibrary(shell);
    if (!found)
        return std::nullopt;
    return std::string(folder);
}

}  // namespace

std::optional<std::string> VirtualStoreOfThisProcess()
{
    if (SystemVirtualizesThisBuild || !TwinWouldBeVirtualized())
        return std::nullopt;
    // Without the user's local application data there is no store: the
    // Windows directory then answers for itself.
    const std::optional<std::string> folder = LocalAppData();
    if (!folder)
        return std::nullopt;
    return *folder + "\\VirtualStore";
}

}  // namespace Platform
