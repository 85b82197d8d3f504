#pragma once
// A rule list made ready for matching: the rules in list order, each context's window-title pattern compiled once,
// and an index of the enabled rules by what an event can match (the chord of a shortcut, the button and modifiers
// of a mouse-button rule, the kind of every other trigger), all built once when the list is made rather than for
// every event. Copies are cheap and share everything; any thread may read. One set is built per configuration
// push and handed to every engine.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "CVNKit/Input/ContextMatcher.hpp"
#include "CVNKit/Models/InputKinds.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "CVNKit/Models/TriggerRule.hpp"

namespace cvn {

struct TitleMemory;

class RuleSet {
public:
    // Positions in the list of the enabled rules that one event can match, in list order, the app-specific ones
    // apart from the others: matching prefers the first and falls back on the second.
    struct Bucket {
        std::vector<std::uint32_t> appSpecific;
        std::vector<std::uint32_t> global;
        bool empty() const { return appSpecific.empty() && global.empty(); }

        // The app-specific rules that name the front application: the only ones of them that can apply.
        const std::vector<std::uint32_t>& appSpecificFor(const ContextSnapshot& snapshot) const;

    private:
        friend class RuleSet;
        std::unordered_map<std::string, std::vector<std::uint32_t>> byApp_;  // by caseInsensitiveKey
    };

    // One event's context tests against this set, on the calling thread. Title patterns are searched at most once
    // per pattern until the front window's title changes, with one matcher per pattern and thread and the title
    // converted once. Use it within one event and let it go before another set is tested on the same thread.
    class ContextTest {
    public:
        bool operator()(std::size_t index) const;
        // The first of `positions` whose context applies, if any.
        std::optional<std::uint32_t> first(const std::vector<std::uint32_t>& positions) const;

    private:
        friend class RuleSet;
        ContextTest(const RuleSet& set, const ContextSnapshot& snapshot) : set_(set), snapshot_(snapshot) {}
        inline bool applies(std::size_t index) const;
        inline bool titleFound(std::size_t pattern) const;
        inline bool frontAppNamedBy(std::size_t index) const;
        bool lookUpTitle(std::size_t pattern) const;
        void lookUpFrontApp() const;

        const RuleSet& set_;
        const ContextSnapshot& snapshot_;
        // The front application as one of the set's application numbers, looked up once per test.
        mutable bool frontAppKnown_ = false;
        mutable std::uint32_t frontApp_ = 0;
        mutable TitleMemory* memory_ = nullptr;  // the thread's, once brought in line with this test
        mutable std::uint64_t epoch_ = 0;        // the memory's epoch then: a change since means look again
    };

    RuleSet();
    explicit RuleSet(std::vector<TriggerRule> rules);

    const std::vector<TriggerRule>& rules() const { return data_->rules; }
    std::size_t size() const { return data_->rules.size(); }
    bool empty() const { return data_->rules.empty(); }
    const TriggerRule& operator[](std::size_t index) const { return data_->rules[index]; }

    // Whether the context of the rule at `index` applies now.
    bool contextMatches(std::size_t index, const ContextSnapshot& snapshot) const;
    ContextTest contextTest(const ContextSnapshot& snapshot) const { return ContextTest(*this, snapshot); }

    // The enabled keyboard-shortcut rules on exactly this key, these modifiers and this press mode.
    const Bucket& chordRules(std::uint16_t keyCode, CVNModifierFlags modifiers, KeyPressMode mode) const;
    // The enabled mouse-button rules on exactly this button and these modifiers.
    const Bucket& buttonRules(MouseButtonType button, CVNModifierFlags modifiers) const;
    // The enabled rules whose trigger is of this kind (`TriggerKind::caseIndex()`), in list order.
    std::span<const std::uint32_t> rulesOfKind(std::size_t caseIndex) const;
    template <class Case>
    std::span<const std::uint32_t> rulesOf() const {
        return rulesOfKind(TriggerKind(Case{}).caseIndex());
    }

private:
    struct InputKey {
        std::uint64_t modifiers = 0;
        std::uint32_t input = 0;  // key code and press mode, or button
        bool operator==(const InputKey&) const = default;
    };
    struct InputKeyHash {
        std::size_t operator()(const InputKey& key) const {
            return std::hash<std::uint64_t>()(key.modifiers * 0x9E3779B97F4A7C15ull ^ key.input);
        }
    };
    struct Data {
        std::vector<TriggerRule> rules;
        std::vector<ContextMatcher::TitleTest> titles;  // one per rule
        // Per rule, side by side so a walk over many rules reads one small record each: how its context is
        // tested, its place in `patterns` (or -1) and, for a context scoped to applications that otherwise only
        // tests the title, the number of the one application it names (kSeveralApps: see rulesApps). The
        // applications are numbered by caseInsensitiveKey.
        struct Test {
            enum Way : std::uint8_t { full, titleOnly, scopedTitleOnly };
            std::int32_t pattern = -1;
            std::uint32_t app = 0;
            Way way = full;
        };
        std::vector<Test> tests;
        std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> rulesApps;
        std::unordered_map<std::string, std::uint32_t> appNumbers;
        std::vector<TitlePattern> patterns;             // each distinct title pattern once
        std::unordered_map<InputKey, Bucket, InputKeyHash> chords;
        std::unordered_map<InputKey, Bucket, InputKeyHash> buttons;
        std::vector<std::vector<std::uint32_t>> kinds;  // by case index
    };
    std::shared_ptr<const Data> data_;
};

}  // namespace cvn
