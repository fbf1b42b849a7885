// Fuzz target: the log's line reader over arbitrary file bytes.
//
// The input is the whole file. It is read four ways: by ReadPredictions
// through an in-memory file (the program's own chunks, joined into lines), by
// ReadPredictionChunks through the same file, and by a LineSplitter fed all
// at once and fed in small uneven pieces, its chunks joined by a LineJoiner.
// All must agree, and the lines must give back the text exactly: each line is
// followed in the file by a CR (with an LF after it taken as part of the line
// end) except a last line that runs to the end of the text, no line holds a
// CR, and the text is everything before the first byte 26. The chunks hold
// nothing back: each is the bytes fed or read at the time, or a part of them
// from their start, its line ends lie in order within it, and only a piece of
// a line that ends it may be empty. The listing's tail, fed the same chunks,
// keeps what its rules give for the lines read. Any difference aborts.

#include "LineSplitter.h"
#include "ListingRules.h"
#include "ListingTail.h"
#include "Platform.h"
#include "PredictionLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A log that lives in memory; only what reading needs does anything.
class MemoryFiles final : public Platform::Files {
public:
    explicit MemoryFiles(std::string_view bytes) : bytes_(bytes) {}

    std::string WindowsDirectory() override { return "/fuzz"; }
    std::string PathSeparator() const override { return "/"; }
    bool Exists(const std::string&) override { return true; }

    Platform::Failure OpenRead(const std::string&, Platform::FileHandle& handle) override
    {
        Require(!open_);
        open_ = true;
        at_ = 0;
        handle = 1;
        return std::nullopt;
    }
    Platform::Failure OpenAppend(const std::string&, Platform::FileHandle&) override { return Refuse(); }
    Platform::Failure Create(const std::string&, Platform::FileHandle&) override { return Refuse(); }
    Platform::Failure Size(Platform::FileHandle, std::uint64_t&) override { return Refuse(); }
    Platform::Failure Seek(Platform::FileHandle, std::int64_t, Platform::SeekOrigin) override { return Refuse(); }
    Platform::Failure Truncate(Platform::FileHandle) override { return Refuse(); }
    Platform::Failure Write(Platform::FileHandle, const void*, std::size_t) override { return Refuse(); }
    Platform::Failure Sync(Platform::FileHandle) override { return Refuse(); }

