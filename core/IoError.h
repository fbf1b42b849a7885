#pragma once
// The one kind of failure the program knows: an operating-system error code
// with the message the user is shown for it.
// Not done here: showing it (the application object's error box does that)
// and mapping platform errors onto the codes (the platform layers do that).

#include <stdexcept>
#include <string>

class IoError : public std::runtime_error {
public:
    // A code of the program's own table; the message is looked up by code
    // (2 "File not found", 3 "Invalid filename", ... else "I/O error N").
    explicit IoError(int code);

    // A platform error that matches none of the table's conditions. It keeps
    // its own number and always reads "I/O error N", even when N happens to
    // equal a code of the table.
    static IoError Unlisted(int code);

    int Code() const noexcept { return code_; }
    // The text shown to the user; what() gives the same.
    std::string Message() const { return what(); }

    static std::string MessageForCode(int code);

private:
    IoError(int code, const std::string& message);

    int code_;
};

// The codes the file layer reports by condition.
namespace IoCode {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int SharingViolation = 32;
inline constexpr int ReadBeyondEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int InvalidNumericInput = 106;
}  // namespace IoCode
