#pragma once
// Sets (or, with nullopt, unsets) an environment variable for one scope and
// puts back what stood there before.
//
// Not done here: Windows (setenv is POSIX; the library leaves this out
// there), other threads reading the environment meanwhile.

#include <optional>
#include <string>

namespace TestSupport {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace TestSupport