    Platform::Failure Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override
    {
        Require(open_ && handle == 1);
        got = std::min(count, bytes_.size() - at_);
        std::memcpy(buffer, bytes_.data() + at_, got);
        at_ += got;
        return std::nullopt;
    }
    Platform::Failure Close(Platform::FileHandle handle) override
    {
        Require(open_ && handle == 1);
        open_ = false;
        return std::nullopt;
    }
    bool Open() const { return open_; }

private:
    // Reading never writes, moves or cuts.
    static Platform::Failure Refuse()
    {
        __builtin_trap();
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool open_ = false;
};

Lines ReadThroughTheLog(std::string_view bytes)
{
    MemoryFiles files(bytes);
    Platform::ScopedPlatform scope(nullptr, nullptr, &files);
    Lines lines;
    PredictionLog::ReadPredictions([&](std::string_view line) { lines.emplace_back(line); });
    Require(!files.Open());
    return lines;
}

// Lines from chunks, checking that each chunk is sound: it is a start of the
// bytes fed or read at the time (`fed`, when known), its line ends lie in
// order within it, and no piece of a line in it is empty unless it ends the
// line.
class ChunkCheck {
public:
    void Add(const LineSplitter::Chunk& chunk, std::string_view fed = {})
    {
        if (!chunk.bytes.empty() && fed.data())
            Require(chunk.bytes.data() == fed.data() && chunk.bytes.size() <= fed.size());
        Require(chunk.begin <= 1 && chunk.begin <= chunk.bytes.size());
        // A chunk without bytes is the end of the file ending a line.
        Require(!chunk.bytes.empty() || (chunk.ends.size() == 1 && chunk.ends[0].next == 0));
        std::size_t at = chunk.begin;
        for (const LineSplitter::LineEnd& end : chunk.ends) {
            Require(at <= end.end && end.next <= chunk.bytes.size());
            Require(end.next > end.end || chunk.bytes.empty());
            at = end.next;
        }
        ForEachPiece(chunk, [this](std::string_view piece, bool lineEnds) {
            Require(lineEnds || !piece.empty());
            line_.append(piece);
            if (lineEnds) {
                lines_.push_back(line_);
                line_.clear();
            }
        });
    }
    Lines Take()
    {
        Require(line_.empty());  // every line begun was ended
        return std::move(lines_);
    }

private:
    std::string line_;
    Lines lines_;
};

// The reading's chunks never exceed one read of the file; the listing's tail
// takes the same chunks.
Lines ReadChunksThroughTheLog(std::string_view bytes, std::string& tailText)
{
    MemoryFiles files(bytes);
    Platform::ScopedPlatform scope(nullptr, nullptr, &files);
    ChunkCheck check;
    ListingTail tail;
    PredictionLog::ReadPredictionChunks([&](const LineSplitter::Chunk& chunk) {
        Require(chunk.bytes.size() <= 128);
        check.Add(chunk);
        tail.Add(chunk);
    });
    Require(!files.Open());
    tailText = tail.TakeText();
    return check.Take();
}

// Feeds the splitter in pieces of 1 to 17 bytes, the sizes drawn from the
// bytes themselves; once it reports the end of the text it must stay ended
// and deliver nothing more.
Lines SplitInPieces(std::string_view bytes)
{
    ChunkCheck check;
    std::string_view fed;
    std::size_t chunks = 0;
    LineSplitter splitter([&](const LineSplitter::Chunk& chunk) {
        ++chunks;
        check.Add(chunk, fed);
    });
    bool ended = false;
    std::size_t at = 0;
    for (std::size_t k = 0; at < bytes.size(); ++k) {
        const std::size_t size =
            std::min<std::size_t>(1 + static_cast<unsigned char>(bytes[k % bytes.size()]) % 17, bytes.size() - at);
        const std::size_t before = chunks;
        fed = bytes.substr(at, size);
        const bool more = splitter.Feed(fed.data(), fed.size());
        if (ended)
            Require(!more && chunks == before);
        ended = ended || !more;
        at += size;
    }
    fed = {};
    splitter.Finish();
    return check.Take();
}

Lines SplitAtOnce(std::string_view bytes)
{
    Lines lines;
    LineJoiner joiner([&](std::string_view line) { lines.emplace_back(line); });
    LineSplitter splitter([&](const LineSplitter::Chunk& chunk) { joiner.Add(chunk); });
    splitter.Feed(bytes.data(), bytes.size());
    splitter.Finish();
    return lines;
}

// The lines, joined with the line ends they had, give back exactly the text
// before the first byte 26.
void RequireTheLinesGiveBackTheText(const Lines& lines, std::string_view bytes)
{
    const std::string_view text = bytes.substr(0, std::min(bytes.find('\x1a'), bytes.size()));
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        Require(line.find('\r') == std::string::npos);
        Require(text.substr(at, line.size()) == line);
        at += line.size();
        if (at == text.size()) {
            // A line that runs to the end of the text: the last one, and not
            // empty (an empty rest of the text is no line).
            Require(i + 1 == lines.size() && !line.empty());
            break;
        }
        Require(text[at] == '\r');
        ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
    }
    Require(at == text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Lines read = ReadThroughTheLog(bytes);
    RequireTheLinesGiveBackTheText(read, bytes);
    std::string tailText;
    Require(ReadChunksThroughTheLog(bytes, tailText) == read);
    Require(tailText == TestSupport::ListingByTheRules(read));
    Require(SplitAtOnce(bytes) == read);
    Require(SplitInPieces(bytes) == read);
    return 0;
}
