#pragma once
// What the listing keeps of a log by ListingTail's rules, worked out on its
// whole lines at once, as a reader of the rules would: the model that the
// tail, which sees the log only as it is read, is held to.

#include <string>
#include <vector>

namespace TestSupport {

// The lines kept, each followed by a CR, as ListingTail::TakeText gives them.
std::string ListingByTheRules(const std::vector<std::string>& lines);

}  // namespace TestSupport
