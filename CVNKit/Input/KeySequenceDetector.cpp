#include "CVNKit/Input/KeySequenceDetector.hpp"

#include <algorithm>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

namespace {

constexpr std::string_view kBackspace = "\x08";

// Whether the composed text, whose characters begin at `starts`, ends with the composed needle of `length`
// characters. Both sides are composed, so canonically equivalent spellings have the same bytes.
bool endsWith(const std::string& text, const std::vector<std::size_t>& starts, const std::string& needle,
              std::size_t length) {
    if (length == 0 || length > starts.size()) return false;
    std::size_t from = starts[starts.size() - length];
    return text.size() - from == needle.size() && text.compare(from, std::string::npos, needle) == 0;
}

}  // namespace

std::size_t KeySequenceMatch::triggerLength() const {
    if (const auto* s = as<Snippet>()) return unicode::graphemeCount(s->snippet.trigger);
    const auto& rule = std::get<Rule>(value_).rule;
    if (const auto* sequence = rule.trigger.as<TriggerKind::KeySequence>())
        return unicode::graphemeCount(sequence->sequence);
    return 0;
}

KeySequenceDetector::KeySequenceDetector(ContextMatchFunction matches) : matches_(std::move(matches)) {}

void KeySequenceDetector::update(const std::vector<TriggerRule>& rules, const std::vector<SnippetItem>& snippets,
                                 ContextSnapshot context) {
    // Prepared outside the lock: a keystroke in progress does not wait for the normalisation.
    auto preparedRules = std::make_shared<RuleList>();
    for (const auto& rule : rules) {
        const auto* sequence = rule.trigger.as<TriggerKind::KeySequence>();
        if (!rule.isEnabled || !sequence) continue;
        std::string composed = unicode::canonicallyComposed(sequence->sequence);
        std::size_t length = unicode::graphemeCount(composed);
        preparedRules->push_back({rule, std::move(composed), length});
    }
    std::vector<PreparedSnippet> preparedSnippets;
    for (const auto& snippet : snippets) {
        if (!snippet.isEnabled) continue;
        std::string composed = unicode::canonicallyComposed(snippet.trigger);
        std::size_t length = unicode::graphemeCount(composed);
        preparedSnippets.push_back({snippet, std::move(composed), length});
    }
    std::stable_sort(preparedSnippets.begin(), preparedSnippets.end(),
                     [](const PreparedSnippet& a, const PreparedSnippet& b) { return a.length > b.length; });

    state_.withLock([&](State& s) {
        s.rules = std::move(preparedRules);
        s.snippets = std::move(preparedSnippets);
        s.context = std::move(context);
    });
}

void KeySequenceDetector::clear() {
    state_.withLock([](State& s) {
        s.buffer.clear();
        ++s.bufferGeneration;
    });
}

void KeySequenceDetector::setSuppressed(bool suppressed) {
    state_.withLock([&](State& s) { s.isSuppressed = suppressed; });
}

bool KeySequenceDetector::isSuppressed() const {
    return state_.withLock([](const State& s) { return s.isSuppressed; });
}

std::string KeySequenceDetector::buffer() const {
    return state_.withLock([](const State& s) { return s.buffer; });
}

std::optional<KeySequenceMatch> KeySequenceDetector::appendCharacter(std::string_view text, Duration at) {
    // Rules whose sequence ends the buffer, in list order; their contexts are tested after the lock is let go.
    struct Candidates {
        std::shared_ptr<const RuleList> rules;
        std::vector<std::size_t> indices;
        ContextSnapshot context;
        std::uint64_t generation = 0;
    };
    std::optional<KeySequenceMatch> snippetHit;
    Candidates candidates;

    state_.withLock([&](State& s) {
        if (s.isSuppressed) return;
        if (at - s.lastKeystrokeTime > kInactivityTimeout) s.buffer.clear();
        s.lastKeystrokeTime = at;
        ++s.bufferGeneration;

        if (text == kBackspace) {
            auto starts = unicode::graphemeStarts(s.buffer);
            if (!starts.empty()) s.buffer.erase(starts.back());
            return;  // no matching after a backspace
        }

        std::string grown = s.buffer;
        grown.append(text);
        s.buffer = unicode::canonicallyComposed(grown);
        auto starts = unicode::graphemeStarts(s.buffer);
        if (starts.size() > kMaxBufferLength) {
            std::size_t cut = starts[starts.size() - kMaxBufferLength];
            s.buffer.erase(0, cut);
            starts.erase(starts.begin(), starts.end() - static_cast<std::ptrdiff_t>(kMaxBufferLength));
            for (auto& start : starts) start -= cut;
        }

        for (const auto& snippet : s.snippets) {
            if (endsWith(s.buffer, starts, snippet.composedTrigger, snippet.length)) {
                s.buffer.clear();
                ++s.bufferGeneration;
                snippetHit = KeySequenceMatch::snippet(snippet.item);
                return;
            }
        }

        const RuleList& rules = *s.rules;
        for (std::size_t i = 0; i < rules.size(); ++i)
            if (endsWith(s.buffer, starts, rules[i].composedSequence, rules[i].length)) candidates.indices.push_back(i);
        if (candidates.indices.empty()) return;
        candidates.rules = s.rules;
        candidates.context = s.context;
        candidates.generation = s.bufferGeneration;
    });

    if (snippetHit) return snippetHit;
    if (candidates.indices.empty()) return std::nullopt;

    const TriggerRule* chosen = nullptr;
    for (std::size_t index : candidates.indices) {
        const TriggerRule& rule = (*candidates.rules)[index].rule;
        if (matches_(rule.context, candidates.context)) {
            chosen = &rule;
            break;
        }
    }
    if (!chosen) return std::nullopt;

    // A keystroke or clear from another thread while the contexts were tested owns the buffer now; the stale
    // hit is dropped rather than erase text typed after it.
    bool stillCurrent = state_.withLock([&](State& s) {
        if (s.bufferGeneration != candidates.generation) return false;
        s.buffer.clear();
        ++s.bufferGeneration;
        return true;
    });
    if (!stillCurrent) return std::nullopt;
    return KeySequenceMatch::rule(*chosen);
}

}  // namespace cvn
