#pragma once
// How well a typed query matches a candidate text, for lists filtered and ordered while the user types (the quick
// palette's entries). Characters are user-perceived characters (grapheme clusters), lower-cased the same way in
// every locale and compared by canonical equivalence. Stateless, safe on any thread.
//
// Bands: 1 for a query of nothing but white space; 1000 for the whole target; 800 minus the target's length for a
// prefix; 550 minus the target's length for a substring; otherwise the query's characters in order, each earning
// 10 + 6 × its place in a run of consecutive matches, and 15 more at the start of the target or after a space or
// full stop. The length counts at most 250 characters, so a long text (a clipboard entry) that starts with or
// holds the query scores at least 550 or 300 and is never dropped for its length.
//
// A list scored on every keystroke prepares its texts once (Prepared): the lower-casing, composing and cutting
// into characters happen then, and scoring a prepared query against a prepared text allocates nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cvn::FuzzyMatcher {

// The most characters of a target's length that the prefix and substring bands subtract.
inline constexpr std::size_t kCountedLength = 250;

// A text lower-cased, composed and cut into characters, ready to be scored many times.
class Prepared {
public:
    Prepared() = default;
    // A candidate, taken as it is.
    explicit Prepared(std::string_view target);
    // A query: its white space at both ends does not count.
    static Prepared query(std::string_view query);

    // Characters, not bytes.
    std::size_t size() const;

private:
    friend std::optional<int> score(const Prepared& query, const Prepared& target);

    bool wide_ = false;         // UTF-16 in units_, else ASCII in bytes_
    bool blankQuery_ = false;   // a query of nothing but white space
    std::string bytes_;
    std::u16string units_;
    // Where each character begins, and the end; empty when every character is one code unit.
    std::vector<std::int32_t> bounds_;
};

// Higher is better. Nothing when some character of the query does not occur in the target after the previous one.
// The query loses its white space at both ends; the target is taken as it is.
std::optional<int> score(std::string_view query, std::string_view target);
std::optional<int> score(const Prepared& query, const Prepared& target);

}  // namespace cvn::FuzzyMatcher
