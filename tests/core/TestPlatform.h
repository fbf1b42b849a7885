#pragma once
// Test stand-ins for the platform seam: a clock and a locale fixed by the
// test, and a file layer that keeps the log in a temporary directory, counts
// open handles and can make any one call fail.

#include "Platform.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace TestPlatform {

class FixedClock final : public Platform::Clock {
public:
    Platform::UtcTimeOfDay utc;
    Platform::LocalDate today{1996, 6, 19, 3};

    void SetMillisecondOfDay(unsigned t)
    {
        utc = {t / 3600000, t / 60000 % 60, t / 1000 % 60, t % 1000};
    }
    Platform::UtcTimeOfDay UtcNow() override { return utc; }
    Platform::LocalDate Today() override { return today; }
};

class FixedLocale final : public Platform::Locale {
public:
    Platform::LocaleDateSettings settings;  // empty: the locale supplies nothing
    Platform::LocaleDateSettings DateSettings() override { return settings; }
};

enum class Call { OpenRead, OpenAppend, Create, Size, Seek, Truncate, Read, Write, Sync, Close };

// The native file layer over a temporary directory in place of the log's.
class TempLogFiles final : public Platform::Files {
public:
    TempLogFiles();
    ~TempLogFiles() override;

    const std::filesystem::path& Directory() const { return directory_; }
    std::filesystem::path LogPath() const { return directory_ / "varlun.txt"; }
    std::string ReadLog() const;
    void WriteLog(const std::string& bytes) const;

    // The nth call (counting from 1) of that kind fails with that error.
    void FailOn(Call call, int nth, IoError error) { faults_.insert_or_assign(call, Fault{nth, std::move(error)}); }
    int Calls(Call call) const;
    int TotalCalls() const;
    int OpenHandles() const { return openHandles_; }
    // Deletes the log right after the next existence test, as another
    // program might between that test and the open.
    bool deleteAfterExistenceTest = false;

    std::string WindowsDirectory() override;
    std::string PathSeparator() const override;
    bool Exists(const std::string& path) override;
    Platform::Failure OpenRead(const std::string& path, Platform::FileHandle& handle) override;
    Platform::Failure OpenAppend(const std::string& path, Platform::FileHandle& handle) override;
    Platform::Failure Create(const std::string& path, Platform::FileHandle& handle) override;
    Platform::Failure Size(Platform::FileHandle handle, std::uint64_t& size) override;
    Platform::Failure Seek(Platform::FileHandle handle, std::int64_t offset, Platform::SeekOrigin origin) override;
    Platform::Failure Truncate(Platform::FileHandle handle) override;
    Platform::Failure Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override;
    Platform::Failure Write(Platform::FileHandle handle, const void* data, std::size_t count) override;
    Platform::Failure Sync(Platform::FileHandle handle) override;
    Platform::Failure Close(Platform::FileHandle handle) override;

private:
    struct Fault {
        int nth;
        IoError error;
    };
    std::optional<IoError> Injected(Call call);
    Platform::Failure Opened(Platform::Failure failure);

    std::filesystem::path directory_;
    std::map<Call, int> calls_;
    std::map<Call, Fault> faults_;
    int openHandles_ = 0;
};

// The code and message of the IoError that a call raises.
struct Raised {
    int code = 0;
    std::string message = "no error";
    bool operator==(const Raised&) const = default;
};
inline void PrintTo(const Raised& raised, std::ostream* os) { *os << raised.code << " \"" << raised.message << '"'; }

template <typename Fn>
Raised RaisedBy(Fn&& call)
{
    try {
        call();
    } catch (const IoError& error) {
        return {error.Code(), error.Message()};
    }
    return {};
}

// Everything a core test needs in place, restored when it goes; the date
// settings start from a locale that supplies nothing.
struct Fixture {
    Fixture();
    FixedClock clock;
    FixedLocale locale;
    TempLogFiles files;
    Platform::ScopedPlatform scope{&clock, &locale, &files};
};

}  // namespace TestPlatform
