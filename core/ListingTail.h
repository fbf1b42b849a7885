#pragma once
// What the predictions window keeps of the log, on both platforms: the end
// of its listing, gathered from the chunks of the log as they are read.
//
// The box is disabled and has no scroll bars, so of a long listing only the
// rows at its end can ever be in view: about twenty rows of 13 pixels in its
// 273. It keeps the end of the log, enough for a screen reader to go well
// beyond those rows, and little enough that filling the box costs a small
// part of reading a long log, in time and in memory, whatever the log's
// length or shape:
//  - the last MaxLines lines,
//  - of these, no more than the last MaxBytes bytes of text (a line end
//    counting one), but never fewer than the last MinLines lines, whatever
//    their length: every line takes at least one row, so these hold every
//    row in view;
//  - of a line longer than MaxLineBytes bytes, its last MaxLineBytes bytes,
//    less the rest of a character cut in two at their start
//    (Platform::FromCharacterStart).
// So a screen reader reads the last 2,000 lines of a log of ordinary records
// (about 130 KB of them), and at least the last 64 lines of any log; the
// lines before them are not in the box.
//
// Time: it runs for every read of a log of millions of lines, so a read
// costs one copy of its bytes and a line end two numbers: where its line
// starts and ends, in a ring of the last lines. The limits are applied only
// when the buffer is full and when the text is taken: then the lines kept
// move to the front of the buffer, packed, and the bytes of the others are
// let go.
//
// Memory: what the tail holds, its room to grow included, stays within
// about four times what it keeps (and at least MinRoom), however long the
// log or its lines run (a log whose lines end in bare LFs is one line): of
// the line being read it holds no more than twice its last MaxLineBytes
// bytes.
//
// Not done here: reading the log (PredictionLog::ReadPredictionChunks hands
// the chunks on), reading it to its end all the same so that a read error
// anywhere in it is reported, and turning the text into the box's (the
// front-ends' scores units).

#include "LineSplitter.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

class ListingTail {
public:
    static constexpr std::size_t MaxLines = 2'000;
    static constexpr std::size_t MaxBytes = 512 * 1024;
    static constexpr std::size_t MinLines = 64;
    // One rule on both platforms, in bytes of the log; two figures, as the
    // two boxes break a line into rows in a time that grows with the square
    // of its length where it has no space to break at, at very different
    // paces, and each keeps what its box lays out within a second or two:
#if defined(_WIN32)
    // the system's edit box takes a minute for 80,000 bytes under Wine, a
    // second or two for this many, which still fill every row in view (21
    // rows of at most about 200 narrow letters);
    static constexpr std::size_t MaxLineBytes = 16'384;
#else
    // Qt's took a quarter of a second for 80,000 letters without a space
    // (1.8 s for 200,000), and every record the program writes in Latin
    // letters (two fields of at most 32,767 characters) fits.
    static constexpr std::size_t MaxLineBytes = 80'000;
#endif

    // The next read of the log, as the log's reading hands it on.
    void Add(const LineSplitter::Chunk& chunk)
    {
        const std::size_t size = chunk.bytes.size();
        if (room_ - used_ < size)
            MakeRoom(size);
        const std::size_t at = used_;
        if (size != 0) {
            std::memcpy(buffer_.get() + at, chunk.bytes.data(), size);
            used_ = at + size;
        }
        // A chunk that starts with the LF of a line end moves the line's
        // start past it.
        std::size_t start = lineStart_ + chunk.begin;
        std::size_t ended = ended_;
        Line* const lines = lines_.get();
        for (const LineSplitter::LineEnd& end : chunk.ends) {
            lines[ended++ & RingMask] = {start, at + end.end};
            start = at + end.next;
        }
        ended_ = ended;
        lineStart_ = start;
        if (used_ - start > 2 * LineKept)
            ShortenLine();
    }

    // The lines kept, each followed by a CR (a byte that no line holds); a
    // line whose end was not read is left out. The tail is empty afterwards.
    std::string TakeText();

private:
    static constexpr char LineEnd = '\r';
    // Of the line being read: its last MaxLineBytes and the bytes before
    // them that a character reaching into them may begin with.
    static constexpr std::size_t LineKept = MaxLineBytes + 3;
    // The buffer's least size: for ordinary records, the lines kept move to
    // its front once for every ten thousand or so lines read.
    static constexpr std::size_t MinRoom = 1024 * 1024;
    // A power of two above MaxLines, so that a place in the ring is a mask
    // away: it holds at least the last MaxLines lines.
    static constexpr std::size_t RingSize = 2048;
    static constexpr std::size_t RingMask = RingSize - 1;
    static_assert(RingSize > MaxLines && (RingSize & RingMask) == 0);

    // Where a line lies in the buffer.
    struct Line {
        std::size_t start;
        std::size_t end;
    };

    // The lines that the limits keep of those ended so far: the first of
    // them, by its number among all lines ended. A line that falls out is
    // never kept again (the lines after it only grow in number and bytes),
    // so the lines before the first kept when the buffer was last packed,
    // whose places are gone, are never looked at again.
    std::size_t FirstKept() const;
    // Of a line longer than MaxLineBytes, where its end kept starts.
    std::size_t ShownStart(const Line& line) const;
    void ShortenLine();
    void MakeRoom(std::size_t bytes);

    // The bytes read, in the first used_ of room_; the lines that may still
    // be kept lie among them, the line being read at their end from
    // lineStart_ on.
    std::unique_ptr<char[]> buffer_;
    std::size_t room_ = 0;
    std::size_t used_ = 0;
    std::size_t lineStart_ = 0;
    // The lines ended so far, ended_ of them, line n at lines_[n & RingMask].
    std::unique_ptr<Line[]> lines_ = std::make_unique<Line[]>(RingSize);
    std::size_t ended_ = 0;
};
