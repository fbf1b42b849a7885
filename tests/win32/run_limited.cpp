// Runs a program as an ordinary user would: with the token linked to this
// process's elevated one, which is not elevated. Passes on the program's
// standard handles, waits for it and exits with its exit code; exits with 125,
// naming the failed call, when it cannot start it.
//
//   run_limited.exe PROGRAM [ARGUMENT...]

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Failed(const char* call)
{
    std::fprintf(stderr, "run_limited: %s failed, error %lu\n", call, GetLastError());
    return 125;
}

// The command line after this program's own name.
std::string Rest(const char* line)
{
    const char* at = line;
    if (*at == '"') {
        at = std::strchr(at + 1, '"');
        at = at ? at + 1 : line + std::strlen(line);
    } else {
        while (*at && *at != ' ' && *at != '\t')
            ++at;
    }
    while (*at == ' ' || *at == '\t')
        ++at;
    return at;
}

}  // namespace

int main()
{
    std::string command = Rest(GetCommandLineA());
    if (command.empty()) {
        std::fprintf(stderr, "usage: run_limited.exe PROGRAM [ARGUMENT...]\n");
        return 2;
    }

    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return Failed("OpenProcessToken");
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenLinkedToken, &linked, sizeof linked, &size))
        return Failed("GetTokenInformation(TokenLinkedToken)");
    TOKEN_ELEVATION elevation{};
    if (!GetTokenInformation(linked.LinkedToken, TokenElevation, &elevation, sizeof elevation, &size))
        return Failed("GetTokenInformation(TokenElevation)");
    if (elevation.TokenIsElevated) {
        std::fprintf(stderr, "run_limited: the linked token is the elevated one; this process is not elevated\n");
        return 125;
    }
    HANDLE primary = nullptr;
    if (!DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary))
        return Failed("DuplicateTokenEx");

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessAsUserA(primary, nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                              &process))
        return Failed("CreateProcessAsUserA");
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 125;
    if (!GetExitCodeProcess(process.hProcess, &code))
        return Failed("GetExitCodeProcess");
    return static_cast<int>(code);
}
