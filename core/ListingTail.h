#pragma once
// What the predictions window keeps of the log, on both platforms: the end
// of its listing, gathered from the pieces of its lines as they are read.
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
// Memory: what the tail holds, its room to grow included, stays within
// about four times what it keeps, however long the log or its lines run (a
// log whose lines end in bare LFs is one line): of the line being read it
// holds no more than twice its last MaxLineBytes bytes.
//
// Not done here: reading the log (PredictionLog::ReadPredictionPieces hands
// the pieces on), reading it to its end all the same so that a read error
// anywhere in it is reported, and turning the text into the box's (the
// front-ends' scores units).

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

    // The next piece of the current line, as the log's reading hands it on.
    // A piece costs a copy of its bytes: this runs for every line of a log
    // of millions.
    void Add(std::string_view piece, bool lineEnds)
    {
        if (buffer_.size() - used_ <= piece.size())
            MakeRoom(piece.size() + 1);
        if (!piece.empty()) {
            std::memcpy(buffer_.data() + used_, piece.data(), piece.size());
            used_ += piece.size();
        }
        if (const std::size_t lineBytes = used_ - lineStart_;
            lineBytes > MaxLineBytes && (lineEnds || lineBytes > 2 * LineKept))
            ShortenLine(lineEnds);
        if (!lineEnds)
            return;
        buffer_[used_++] = LineEnd;
        lineStart_ = used_;
        lineEnds_.push_back(used_);
        // Only once there are lines to drop: each trim is paid for by as
        // many new lines or bytes as it drops.
        if (lineEnds_.size() > 2 * MaxLines || (used_ > 2 * MaxBytes && lineEnds_.size() > 2 * MinLines))
            Trim();
    }

    // The lines kept, each followed by a CR (a byte that no line holds); a
    // line whose end was not read is left out. The tail is empty afterwards.
    std::string TakeText();

private:
    static constexpr char LineEnd = '\r';
    // Of the line being read: its last MaxLineBytes and the bytes before
    // them that a character reaching into them may begin with.
    static constexpr std::size_t LineKept = MaxLineBytes + 3;

    void MakeRoom(std::size_t bytes);
    void ShortenLine(bool lineEnds);
    void Trim();

    // The lines kept, each with its line end, then the line being read, in
    // the first used_ bytes of buffer_; the rest is room to grow.
    std::string buffer_;
    std::size_t used_ = 0;
    std::size_t lineStart_ = 0;          // where the line being read starts
    std::vector<std::size_t> lineEnds_;  // where each line kept ends, after its line end
};
