#pragma once
// A fresh directory of the test's own under the system's temporary directory
// (TMPDIR on Linux), removed with everything in it when the object goes.
//
// Not done here: pointing the program's log at it (ScopedEnv.h for
// XDG_DATA_HOME, TempLogFiles.h for a file layer).

#include <filesystem>
#include <string>

namespace TestSupport {

class TempDirectory {
public:
    // The directory's name starts with `prefix`; only its owner may enter it.
    explicit TempDirectory(const std::string& prefix = "varolune-test-");
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace TestSupport
