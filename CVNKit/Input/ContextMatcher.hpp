#pragma once
// Whether a rule's context applies where the user is now: the frontmost application, the display, the window title.
// Preference between matching rules is each trigger path's own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "CVNKit/Models/AppContext.hpp"

namespace cvn {

// A window-title pattern compiled once: ICU syntax, case ignored, found anywhere in the title. A search that runs
// past the time limit counts as no match, so a pattern that backtracks without end cannot stall the input path.
class TitlePattern {
    friend class TitleSearcher;

public:
    // In the regular-expression engine's time units (each on the order of a millisecond).
    static constexpr std::int32_t kTimeLimit = 20;

    // Absent when the pattern does not compile.
    static std::optional<TitlePattern> compile(std::string_view pattern);

    bool search(std::string_view title) const;

private:
    struct Compiled;
    explicit TitlePattern(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
    std::shared_ptr<const Compiled> compiled_;  // immutable; copies and threads share it
};

// One front window's title searched by many patterns: the title is converted once per change, and each pattern
// keeps one matcher for all its searches. Belongs to one thread.
class TitleSearcher {
public:
    TitleSearcher();
    ~TitleSearcher();
    TitleSearcher(const TitleSearcher&) = delete;
    TitleSearcher& operator=(const TitleSearcher&) = delete;

    // Forgets every matcher and makes room for `slots` patterns.
    void reset(std::size_t slots);
    void setTitle(std::string_view title);
    // Whether `pattern`, which always has the same `slot`, is found in the title, with the time limit.
    bool search(const TitlePattern& pattern, std::size_t slot);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

namespace ContextMatcher {

// A context's title test, prepared once for a rule list.
struct TitleTest {
    enum class Kind {
        none,     // no pattern, or an empty one: the title plays no part
        pattern,  // the compiled pattern must be found in the title
        invalid,  // the pattern does not compile: the context never matches
    };
    Kind kind = Kind::none;
    std::optional<TitlePattern> pattern;

    static TitleTest prepare(const AppContext& context);
};

// With the title pattern compiled for this one call: for single checks. Rule lists go through RuleSet, which
// compiles each pattern once.
bool matches(const AppContext& context, const ContextSnapshot& snapshot);

// With the context's title test already prepared.
bool matches(const AppContext& context, const ContextSnapshot& snapshot, const TitleTest& title);

}  // namespace ContextMatcher

// How the typed-sequence detector and the automation monitor ask whether a rule's context applies where the user
// is now. Both take the test as a function so tests can hand in their own. Pure and quick: the detector calls it on
// the event tap's thread for every candidate rule.
using ContextMatchFunction = std::function<bool(const AppContext& context, const ContextSnapshot& snapshot)>;

// The input layer's one context matcher (ContextMatcher::matches).
bool defaultContextMatch(const AppContext& context, const ContextSnapshot& snapshot);

}  // namespace cvn
