#pragma once
// The code and message of the IoError that a call raises, to compare in one
// expectation.
//
// Not done here: errors other than IoError pass through.

#include "IoError.h"

#include <ostream>
#include <string>

namespace TestSupport {

struct Raised {
    int code = 0;
    std::string message = "no error";
    bool operator==(const Raised&) const = default;
};
inline void PrintTo(const Raised& raised, std::ostream* os) { *os << raised.code << " \"" << raised.message << '"'; }

template <typename Fn>
Raised RaisedBy(Fn&& call)
{
    try {
        call();
    } catch (const IoError& error) {
        return {error.Code(), error.Message()};
    }
    return {};
}

}  // namespace TestSupport
