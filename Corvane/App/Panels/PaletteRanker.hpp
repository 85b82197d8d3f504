#pragma once
// The quick palette's ranking: the query trimmed; an empty one keeps the first 24 items as they come. Otherwise
// each item scores max(T, S div 2), T and S the fuzzy scores of its title and subtitle (0 where there is none);
// items scoring at least 1 are kept, best first, equal scores in the items' own order, at most 24 of them.
//
// The titles and subtitles are folded once per list of items (FuzzyMatcher::Prepared), so a keystroke costs one
// scoring pass and allocates only its result.
#include <cstddef>
#include <string_view>
#include <vector>

#include "CVNKit/Actions/FuzzyMatcher.hpp"
#include "Corvane/App/Panels/PaletteItem.hpp"

namespace cvn {

class PaletteRanker {
public:
    static constexpr std::size_t kLimit = 24;

    struct Ranked {
        std::size_t index = 0;  // into items()
        int score = 0;          // 0 for an empty query
        bool operator==(const Ranked&) const = default;
    };

    void setItems(std::vector<QuickPaletteItem> items);
    const std::vector<QuickPaletteItem>& items() const { return items_; }

    std::vector<Ranked> rank(std::string_view query) const;

    // One item's score: max(T, S div 2), nothing below 1.
    static int score(const FuzzyMatcher::Prepared& query, const FuzzyMatcher::Prepared& title,
                     const FuzzyMatcher::Prepared& subtitle);

private:
    std::vector<QuickPaletteItem> items_;
    std::vector<FuzzyMatcher::Prepared> titles_;
    std::vector<FuzzyMatcher::Prepared> subtitles_;
};

}  // namespace cvn
