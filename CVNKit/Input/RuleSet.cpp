#include "CVNKit/Input/RuleSet.hpp"

#include <map>
#include <string>
#include <utility>

namespace cvn {

RuleSet::RuleSet() : data_(std::make_shared<const Data>()) {}

RuleSet::RuleSet(std::vector<TriggerRule> rules) {
    auto data = std::make_shared<Data>();
    data->titles.reserve(rules.size());
    // Rules often share a pattern: compile each text once.
    std::map<std::string, ContextMatcher::TitleTest, std::less<>> compiled;
    for (const TriggerRule& rule : rules) {
        const auto& pattern = rule.context.windowTitleRegex;
        if (!pattern || pattern->empty()) {
            data->titles.emplace_back();
            continue;
        }
        auto found = compiled.find(*pattern);
        if (found == compiled.end())
            found = compiled.emplace(*pattern, ContextMatcher::TitleTest::prepare(rule.context)).first;
        data->titles.push_back(found->second);
    }
    data->rules = std::move(rules);
    data_ = std::move(data);
}

bool RuleSet::contextMatches(std::size_t index, const ContextSnapshot& snapshot) const {
    return ContextMatcher::matches(data_->rules[index].context, snapshot, data_->titles[index]);
}

}  // namespace cvn
