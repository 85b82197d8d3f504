#pragma once
// Recognises typed abbreviations: a rolling buffer of what the user just typed, tested after every keystroke for an
// enabled snippet's trigger (longest first) or an enabled key-sequence rule's sequence (list order) at its end.
// Safe to call from any thread: the tap thread appends and clears, the main thread updates and suppresses.
// What was typed is private text: the buffer is never logged.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Input/ContextMatcher.hpp"
#include "CVNKit/Input/RuleSet.hpp"
#include "CVNKit/Models/SnippetItem.hpp"
#include "CVNKit/Models/TaggedUnion.hpp"
#include "CVNKit/Models/TriggerRule.hpp"

namespace cvn {

// A hit of the detector.
class KeySequenceMatch : public TaggedUnion<KeySequenceMatch> {
    friend class TaggedUnion<KeySequenceMatch>;

public:
    struct Rule {
        TriggerRule rule;
        bool operator==(const Rule&) const = default;
    };
    struct Snippet {
        SnippetItem snippet;
        bool operator==(const Snippet&) const = default;
    };
    using Value = std::variant<Rule, Snippet>;

    static KeySequenceMatch rule(TriggerRule rule) { return KeySequenceMatch(Rule{std::move(rule)}); }
    static KeySequenceMatch snippet(SnippetItem snippet) { return KeySequenceMatch(Snippet{std::move(snippet)}); }

    // User-perceived characters of the snippet's trigger or the rule's sequence (0 for a rule of another kind):
    // how many backspaces erase what was typed.
    std::size_t triggerLength() const;

    bool operator==(const KeySequenceMatch&) const = default;

private:
    explicit KeySequenceMatch(Value value) : value_(std::move(value)) {}
    Value value_;
};

class KeySequenceDetector {
public:
    static constexpr std::size_t kMaxBufferLength = 48;                              // user-perceived characters kept
    static constexpr Duration kInactivityTimeout = std::chrono::milliseconds(3500);  // a longer pause discards

    // `matches` decides whether a rule's context applies to the stored snapshot; it is called without the
    // detector's lock held.
    explicit KeySequenceDetector(ContextMatchFunction matches = defaultContextMatch);
    KeySequenceDetector(const KeySequenceDetector&) = delete;
    KeySequenceDetector& operator=(const KeySequenceDetector&) = delete;

    // Keeps the enabled key-sequence rules of the set (shared, not copied) and the enabled snippets, in their
    // order, and the context. The buffer and the time of the last keystroke are left as they are.
    void updateRuleSet(const RuleSet& rules, const std::vector<SnippetItem>& snippets, ContextSnapshot context);
    void update(const std::vector<TriggerRule>& rules, const std::vector<SnippetItem>& snippets,
                ContextSnapshot context);
    // Empties the buffer.
    void clear();
    // While suppressed, keystrokes are ignored entirely (neither buffered nor timed).
    void setSuppressed(bool suppressed);
    bool isSuppressed() const;
    // A hold of its own while a password field has the keys: keystrokes are ignored while either switch is on, so
    // the short suppression of an expansion ending cannot lift it.
    void setSecureInputActive(bool active);
    bool isSecureInputActive() const;
    // A third hold, as long as one of the program's own text fields has the keys: what is typed there is meant for
    // the field (a sequence being written into a rule must not fire while it is typed).
    void setOwnTextFieldActive(bool active);
    bool isOwnTextFieldActive() const;

    // One keystroke: its text (usually one character; U+0008 alone is a backspace) and its time on one clock the
    // caller keeps to. A hit empties the buffer and is reported once.
    std::optional<KeySequenceMatch> appendCharacter(std::string_view text, Duration at);

    // The buffer as held (canonically composed), for display and tests.
    std::string buffer() const;

private:
    // Texts are kept composed, with their length in characters, so the per-keystroke test is a byte comparison of
    // suffixes; each list is also filed by its texts' last code point, which a suffix must share.
    struct PreparedSnippet {
        SnippetItem item;
        std::string composedTrigger;
        std::size_t length = 0;
    };
    struct PreparedSequence {
        std::uint32_t position = 0;  // in the rule set
        std::string composedSequence;
        std::size_t length = 0;
    };
    struct Prepared {
        RuleSet rules;
        std::vector<PreparedSequence> sequences;  // list order
        std::vector<PreparedSnippet> snippets;    // longest trigger first, equal lengths in stored order
        std::unordered_map<char32_t, std::vector<std::uint32_t>> sequencesByLast;  // places in `sequences`
        std::unordered_map<char32_t, std::vector<std::uint32_t>> snippetsByLast;   // places in `snippets`
    };

    // The last characters typed, composed: one text and a ring of each character's length in bytes. Typing a
    // character that cannot join the one before copies it into room already there.
    class TypedText {
    public:
        TypedText() { text_.reserve(kMaxBufferLength * 4); }
        const std::string& text() const { return text_; }
        std::size_t count() const { return count_; }
        void clear();
        void removeLast();
        // Appends `typed`; false when it may compose with what is there, which append() must then do.
        bool appendQuickly(std::string_view typed);
        // Appends by composing the whole text again and finding its characters anew.
        void append(std::string_view typed);
        // The byte where the last `characters` characters begin; at most count().
        std::size_t suffixStart(std::size_t characters) const;

    private:
        void push(std::size_t length);
        std::string text_;
        std::array<std::uint32_t, kMaxBufferLength> lengths_{};
        std::size_t first_ = 0;
        std::size_t count_ = 0;
    };

    struct State {
        TypedText buffer;  // at most kMaxBufferLength characters
        Duration lastKeystrokeTime{0};
        std::shared_ptr<const Prepared> prepared = std::make_shared<const Prepared>();
        ContextSnapshot context;
        bool isSuppressed = false;
        bool isSecureInputActive = false;
        bool isOwnTextFieldActive = false;
        std::uint64_t bufferGeneration = 0;  // counts every change of the buffer
    };

    const ContextMatchFunction matches_;
    Guarded<State> state_;
};

}  // namespace cvn
