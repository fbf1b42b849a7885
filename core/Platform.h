#pragma once
// The seam between the fortune core and the operating system: the clock, the
// locale's date settings, the directory that holds the log and the file calls.
//
// The core's logic is written once against these interfaces; each operating
// system gets one implementation of them (NativeClock(), NativeLocale(),
// NativeFiles()), and tests put their own in place with ScopedPlatform.
//
// Failures: every file call but WindowsDirectory() returns std::nullopt on
// success and the IoError to raise otherwise, already carrying the program's
// code and message for the platform's error; none of them throws.
// WindowsDirectory() returns a text, not a handle to check, and throws its
// IoError instead. The clock and the locale never fail.

#include "IoError.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

struct UtcTimeOfDay {
    unsigned hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct LocalDate {
    int year = 1996;
    int month = 1;      // 1..12
    int day = 1;        // 1..31
    int dayOfWeek = 1;  // 0 = Sunday .. 6 = Saturday
};

// What the locale supplies. An empty text means "the locale gives none" and
// the core puts its fallback in its place.
struct LocaleDateSettings {
    std::string shortDatePattern;
    std::string longDatePattern;
    std::string dateSeparator;
    std::string timeSeparator;
    std::array<std::string, 12> shortMonthNames, longMonthNames;
    std::array<std::string, 7> shortDayNames, longDayNames;  // Sunday first
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual UtcTimeOfDay UtcNow() = 0;
    virtual LocalDate Today() = 0;
};

// Every text comes in the program's 8-bit encoding, the one the log is
// written in: UTF-8 on Linux, the ANSI code page on Windows.
class Locale {
public:
    virtual ~Locale() = default;
    virtual LocaleDateSettings DateSettings() = 0;
};

// True when the text is exactly one character of the program's 8-bit
// encoding (one byte in an ANSI code page; one code point, one to four bytes,
// in UTF-8).
bool IsOneCharacter(std::string_view text);

// The first `count` characters of the text in the program's 8-bit encoding
// (the whole text when it has fewer): `count` bytes of an ANSI code page; in
// UTF-8, `count` code points, never ending inside one. A byte that starts no
// well-formed sequence counts as one character of its own.
std::string_view FirstCharacters(std::string_view text, std::size_t count);

// The text from byte `from` on (nothing when it is shorter), without the
// rest of a character that begins before that byte: in an ANSI code page
// every byte begins one; in UTF-8 a sequence begun in the three bytes before
// `from` may reach past it, and its remaining bytes are left out as well. A
// byte that starts no well-formed sequence counts as one character of its
// own.
std::string_view FromCharacterStart(std::string_view text, std::size_t from);

using Failure = std::optional<IoError>;
using FileHandle = std::intptr_t;

enum class SeekOrigin { Begin, End };

class Files {
public:
    virtual ~Files() = default;

    // The directory that holds the log, read anew at every call. Throws
    // IoError 3 when the system has no such directory (the one call that
    // throws rather than returning its failure).
    virtual std::string WindowsDirectory() = 0;
    // What goes between that directory and the file name.
    virtual std::string PathSeparator() const = 0;

    // True when the path names an entry that is not a directory.
    virtual bool Exists(const std::string& path) = 0;

    // The three opens take a regular file only: anything else in its place
    // (a FIFO, a socket, a device, also through a link) is refused at once,
    // without waiting, with IoError 5.
    //
    // Open an existing file for reading; other writers are not kept out.
    [[nodiscard]] virtual Failure OpenRead(const std::string& path, FileHandle& handle) = 0;
    // Open an existing file for reading and writing, without truncating it,
    // keeping every other writer out until Close.
    [[nodiscard]] virtual Failure OpenAppend(const std::string& path, FileHandle& handle) = 0;
    // Create the file, empty, for reading and writing, with the same
    // exclusion. Never truncates: a file that exists by the time of the call
    // (another instance may have created it since the caller's existence
    // test) is opened as it stands, so that its records stay.
    [[nodiscard]] virtual Failure Create(const std::string& path, FileHandle& handle) = 0;

    [[nodiscard]] virtual Failure Size(FileHandle handle, std::uint64_t& size) = 0;
    [[nodiscard]] virtual Failure Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin) = 0;
    // Cut the file at the current position.
    [[nodiscard]] virtual Failure Truncate(FileHandle handle) = 0;
    // Reads up to count bytes; got == 0 means the end of the file.
    [[nodiscard]] virtual Failure Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) = 0;
    // Writes all count bytes or fails.
    [[nodiscard]] virtual Failure Write(FileHandle handle, const void* data, std::size_t count) = 0;
    // Makes what was written durable.
    [[nodiscard]] virtual Failure Sync(FileHandle handle) = 0;
    // Releases the handle (and any lock) whatever it reports.
    [[nodiscard]] virtual Failure Close(FileHandle handle) = 0;
};

Clock& NativeClock();
Locale& NativeLocale();
Files& NativeFiles();

Clock& CurrentClock();
Locale& CurrentLocale();
Files& CurrentFiles();

// Puts other implementations in place for as long as it lives; a null
// pointer keeps the one that was current.
class ScopedPlatform {
public:
    explicit ScopedPlatform(Clock* clock, Locale* locale = nullptr, Files* files = nullptr);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Clock* savedClock_;
    Locale* savedLocale_;
    Files* savedFiles_;
};

}  // namespace Platform
