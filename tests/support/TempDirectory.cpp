/*
 * Creates a uniquely named directory open to its owner alone, and deletes the whole tree on
 * destruction without throwing.
 */
#include "TempDirectory.h"

#include <atomic>
#include <chrono>

namespace TestSupport {
namespace fs = std::filesystem;

TempDirectory::TempDirectory(const std::string& prefix)
{
    static std::atomic<unsigned> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
        path_ = fs::temp_directory_path() / (prefix + std::to_string(stamp) + "-" + std::to_string(serial++));
        // False means the name is already taken, so the next serial number is tried; other errors
        // throw and end the loop.
        if (fs::create_directory(path_))
            break;
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::replace);
}

// A test may have taken its own rights away to make writes fail.
TempDirectory::~TempDirectory()
{
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

}  // namespace TestSupport
