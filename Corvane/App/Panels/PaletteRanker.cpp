#include "Corvane/App/Panels/PaletteRanker.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

void PaletteRanker::setItems(std::vector<QuickPaletteItem> items) {
    items_ = std::move(items);
    titles_.clear();
    subtitles_.clear();
    titles_.reserve(items_.size());
    subtitles_.reserve(items_.size());
    for (const QuickPaletteItem& item : items_) {
        titles_.emplace_back(item.title);
        subtitles_.emplace_back(item.subtitle);
    }
}

int PaletteRanker::score(const FuzzyMatcher::Prepared& query, const FuzzyMatcher::Prepared& title,
                         const FuzzyMatcher::Prepared& subtitle) {
    const int t = FuzzyMatcher::score(query, title).value_or(0);
    const int s = FuzzyMatcher::score(query, subtitle).value_or(0);
    return std::max(t, s / 2);
}

std::vector<PaletteRanker::Ranked> PaletteRanker::rank(std::string_view query) const {
    std::vector<Ranked> ranked;
    if (unicode::trimmedWhiteSpace(query).empty()) {
        const std::size_t count = std::min(items_.size(), kLimit);
        ranked.reserve(count);
        for (std::size_t i = 0; i < count; ++i) ranked.push_back({i, 0});
        return ranked;
    }
    const FuzzyMatcher::Prepared prepared = FuzzyMatcher::Prepared::query(query);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const int s = score(prepared, titles_[i], subtitles_[i]);
        if (s >= 1) ranked.push_back({i, s});
    }
    // Higher first; on a tie the earlier item: the same order a stable sort gives, kept to the first 24.
    auto better = [](const Ranked& a, const Ranked& b) { return a.score != b.score ? a.score > b.score : a.index < b.index; };
    if (ranked.size() > kLimit) {
        std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kLimit), ranked.end(), better);
        ranked.resize(kLimit);
    } else {
        std::sort(ranked.begin(), ranked.end(), better);
    }
    return ranked;
}

}  // namespace cvn
