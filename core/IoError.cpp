/*
 * Pairs an error number with its text: the public constructor looks the text up by code, Unlisted
 * skips that lookup, and both end in the private constructor, which stores the two.
 */
#include "IoError.h"

#include <utility>

namespace {
std::string UnlistedMessage(int code) { return "I/O error " + std::to_string(code); }
}  // namespace

IoError::IoError(int code) : IoError(code, MessageForCode(code)) {}

IoError::IoError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

IoError IoError::Unlisted(int code) { return IoError(code, UnlistedMessage(code)); }

std::string IoError::MessageForCode(int code)
{
    switch (code) {
    case IoCode::FileNotFound: return "File not found";
    case IoCode::PathNotFound: return "Invalid filename";
    case IoCode::TooManyOpenFiles: return "Too many open files";
    case IoCode::AccessDenied: return "File access denied";
    case IoCode::ReadBeyondEnd: return "Read beyond end of file";
    case IoCode::DiskFull: return "Disk full";
    case IoCode::InvalidNumericInput: return "Invalid numeric input";
    // SharingViolation has no case of its own, so it reads "I/O error 32".
    default: return UnlistedMessage(code);
    }
}
