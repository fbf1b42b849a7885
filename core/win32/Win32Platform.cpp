// The core's seam on Win32: the system clock, the system default locale's
// date settings, the Windows directory and the file calls, each taken straight
// from the Win32 API. Every failing call reports the code GetLastError() gives
// for it; the program's message table applies to those codes as they stand.
// The file calls reach the log through the user's VirtualStore where this
// process must redirect it itself (VirtualStoreUser.h).

#include "Platform.h"
#include "VirtualStoreFiles.h"
#include "VirtualStoreUser.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Platform {
namespace {

Failure LastError() { return IoError(static_cast<int>(GetLastError())); }

HANDLE ToHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }
FileHandle FromHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

class Win32Clock final : public Clock {
public:
    UtcTimeOfDay UtcNow() override
    {
        SYSTEMTIME now;
        GetSystemTime(&now);
        return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
    }

    LocalDate Today() override
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        return {now.wYear, now.wMonth, now.wDay, now.wDayOfWeek};  // wDayOfWeek: 0 = Sunday
    }
};

// One locale item, as the locale gives it; empty when the call fails.
std::string LocaleText(LCID locale, LCTYPE item)
{
    char buffer[256];
    std::memset(buffer, 0, sizeof buffer);
    if (GetLocaleInfoA(locale, item, buffer, sizeof buffer) == 0)
        return std::string();
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

class Win32Locale final : public Locale {
public:
    LocaleDateSettings DateSettings() override
    {
        const LCID locale = GetSystemDefaultLCID();
        LocaleDateSettings settings;
        settings.shortDatePattern = LocaleText(locale, LOCALE_SSHORTDATE);
        settings.longDatePattern = LocaleText(locale, LOCALE_SLONGDATE);
        settings.dateSeparator = LocaleText(locale, LOCALE_SDATE);
        settings.timeSeparator = LocaleText(locale, LOCALE_STIME);
        for (int month = 0; month < 12; ++month) {
            settings.shortMonthNames[month] = LocaleText(locale, LOCALE_SABBREVMONTHNAME1 + month);
            settings.longMonthNames[month] = LocaleText(locale, LOCALE_SMONTHNAME1 + month);
        }
        // The locale numbers its days from Monday (DAYNAME1) to Sunday
        // (DAYNAME7); the program counts from Sunday.
        for (int day = 0; day < 7; ++day) {
            const int fromMonday = (day + 6) % 7;
            settings.shortDayNames[day] = LocaleText(locale, LOCALE_SABBREVDAYNAME1 + fromMonday);
            settings.longDayNames[day] = LocaleText(locale, LOCALE_SDAYNAME1 + fromMonday);
        }
        return settings;
    }
};

}  // namespace

// A character of the ANSI code page counts as one byte, as the program has
// always counted it: a separator of a double-byte character takes the fallback.
bool IsOneCharacter(std::string_view text) { return text.size() == 1; }

// Bytes, likewise: a cut may fall between the two bytes of a double-byte
// character, as it always has.
std::string_view FirstCharacters(std::string_view text, std::size_t count) { return text.substr(0, count); }

std::string_view FromCharacterStart(std::string_view text, std::size_t from)
{
    return text.substr(std::min(from, text.size()));
}

namespace {

class Win32Files final : public Files {
public:
    std::string WindowsDirectory() override
    {
        // Taken up to the first NUL, as the system leaves it. A directory
        // that cannot be had (or does not fit) is no place for the log: the
        // command fails rather than writing to the root of the current drive.
        char buffer[500];
        std::memset(buffer, 0, sizeof buffer);
        const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
        if (length == 0 || length >= sizeof buffer)
            throw IoError(IoCode::PathNotFound);
        return std::string(buffer, strnlen(buffer, sizeof buffer));
    }

    std::string PathSeparator() const override { return "\\"; }

    bool Exists(const std::string& path) override
    {
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA(path.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return false;
        FindClose(search);
        return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    // While the program reads the log, others may write it but not read it.
    Failure OpenRead(const std::string& path, FileHandle& handle) override
    {
        return Open(path, GENERIC_READ, FILE_SHARE_WRITE, OPEN_EXISTING, handle);
    }

    // While the program appends to or creates the log, others may read it
    // but not write it.
    Failure OpenAppend(const std::string& path, FileHandle& handle) override
    {
        return Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, handle);
    }

    // OPEN_ALWAYS, not CREATE_ALWAYS: a log that another instance created
    // since our existence test keeps its records, and ours follows them.
    Failure Create(const std::string& path, FileHandle& handle) override
    {
        return Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, handle);
    }

    Failure Size(FileHandle handle, std::uint64_t& size) override
    {
        DWORD high = 0;
        SetLastError(NO_ERROR);
        const DWORD low = GetFileSize(ToHandle(handle), &high);
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
            return LastError();
        size = (static_cast<std::uint64_t>(high) << 32) | low;
        return std::nullopt;
    }

    Failure Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin) override
    {
        const auto bits = static_cast<std::uint64_t>(offset);
        LONG high = static_cast<LONG>(bits >> 32);
        const LONG low = static_cast<LONG>(static_cast<DWORD>(bits & 0xFFFFFFFFu));
        SetLastError(NO_ERROR);
        const DWORD result = SetFilePointer(ToHandle(handle), low, &high,
                                            origin == SeekOrigin::Begin ? FILE_BEGIN : FILE_END);
        if (result == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
            return LastError();
        return std::nullopt;
    }

    Failure Truncate(FileHandle handle) override
    {
        if (!SetEndOfFile(ToHandle(handle)))
            return LastError();
        return std::nullopt;
    }

    Failure Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override
    {
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, std::numeric_limits<DWORD>::max()));
        DWORD read = 0;
        if (!ReadFile(ToHandle(handle), buffer, asked, &read, nullptr))
            return LastError();
        got = read;
        return std::nullopt;
    }

    Failure Write(FileHandle handle, const void* data, std::size_t count) override
    {
        const auto* bytes = static_cast<const char*>(data);
        while (count > 0) {
            const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, std::numeric_limits<DWORD>::max()));
            DWORD written = 0;
            if (!WriteFile(ToHandle(handle), bytes, asked, &written, nullptr))
                return LastError();
            // A disk file takes everything or fails; a write that reports
            // success yet takes nothing would never finish, and a full disk
            // is what leaves a file short.
            if (written == 0)
                return IoError(static_cast<int>(ERROR_DISK_FULL));
            bytes += written;
            count -= written;
        }
        return std::nullopt;
    }

    Failure Sync(FileHandle handle) override
    {
        if (!FlushFileBuffers(ToHandle(handle)))
            return LastError();
        return std::nullopt;
    }

    Failure Close(FileHandle handle) override
    {
        if (!CloseHandle(ToHandle(handle)))
            return LastError();
        return std::nullopt;
    }

private:
    static Failure Open(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                        FileHandle& handle)
    {
        const HANDLE file = CreateFileA(path.c_str(), access, share, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return LastError();
        handle = FromHandle(file);
        return std::nullopt;
    }
};

}  // namespace

Clock& NativeClock()
{
    static Win32Clock clock;
    return clock;
}

Locale& NativeLocale()
{
    static Win32Locale locale;
    return locale;
}

Files& NativeFiles()
{
    static Win32Files files;
    static const std::optional<std::string> store = VirtualStoreOfThisProcess();
    if (!store)
        return files;
    static VirtualStoreFiles redirected(files, *store);
    return redirected;
}

}  // namespace Platform
