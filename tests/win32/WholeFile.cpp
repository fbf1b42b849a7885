/*
 * Moves a whole file between the disk and a byte string through raw Win32 handles, each opened and
 * closed within the one call, with no text translation, so CR LF pairs and a 0x1A byte arrive
 * exactly as they stand.
 */
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace TestSupport {

std::string ReadWhole(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<cannot open, error " + std::to_string(GetLastError()) + ">";
    std::string bytes;
    char buffer[512];
    DWORD got = 0;
    // A successful read of zero bytes is the end of the file: 1000 bytes come as 512, then 488,
    // then 0.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void WriteWhole(const std::string& path, const std::string& bytes)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << ": error " << GetLastError();
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(ok && written == bytes.size()) << path << ": error " << GetLastError();
}

}  // namespace TestSupport
