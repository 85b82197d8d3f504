#include "CVNKit/Input/KeySequenceDetector.hpp"

#include <algorithm>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

namespace {

constexpr std::string_view kBackspace = "\x08";

// The last code point of UTF-8 text (U+FFFD for a broken end); 0 for empty text.
char32_t lastCodePoint(std::string_view text) {
    if (text.empty()) return 0;
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = text.size() - start;
    if (lead < 0x80) return length == 1 ? lead : 0xFFFD;
    std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (expected != length) return 0xFFFD;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = start + 1; i < text.size(); ++i) value = value << 6 | (text[i] & 0x3F);
    return value;
}

bool isPrintableAscii(char c) {
    return c >= 0x20 && c < 0x7F;
}

}  // namespace

void KeySequenceDetector::TypedText::clear() {
    text_.clear();
    first_ = 0;
    count_ = 0;
}

void KeySequenceDetector::TypedText::removeLast() {
    if (count_ == 0) return;
    --count_;
    text_.resize(text_.size() - lengths_[(first_ + count_) % kMaxBufferLength]);
}

void KeySequenceDetector::TypedText::push(std::size_t length) {
    if (count_ == kMaxBufferLength) {
        text_.erase(0, lengths_[first_]);
        first_ = (first_ + 1) % kMaxBufferLength;
        --count_;
    }
    lengths_[(first_ + count_) % kMaxBufferLength] = static_cast<std::uint32_t>(length);
    ++count_;
}

bool KeySequenceDetector::TypedText::appendQuickly(std::string_view typed) {
    // A printable ASCII character after an ASCII one other than a carriage return neither composes with it nor
    // joins its character: it is a character of its own, as composing and segmenting again would find.
    if (typed.empty() || !std::all_of(typed.begin(), typed.end(), isPrintableAscii)) return false;
    if (!text_.empty() && (static_cast<unsigned char>(text_.back()) >= 0x80 || text_.back() == '\r')) return false;
    for (char c : typed) {
        push(1);
        text_.push_back(c);
    }
    return true;
}

void KeySequenceDetector::TypedText::append(std::string_view typed) {
    std::string grown = text_;
    grown.append(typed);
    std::string composed = unicode::canonicallyComposed(grown);
    const std::vector<std::size_t> starts = unicode::graphemeStarts(composed);
    const std::size_t kept = std::min(starts.size(), kMaxBufferLength);
    const std::size_t from = kept == 0 ? composed.size() : starts[starts.size() - kept];
    text_.assign(composed, from);
    first_ = 0;
    count_ = 0;
    for (std::size_t i = starts.size() - kept; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : composed.size();
        lengths_[count_++] = static_cast<std::uint32_t>(end - starts[i]);
    }
}

std::size_t KeySequenceDetector::TypedText::suffixStart(std::size_t characters) const {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < characters; ++i) bytes += lengths_[(first_ + count_ - 1 - i) % kMaxBufferLength];
    return text_.size() - bytes;
}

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
    updateRuleSet(RuleSet(rules), snippets, std::move(context));
}

