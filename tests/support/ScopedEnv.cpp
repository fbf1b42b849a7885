/*
 * Swaps an environment variable's value on construction and restores it on destruction; `name` is
 * kept as a pointer and must outlive the object.
 */
#include "ScopedEnv.h"

#include <cstdlib>

namespace TestSupport {
namespace {

void Put(const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
{
    // Copied before Put, which may invalidate getenv's pointer.
    if (const char* old = std::getenv(name))
        saved_ = old;
    Put(name_, value);
}

ScopedEnv::~ScopedEnv() { Put(name_, saved_); }

}  // namespace TestSupport
