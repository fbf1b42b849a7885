#include "PredictionLog.h"

#include "DatePattern.h"
#include "LineSplitter.h"
#include "Platform.h"

#include <algorithm>
#include <array>
#include <utility>

namespace PredictionLog {

namespace {

constexpr std::string_view FileName = "varlun.txt";
constexpr std::size_t PieceSize = 128;        // the file's one buffer
constexpr std::size_t EndOfTextWindow = 128;  // where a byte 26 is cut away
constexpr char EndOfText = '\x1a';
constexpr std::string_view LineEnd = "\r\n";

DatePattern::Settings dateSettings;

// One open log file. The destructor releases a handle that an error left
// open; the normal path closes through Close() so that its failure counts.
class OpenFile {
public:
    explicit OpenFile(Platform::Files& files) : files_(files) {}
    ~OpenFile()
    {
        if (open_)
            (void)files_.Close(handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    void Adopt(Platform::Failure failure)
    {
        Check(std::move(failure));
        open_ = true;
    }
    Platform::FileHandle& Handle() { return handle_; }
    void Close()
    {
        open_ = false;
        Check(files_.Close(handle_));
    }
    static void Check(Platform::Failure failure)
    {
        if (failure)
            throw std::move(*failure);
    }

private:
    Platform::Files& files_;
    Platform::FileHandle handle_{};
    bool open_ = false;
};

// CR, LF and byte 26 would split a record or hide what follows it.
void AppendField(std::string& record, std::string_view text)
{
    const std::size_t start = record.size();
    record.append(text);
    std::replace_if(record.begin() + static_cast<std::ptrdiff_t>(start), record.end(),
                    [](char c) { return c == '\r' || c == '\n' || c == EndOfText; }, ' ');
}

bool EndsWithLineEnd(std::string_view bytes) { return !bytes.empty() && (bytes.back() == '\r' || bytes.ends_with(LineEnd)); }

// Cuts the file at the first byte 26 among its last 128 bytes and returns the
// length that remains, together with whether a record may start right there.
std::pair<std::uint64_t, bool> PrepareTail(Platform::Files& files, Platform::FileHandle handle)
{
    std::uint64_t size = 0;
    OpenFile::Check(files.Size(handle, size));
    if (size == 0)
        return {0, true};

    // Two bytes more than the window, to see whether the text before a cut
    // ends in a line end.
    const std::size_t window = static_cast<std::size_t>(std::min<std::uint64_t>(size, EndOfTextWindow));
    const std::size_t span = static_cast<std::size_t>(std::min<std::uint64_t>(size, EndOfTextWindow + 2));
    const std::uint64_t spanStart = size - span;
    OpenFile::Check(files.Seek(handle, static_cast<std::int64_t>(spanStart), Platform::SeekOrigin::Begin));
    std::array<char, EndOfTextWindow + 2> tail{};
    std::size_t have = 0;
    while (have < span) {
        std::size_t got = 0;
        OpenFile::Check(files.Read(handle, tail.data() + have, span - have, got));
        if (got == 0)
            break;
        have += got;
    }

    std::string_view kept(tail.data(), have);
    const std::size_t cut = kept.find(EndOfText, span - window);
    std::uint64_t length = size;
    if (cut != std::string_view::npos) {
        length = spanStart + cut;
        kept = kept.substr(0, cut);
        OpenFile::Check(files.Seek(handle, static_cast<std::int64_t>(length), Platform::SeekOrigin::Begin));
        OpenFile::Check(files.Truncate(handle));
    }
    return {length, length == 0 || EndsWithLineEnd(kept)};
}

}  // namespace

void LoadDateSettings() { DatePattern::ApplyLocale(dateSettings, Platform::CurrentLocale().DateSettings(), true); }

void ReloadDateFormats() { DatePattern::ApplyLocale(dateSettings, Platform::CurrentLocale().DateSettings(), false); }

std::string CurrentDateText()
{
    return DatePattern::Format(dateSettings.shortDatePattern, Platform::CurrentClock().Today(), dateSettings);
}

std::string WindowsDirectory() { return Platform::CurrentFiles().WindowsDirectory(); }

std::string LogFilePath()
{
    Platform::Files& files = Platform::CurrentFiles();
    std::string path = files.WindowsDirectory();
    path += files.PathSeparator();
    path += FileName;
    return path;
}

bool LogFileExists(const std::string& path) { return Platform::CurrentFiles().Exists(path); }

std::string PredictionRecord(std::string_view name, std::string_view dateText, std::string_view question,
                             std::string_view answer)
{
    std::string record;
    record.reserve(name.size() + dateText.size() + question.size() + answer.size() + 32);
    AppendField(record, name);
    record += ' ';
    AppendField(record, dateText);
    record += " Question: ";
    AppendField(record, question);
    record += " Answer: ";
    AppendField(record, answer);
    return record;
}

void AppendPrediction(std::string_view name, std::string_view dateText, std::string_view question,
                      std::string_view answer)
{
    Platform::Files& files = Platform::CurrentFiles();
    const std::string path = LogFilePath();
    OpenFile file(files);
    file.Adopt(LogFileExists(path) ? files.OpenAppend(path, file.Handle()) : files.Create(path, file.Handle()));
    const Platform::FileHandle handle = file.Handle();

    // Named values rather than a structured binding: clang before 16 cannot
    // capture a binding in the lambda below.
    const std::pair<std::uint64_t, bool> tail = PrepareTail(files, handle);
    const std::uint64_t recordStart = tail.first;
    const bool onOwnLine = tail.second;
    OpenFile::Check(files.Seek(handle, static_cast<std::int64_t>(recordStart), Platform::SeekOrigin::Begin));

    std::string bytes;
    if (!onOwnLine)
        bytes = LineEnd;  // the text before ends mid-line: close that line first
    bytes += PredictionRecord(name, dateText, question, answer);
    bytes += LineEnd;

    // A record the user was told is saved must be whole and on the disk; one
    // that failed half-way is taken back out, so that nothing is glued to it.
    const auto takeBack = [&](Platform::Failure failure) {
        if (failure) {
            if (!files.Seek(handle, static_cast<std::int64_t>(recordStart), Platform::SeekOrigin::Begin))
                (void)files.Truncate(handle);
            throw std::move(*failure);
        }
    };
    for (std::size_t at = 0; at < bytes.size(); at += PieceSize)
        takeBack(files.Write(handle, bytes.data() + at, std::min(PieceSize, bytes.size() - at)));
    takeBack(files.Sync(handle));
    file.Close();
}

void ReadPredictionChunks(const ChunkConsumer& consumer)
{
    Platform::Files& files = Platform::CurrentFiles();
    const std::string path = LogFilePath();
    if (!LogFileExists(path))
        return;
    OpenFile file(files);
    file.Adopt(files.OpenRead(path, file.Handle()));

    LineSplitter lines(consumer);
    std::array<char, PieceSize> piece{};
    for (;;) {
        std::size_t got = 0;
        OpenFile::Check(files.Read(file.Handle(), piece.data(), piece.size(), got));
        if (got == 0 || !lines.Feed(piece.data(), got))
            break;
    }
    lines.Finish();
    file.Close();
}

void ReadPredictions(const LineConsumer& consumer)
{
    LineJoiner joiner(consumer);
    ReadPredictionChunks([&joiner](const LineSplitter::Chunk& chunk) { joiner.Add(chunk); });
}

}  // namespace PredictionLog
