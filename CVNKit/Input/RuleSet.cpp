#include "CVNKit/Input/RuleSet.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <variant>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

// What the tap thread (or any other) remembers between events about the title patterns of the set it tested
// last: the verdict of each pattern on the front window's title, kept until the title or the set changes.
struct TitleMemory {
    std::shared_ptr<const void> set;  // keeps the patterns the matchers were made from alive
    std::string title;
    std::vector<std::uint8_t> verdicts;  // by pattern: 0 not searched yet, 1 found, 2 not found
    TitleSearcher searcher;
    std::uint64_t epoch = 1;  // counts the changes of set or title
};

namespace {

TitleMemory& titleMemory() {
    thread_local TitleMemory memory;
    return memory;
}

enum : std::uint8_t { kUnknown = 0, kFound = 1, kNotFound = 2 };

// Application numbers: none (a rule that names no application, or a front application no rule names), and a
// rule that names several, whose numbers are kept apart.
constexpr std::uint32_t kNoApp = 0;
constexpr std::uint32_t kSeveralApps = 0xFFFFFFFF;

std::uint32_t chordInput(std::uint16_t keyCode, KeyPressMode mode) {
    return keyCode | static_cast<std::uint32_t>(mode) << 16;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// caseInsensitiveKey into `out`, without allocating for the usual ASCII identifier once `out` has grown.
void appKey(std::string_view bundleID, std::string& out) {
    if (!isAscii(bundleID)) {
        out = unicode::caseInsensitiveKey(bundleID);
        return;
    }
    out.assign(bundleID);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

const std::vector<std::uint32_t>& noPositions() {
    static const std::vector<std::uint32_t> none;
    return none;
}

const RuleSet::Bucket& emptyBucket() {
    static const RuleSet::Bucket bucket;
    return bucket;
}

}  // namespace

RuleSet::RuleSet() : data_(std::make_shared<const Data>()) {}

RuleSet::RuleSet(std::vector<TriggerRule> rules) {
    auto data = std::make_shared<Data>();
    data->titles.reserve(rules.size());
    data->tests.reserve(rules.size());
    data->kinds.resize(std::variant_size_v<TriggerKind::Value>);
    // Rules often share a pattern: compile each text once.
    std::map<std::string, std::int32_t, std::less<>> compiled;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const TriggerRule& rule = rules[i];
        const auto position = static_cast<std::uint32_t>(i);
        const auto& pattern = rule.context.windowTitleRegex;
        std::int32_t patternIndex = -1;
        ContextMatcher::TitleTest title;
        if (pattern && !pattern->empty()) {
            auto found = compiled.find(*pattern);
            if (found == compiled.end()) {
                ContextMatcher::TitleTest prepared = ContextMatcher::TitleTest::prepare(rule.context);
                std::int32_t index = -1;
                if (prepared.kind == ContextMatcher::TitleTest::Kind::pattern) {
                    index = static_cast<std::int32_t>(data->patterns.size());
                    data->patterns.push_back(*prepared.pattern);
                }
                found = compiled.emplace(*pattern, index).first;
            }
            patternIndex = found->second;
            title = patternIndex < 0
                        ? ContextMatcher::TitleTest{ContextMatcher::TitleTest::Kind::invalid, {}}
                        : ContextMatcher::TitleTest{ContextMatcher::TitleTest::Kind::pattern,
                                                    data->patterns[static_cast<std::size_t>(patternIndex)]};
        }
        const bool onlyScopeAndTitle = patternIndex >= 0 && rule.context.excludedBundleIdentifiers.empty() &&
                                       (!rule.context.displayUUID || rule.context.displayUUID->empty());
        const bool specific = rule.context.scope == AppContext::Scope::specificApps;
        Data::Test test;
        test.pattern = patternIndex;
        test.way = !onlyScopeAndTitle ? Data::Test::full
                   : specific         ? Data::Test::scopedTitleOnly
                                      : Data::Test::titleOnly;
        std::uint32_t sole = kNoApp;
        if (onlyScopeAndTitle && specific) {
            std::vector<std::uint32_t> numbers;
            std::string key;
            for (const std::string& bundleID : rule.context.bundleIdentifiers) {
                appKey(bundleID, key);
                auto number = data->appNumbers.emplace(key, static_cast<std::uint32_t>(data->appNumbers.size() + 1));
                if (std::find(numbers.begin(), numbers.end(), number.first->second) == numbers.end())
                    numbers.push_back(number.first->second);
            }
            if (numbers.size() == 1) {
                sole = numbers[0];
            } else if (numbers.size() > 1) {
                sole = kSeveralApps;
                data->rulesApps.emplace(position, std::move(numbers));
            }
        }
        test.app = sole;
        data->tests.push_back(test);
        data->titles.push_back(std::move(title));

        if (!rule.isEnabled) continue;
        data->kinds[rule.trigger.caseIndex()].push_back(position);
        const bool appSpecific = rule.context.scope == AppContext::Scope::specificApps;
        auto file = [&](auto& index, InputKey key) {
            Bucket& bucket = index[key];
            (appSpecific ? bucket.appSpecific : bucket.global).push_back(position);
            if (!appSpecific) return;
            std::string app;
            for (const std::string& bundleID : rule.context.bundleIdentifiers) {
                appKey(bundleID, app);
                auto& filed = bucket.byApp_[app];
                if (filed.empty() || filed.back() != position) filed.push_back(position);
            }
        };
        if (const auto* shortcut = rule.trigger.as<TriggerKind::KeyboardShortcut>()) {
            const KeyboardShortcutSpec& chord = shortcut->shortcut;
            file(data->chords, {chord.modifiers.rawValue(), chordInput(chord.keyCode, chord.pressMode)});
        } else if (const auto* button = rule.trigger.as<TriggerKind::MouseButton>()) {
            file(data->buttons, {button->modifiers.rawValue(), static_cast<std::uint32_t>(id(button->button))});
        }
    }
    data->rules = std::move(rules);
    data_ = std::move(data);
}

bool RuleSet::contextMatches(std::size_t index, const ContextSnapshot& snapshot) const {
    return contextTest(snapshot)(index);
}

// Defined inline here so the walks over a bucket below run without a call per rule.
inline bool RuleSet::ContextTest::applies(std::size_t index) const {
    const Data& data = *set_.data_;
    const Data::Test& test = data.tests[index];
    const auto pattern = static_cast<std::size_t>(test.pattern);
    switch (test.way) {
        case Data::Test::titleOnly:
            return snapshot_.windowTitle && titleFound(pattern);
        case Data::Test::scopedTitleOnly:
            return snapshot_.windowTitle && frontAppNamedBy(index) && titleFound(pattern);
        case Data::Test::full:
            break;
    }
    const ContextMatcher::TitleTest& title = data.titles[index];
    if (title.kind != ContextMatcher::TitleTest::Kind::pattern)
        return ContextMatcher::matches(data.rules[index].context, snapshot_, title);
    // The cheap tests first; the title's verdict only for a context that passes them.
    if (!ContextMatcher::matches(data.rules[index].context, snapshot_, ContextMatcher::TitleTest{})) return false;
    return snapshot_.windowTitle && titleFound(pattern);
}

inline bool RuleSet::ContextTest::titleFound(std::size_t pattern) const {
    if (memory_ && memory_->epoch == epoch_) {
        const std::uint8_t verdict = memory_->verdicts[pattern];
        if (verdict != kUnknown) return verdict == kFound;
    }
    return lookUpTitle(pattern);
}

// The same answer as the application test of the context's full match, from numbers: the front application's
// key is looked up once per test, not compared with every rule's identifiers.
inline bool RuleSet::ContextTest::frontAppNamedBy(std::size_t index) const {
    if (!frontAppKnown_) lookUpFrontApp();
    if (frontApp_ == kNoApp) return false;
    const Data& data = *set_.data_;
    const std::uint32_t sole = data.tests[index].app;
    if (sole != kSeveralApps) return sole == frontApp_;
    const auto& numbers = data.rulesApps.at(static_cast<std::uint32_t>(index));
    return std::find(numbers.begin(), numbers.end(), frontApp_) != numbers.end();
}

void RuleSet::ContextTest::lookUpFrontApp() const {
    frontAppKnown_ = true;
    const auto& numbers = set_.data_->appNumbers;
    if (numbers.empty() || !snapshot_.activeBundleID) return;
    thread_local std::string key;
    appKey(*snapshot_.activeBundleID, key);
    auto found = numbers.find(key);
    if (found != numbers.end()) frontApp_ = found->second;
}

bool RuleSet::ContextTest::operator()(std::size_t index) const {
    return applies(index);
}

std::optional<std::uint32_t> RuleSet::ContextTest::first(const std::vector<std::uint32_t>& positions) const {
    // The walk of a long bucket: what every rule reads is held here rather than reached again through the test
    // for each one. The verdicts stay where they are while this test runs, unless a look-up brings the thread's
    // memory in line, after which they are taken again.
    const Data& data = *set_.data_;
    const Data::Test* tests = data.tests.data();
    const bool hasTitle = snapshot_.windowTitle.has_value();
    const std::uint8_t* verdicts = memory_ && memory_->epoch == epoch_ ? memory_->verdicts.data() : nullptr;
    for (std::uint32_t position : positions) {
        const Data::Test& test = tests[position];
        if (test.way == Data::Test::full) {
            if (applies(position)) return position;
            verdicts = memory_ && memory_->epoch == epoch_ ? memory_->verdicts.data() : nullptr;
            continue;
        }
        if (!hasTitle) continue;
        if (test.way == Data::Test::scopedTitleOnly) {
            if (!frontAppKnown_) lookUpFrontApp();
            if (frontApp_ == kNoApp) continue;
            if (test.app != frontApp_ && (test.app != kSeveralApps || !frontAppNamedBy(position))) continue;
        }
        const auto pattern = static_cast<std::size_t>(test.pattern);
        const std::uint8_t verdict = verdicts ? verdicts[pattern] : std::uint8_t(kUnknown);
        if (verdict == kUnknown) {
            const bool found = lookUpTitle(pattern);
            verdicts = memory_->verdicts.data();
            if (found) return position;
        } else if (verdict == kFound) {
            return position;
        }
    }
    return std::nullopt;
}

bool RuleSet::ContextTest::lookUpTitle(std::size_t pattern) const {
    // Brought in line once per test, and again only when another test on this thread changed the memory.
    if (!memory_ || memory_->epoch != epoch_) {
        TitleMemory& memory = titleMemory();
        const std::shared_ptr<const Data>& data = set_.data_;
        const std::string& title = *snapshot_.windowTitle;
        if (memory.set.get() != data.get()) {
            memory.set = data;
            memory.searcher.reset(data->patterns.size());
            memory.verdicts.assign(data->patterns.size(), kUnknown);
            memory.title = title;
            memory.searcher.setTitle(title);
            ++memory.epoch;
        } else if (memory.title != title) {
            memory.title = title;
            memory.searcher.setTitle(title);
            std::fill(memory.verdicts.begin(), memory.verdicts.end(), kUnknown);
            ++memory.epoch;
        }
        memory_ = &memory;
        epoch_ = memory.epoch;
    }
    std::uint8_t& verdict = memory_->verdicts[pattern];
    if (verdict == kUnknown)
        verdict = memory_->searcher.search(set_.data_->patterns[pattern], pattern) ? kFound : kNotFound;
    return verdict == kFound;
}

const std::vector<std::uint32_t>& RuleSet::Bucket::appSpecificFor(const ContextSnapshot& snapshot) const {
    if (byApp_.empty() || !snapshot.activeBundleID) return noPositions();
    thread_local std::string key;
    appKey(*snapshot.activeBundleID, key);
    auto found = byApp_.find(key);
    return found == byApp_.end() ? noPositions() : found->second;
}

const RuleSet::Bucket& RuleSet::chordRules(std::uint16_t keyCode, CVNModifierFlags modifiers, KeyPressMode mode) const {
    auto found = data_->chords.find({modifiers.rawValue(), chordInput(keyCode, mode)});
    return found == data_->chords.end() ? emptyBucket() : found->second;
}

const RuleSet::Bucket& RuleSet::buttonRules(MouseButtonType button, CVNModifierFlags modifiers) const {
    auto found = data_->buttons.find({modifiers.rawValue(), static_cast<std::uint32_t>(id(button))});
    return found == data_->buttons.end() ? emptyBucket() : found->second;
}

std::span<const std::uint32_t> RuleSet::rulesOfKind(std::size_t caseIndex) const {
    if (caseIndex >= data_->kinds.size()) return {};
    return data_->kinds[caseIndex];
}

}  // namespace cvn
