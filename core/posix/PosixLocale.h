#pragma once
#include "Platform.h"

#include <iconv.h>

#include <string>

namespace Platform {
// The date settings of the LC_TIME locale that the environment selects
// (LC_ALL, then LC_TIME, then LANG), read anew at every call without
// touching the process's global locale, every text converted from the
// locale's codeset to UTF-8 (a text that does not convert counts as none).
// The C/POSIX locale supplies nothing.
LocaleDateSettings ReadLocaleDateSettings();

// Converts the texts of one codeset (a name as nl_langinfo(CODESET) gives
// it) to UTF-8, the encoding of every text the program writes on Linux, so
// that a record never mixes two encodings. A text that does not convert, and
// every text of a codeset that iconv cannot open, comes out empty, so that
// the program's fallback takes its place: the raw bytes are never passed on.
// Not done here: choosing the codeset (ReadLocaleDateSettings does).
class Utf8Converter {
public:
    explicit Utf8Converter(const char* codeset);
    ~Utf8Converter();
    Utf8Converter(const Utf8Converter&) = delete;
    Utf8Converter& operator=(const Utf8Converter&) = delete;

    std::string operator()(const std::string& text) const;

private:
    bool identity_;
    iconv_t descriptor_;
};
}  // namespace Platform
