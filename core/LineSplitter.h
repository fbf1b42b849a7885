#pragma once
// Splits the log's bytes into lines under its reading rules:
//  - a CR ends a line; an LF right after that CR belongs to the same line end;
//    a bare LF stays inside the line's text;
//  - the first byte 26 is the end of the text: nothing after it is delivered;
//  - a last line without a line end is still delivered; a CR as the very last
//    byte ends the last line and no empty line follows;
//  - lines have no length limit.
// The splitter hands on each feed's bytes at once, as one chunk that tells
// where lines end in them, and keeps none of them: a line of any length costs
// it no memory, and a reader pays one call for each read of the file, not one
// for each line.
// Not done here: opening or reading the file, any decoding of the bytes, and
// joining a line's bytes from several chunks (LineJoiner, below).

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class LineSplitter {
public:
    // Where a line ends in a chunk: its text stops at `end` (its CR, or for
    // the end of the file the end of the chunk), and the next line's text
    // begins at `next` (after the CR and the LF that belongs to it).
    struct LineEnd {
        std::size_t end;
        std::size_t next;
    };

    // One feed's text (its bytes up to the end of the text, line ends
    // included) and the lines that end in it, in order. The line that was
    // going on when the feed came goes on at `begin`: 0, or 1 where the feed
    // starts with the LF of a CR that ended the feed before. What follows the
    // last line end (or `begin`, if none) belongs to a line that goes on.
    struct Chunk {
        std::string_view bytes;
        std::size_t begin = 0;
        std::span<const LineEnd> ends;
    };

    // Called once for each feed that brings text or ends a line.
    using ChunkConsumer = std::function<void(const Chunk& chunk)>;

    // The consumer is kept by value, so a lambda written in the call is safe.
    explicit LineSplitter(ChunkConsumer consumer) : consumer_(std::move(consumer)) {}

    // Feeds the next bytes of the file. Returns false once the end of the
    // text has been met; later bytes are then ignored.
    bool Feed(const char* data, std::size_t size);

    // The physical end of the file: ends a last line without line end (a
    // chunk of no bytes with one line end).
    void Finish();

private:
    ChunkConsumer consumer_;
    std::vector<LineEnd> ends_;  // the current chunk's, its room kept from feed to feed
    bool afterCr_ = false;       // the last byte fed was a CR: an LF next is part of it
    bool open_ = false;          // a line has bytes whose end has not come
    bool ended_ = false;
};

// A chunk as the pieces of the lines in it: each line's bytes in the chunk
// and whether the line ends there. No piece is empty unless it ends its
// line: an empty line is one empty piece that ends it, and so is the end of a
// line whose bytes came in earlier chunks.
template <typename PieceConsumer>
void ForEachPiece(const LineSplitter::Chunk& chunk, PieceConsumer&& consumer)
{
    std::size_t at = chunk.begin;
    for (const LineSplitter::LineEnd& end : chunk.ends) {
        consumer(chunk.bytes.substr(at, end.end - at), true);
        at = end.next;
    }
    if (at < chunk.bytes.size())
        consumer(chunk.bytes.substr(at), false);
}

// Joins the chunks' pieces back into whole lines, for a consumer that needs
// each line whole: it holds a line only while the line is cut across chunks,
// and then as long as the line is.
class LineJoiner {
public:
    using LineConsumer = std::function<void(std::string_view line)>;

    explicit LineJoiner(LineConsumer consumer) : consumer_(std::move(consumer)) {}

    void Add(const LineSplitter::Chunk& chunk);

private:
    LineConsumer consumer_;
    std::string line_;
};
