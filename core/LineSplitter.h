#pragma once
// Splits the log's bytes into lines under its reading rules:
//  - a CR ends a line; an LF right after that CR belongs to the same line end;
//    a bare LF stays inside the line's text;
//  - the first byte 26 is the end of the text: nothing after it is delivered;
//  - a last line without a line end is still delivered; a CR as the very last
//    byte ends the last line and no empty line follows;
//  - lines have no length limit.
// Not done here: opening or reading the file, and any decoding of the bytes.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

class LineSplitter {
public:
    using Consumer = std::function<void(std::string_view line)>;

    // The consumer is kept by value, so a lambda written in the call is safe.
    explicit LineSplitter(Consumer consumer) : consumer_(std::move(consumer)) {}

    // Feeds the next bytes of the file. Returns false once the end of the
    // text has been met; later bytes are then ignored.
    bool Feed(const char* data, std::size_t size);

    // The physical end of the file: delivers a last line without line end.
    void Finish();

private:
    Consumer consumer_;
    std::string line_;
    bool afterCr_ = false;
    bool ended_ = false;
};