void KeySequenceDetector::updateRuleSet(const RuleSet& rules, const std::vector<SnippetItem>& snippets,
                                        ContextSnapshot context) {
    // Prepared outside the lock: a keystroke in progress does not wait for the normalisation. Texts longer than
    // the buffer, and empty ones, can never match and are left out of the filing.
    auto prepared = std::make_shared<Prepared>();
    prepared->rules = rules;
    for (std::uint32_t position : rules.rulesOf<TriggerKind::KeySequence>()) {
        const auto& sequence = rules[position].trigger.as<TriggerKind::KeySequence>()->sequence;
        std::string composed = unicode::canonicallyComposed(sequence);
        std::size_t length = unicode::graphemeCount(composed);
        if (length > 0 && length <= kMaxBufferLength)
            prepared->sequencesByLast[lastCodePoint(composed)].push_back(
                static_cast<std::uint32_t>(prepared->sequences.size()));
        prepared->sequences.push_back({position, std::move(composed), length});
    }
    for (const auto& snippet : snippets) {
        if (!snippet.isEnabled) continue;
        std::string composed = unicode::canonicallyComposed(snippet.trigger);
        std::size_t length = unicode::graphemeCount(composed);
        prepared->snippets.push_back({snippet, std::move(composed), length});
    }
    std::stable_sort(prepared->snippets.begin(), prepared->snippets.end(),
                     [](const PreparedSnippet& a, const PreparedSnippet& b) { return a.length > b.length; });
    for (std::size_t i = 0; i < prepared->snippets.size(); ++i) {
        const auto& snippet = prepared->snippets[i];
        if (snippet.length > 0 && snippet.length <= kMaxBufferLength)
            prepared->snippetsByLast[lastCodePoint(snippet.composedTrigger)].push_back(static_cast<std::uint32_t>(i));
    }

    state_.withLock([&](State& s) {
        s.prepared = std::move(prepared);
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

void KeySequenceDetector::setSecureInputActive(bool active) {
    state_.withLock([&](State& s) { s.isSecureInputActive = active; });
}

bool KeySequenceDetector::isSecureInputActive() const {
    return state_.withLock([](const State& s) { return s.isSecureInputActive; });
}

void KeySequenceDetector::setOwnTextFieldActive(bool active) {
    state_.withLock([&](State& s) { s.isOwnTextFieldActive = active; });
}

bool KeySequenceDetector::isOwnTextFieldActive() const {
    return state_.withLock([](const State& s) { return s.isOwnTextFieldActive; });
}

std::string KeySequenceDetector::buffer() const {
    return state_.withLock([](const State& s) { return s.buffer.text(); });
}

std::optional<KeySequenceMatch> KeySequenceDetector::appendCharacter(std::string_view text, Duration at) {
    // Rules whose sequence ends the buffer, in list order; their contexts are tested after the lock is let go.
    struct Candidates {
        std::shared_ptr<const Prepared> prepared;
        std::vector<std::uint32_t> sequences;
        ContextSnapshot context;
        std::uint64_t generation = 0;
    };
    std::optional<KeySequenceMatch> snippetHit;
    Candidates candidates;

    state_.withLock([&](State& s) {
        if (s.isSuppressed || s.isSecureInputActive || s.isOwnTextFieldActive) return;
        if (at - s.lastKeystrokeTime > kInactivityTimeout) s.buffer.clear();
        s.lastKeystrokeTime = at;
        ++s.bufferGeneration;

        if (text == kBackspace) {
            s.buffer.removeLast();
            return;  // no matching after a backspace
        }
        if (!s.buffer.appendQuickly(text)) s.buffer.append(text);

        const std::string& buffer = s.buffer.text();
        auto endsWith = [&](const std::string& needle, std::size_t length) {
            if (length > s.buffer.count() || needle.size() > buffer.size()) return false;
            const std::size_t from = s.buffer.suffixStart(length);
            return buffer.size() - from == needle.size() && buffer.compare(from, std::string::npos, needle) == 0;
        };
        const Prepared& prepared = *s.prepared;
        const char32_t last = lastCodePoint(buffer);

        if (auto filed = prepared.snippetsByLast.find(last); filed != prepared.snippetsByLast.end()) {
            for (std::uint32_t index : filed->second) {
                const auto& snippet = prepared.snippets[index];
                if (endsWith(snippet.composedTrigger, snippet.length)) {
                    s.buffer.clear();
                    ++s.bufferGeneration;
                    snippetHit = KeySequenceMatch::snippet(snippet.item);
                    return;
                }
            }
        }

        auto filed = prepared.sequencesByLast.find(last);
        if (filed == prepared.sequencesByLast.end()) return;
        for (std::uint32_t index : filed->second) {
            const auto& sequence = prepared.sequences[index];
            if (endsWith(sequence.composedSequence, sequence.length)) candidates.sequences.push_back(index);
        }
        if (candidates.sequences.empty()) return;
        candidates.prepared = s.prepared;
        candidates.context = s.context;
        candidates.generation = s.bufferGeneration;
    });

    if (snippetHit) return snippetHit;
    if (candidates.sequences.empty()) return std::nullopt;

    const TriggerRule* chosen = nullptr;
    for (std::uint32_t index : candidates.sequences) {
        const TriggerRule& rule = candidates.prepared->rules[candidates.prepared->sequences[index].position];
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
