#pragma once
// A rule list made ready for matching: the rules in list order, each context's window-title pattern compiled once
// when the list is made rather than for every event. Copies are cheap and share everything; any thread may read.

#include <cstddef>
#include <memory>
#include <vector>

#include "CVNKit/Input/ContextMatcher.hpp"
#include "CVNKit/Models/TriggerRule.hpp"

namespace cvn {

class RuleSet {
public:
    RuleSet();
    explicit RuleSet(std::vector<TriggerRule> rules);

    const std::vector<TriggerRule>& rules() const { return data_->rules; }
    std::size_t size() const { return data_->rules.size(); }
    bool empty() const { return data_->rules.empty(); }
    const TriggerRule& operator[](std::size_t index) const { return data_->rules[index]; }

    // Whether the context of the rule at `index` applies now.
    bool contextMatches(std::size_t index, const ContextSnapshot& snapshot) const;

private:
    struct Data {
        std::vector<TriggerRule> rules;
        std::vector<ContextMatcher::TitleTest> titles;  // one per rule
    };
    std::shared_ptr<const Data> data_;
};

}  // namespace cvn
