#pragma once
// How well a typed query matches a candidate text, for lists filtered and ordered while the user types (the quick
// palette's entries). Characters are user-perceived characters (grapheme clusters), lower-cased the same way in
// every locale and compared by canonical equivalence. Stateless, safe on any thread.
//
// Bands: 1 for a query of nothing but white space; 1000 for the whole target; 800 minus the target's length for a
// prefix; 550 minus the target's length for a substring; otherwise the query's characters in order, each earning
// 10 + 6 × its place in a run of consecutive matches, and 15 more at the start of the target or after a space or
// full stop. Prefix and substring scores go negative for targets longer than 800 and 550 characters.

#include <optional>
#include <string_view>

namespace cvn::FuzzyMatcher {

// Higher is better. Nothing when some character of the query does not occur in the target after the previous one.
// The query loses its white space at both ends; the target is taken as it is.
std::optional<int> score(std::string_view query, std::string_view target);

}  // namespace cvn::FuzzyMatcher
