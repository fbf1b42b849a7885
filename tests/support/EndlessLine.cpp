/*
 * Writes the caller's opening lines and then one run of `lineBytes` bytes, repeating a prepared
 * chunk of about a megabyte, while a sliding buffer keeps the run's last bytes to hand back.
 */
#include "EndlessLine.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace TestSupport {

EndlessLine WriteEndlessLine(const std::filesystem::path& path, std::string_view before, std::uint64_t lineBytes,
                             std::size_t tailBytes)
{
    constexpr std::string_view Record = "Ann 6/19/96 Question: Will it rain? Answer: Maybe\n";
    std::string chunk;
    while (chunk.size() < (1u << 20))
        chunk += Record;
    // The record is 50 bytes, so the chunk shrinks from 1,048,600 to 1,048,550 bytes, 20,971
    // records. Only the last piece written may stop inside a record.
    chunk.resize((1u << 20) / Record.size() * Record.size());  // whole records, so every chunk is alike

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(before.data(), static_cast<std::streamsize>(before.size()));
    EndlessLine written{before.size(), {}};
    for (std::uint64_t left = lineBytes; left > 0;) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        out.write(chunk.data(), static_cast<std::streamsize>(size));
        written.tail.append(chunk, 0, size);
        if (written.tail.size() > tailBytes)
            written.tail.erase(0, written.tail.size() - tailBytes);
        written.fileBytes += size;
        left -= size;
    }
    // Closing flushes what is still buffered, so a late write failure shows in the test below.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write the endless line to " + path.string());
    return written;
}

}  // namespace TestSupport
