#pragma once
// Splits the log's bytes into lines under its reading rules:
//  - a CR ends a line; an LF right after that CR belongs to the same line end;
//    a bare LF stays inside the line's text;
//  - the first byte 26 is the end of the text: nothing after it is delivered;
//  - a last line without a line end is still delivered; a CR as the very last
//    byte ends the last line and no empty line follows;
//  - lines have no length limit.
// The splitter hands each line on in pieces, as its bytes arrive, and keeps
// none of them: a line of any length costs it no memory. A line that lies
// whole inside the bytes fed at once comes as one piece.
// Not done here: opening or reading the file, any decoding of the bytes, and
// joining the pieces into whole lines (LineJoiner, below).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

class LineSplitter {
public:
    // The next bytes of the current line (never a CR), and whether the line
    // ends after them. No piece is empty unless it ends its line: an empty
    // line is one empty piece that ends it, and so is the end of a line whose
    // bytes came in earlier pieces.
    using PieceConsumer = std::function<void(std::string_view piece, bool lineEnds)>;

    // The consumer is kept by value, so a lambda written in the call is safe.
    explicit LineSplitter(PieceConsumer consumer) : consumer_(std::move(consumer)) {}

    // Feeds the next bytes of the file. Returns false once the end of the
    // text has been met; later bytes are then ignored.
    bool Feed(const char* data, std::size_t size);

    // The physical end of the file: ends a last line without line end.
    void Finish();

private:
    PieceConsumer consumer_;
    bool afterCr_ = false;  // the last byte fed was a CR: an LF next is part of it
    bool open_ = false;     // pieces of a line went out, its end did not
    bool ended_ = false;
};

// Joins the pieces back into whole lines, for a consumer that needs each
// line whole: it holds a line only while the line is cut across pieces, and
// then as long as the line is.
class LineJoiner {
public:
    using LineConsumer = std::function<void(std::string_view line)>;

    explicit LineJoiner(LineConsumer consumer) : consumer_(std::move(consumer)) {}

    void Add(std::string_view piece, bool lineEnds);

private:
    LineConsumer consumer_;
    std::string line_;
};
