#include "CVNKit/Input/ContextMatcher.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CVNKit/Foundation/IcuUtf8.hpp"
#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

namespace {

using unicode::fromUtf8;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Bundle identifiers are nearly always ASCII; others compare by case folding.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
    }
    return unicode::caseInsensitiveEqual(a, b);
}

bool containsIgnoringCase(const std::vector<std::string>& list, std::string_view value) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& entry) { return equalIgnoringCase(entry, value); });
}

bool isSet(const std::optional<std::string>& value) {
    return value && !value->empty();
}

}  // namespace

struct TitlePattern::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

std::optional<TitlePattern> TitlePattern::compile(std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(fromUtf8(pattern), UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status) || !compiled) return std::nullopt;
    auto shared = std::make_shared<Compiled>();
    shared->pattern = std::move(compiled);
    return TitlePattern(std::move(shared));
}

bool TitlePattern::search(std::string_view title) const {
    const icu::UnicodeString input = fromUtf8(title);
    UErrorCode status = U_ZERO_ERROR;
    // A pattern is shared; each search has a matcher of its own.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return false;
    matcher->setTimeLimit(kTimeLimit, status);
    if (U_FAILURE(status)) return false;
    bool found = matcher->find(status);
    return U_SUCCESS(status) && found;  // U_REGEX_TIME_OUT: no match
}

struct TitleSearcher::Impl {
    icu::UnicodeString title;
    std::vector<std::unique_ptr<icu::RegexMatcher>> matchers;  // by slot, made at their first search
};

TitleSearcher::TitleSearcher() : impl_(std::make_unique<Impl>()) {}
TitleSearcher::~TitleSearcher() = default;

void TitleSearcher::reset(std::size_t slots) {
    impl_->matchers.clear();
    impl_->matchers.resize(slots);
}

void TitleSearcher::setTitle(std::string_view title) {
    impl_->title = fromUtf8(title);
}

bool TitleSearcher::search(const TitlePattern& pattern, std::size_t slot) {
    auto& matcher = impl_->matchers.at(slot);
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher) {
        matcher.reset(pattern.compiled_->pattern->matcher(status));
        if (U_FAILURE(status) || !matcher) {
            matcher.reset();
            return false;
        }
        matcher->setTimeLimit(TitlePattern::kTimeLimit, status);
        if (U_FAILURE(status)) {
            matcher.reset();
            return false;
        }
    }
    matcher->reset(impl_->title);  // the matcher reads the title in place; it is set again before every search
    bool found = matcher->find(status);
    return U_SUCCESS(status) && found;  // U_REGEX_TIME_OUT: no match
}

namespace ContextMatcher {

TitleTest TitleTest::prepare(const AppContext& context) {
    if (!isSet(context.windowTitleRegex)) return {};
    auto pattern = TitlePattern::compile(*context.windowTitleRegex);
    if (!pattern) return {Kind::invalid, std::nullopt};
    return {Kind::pattern, std::move(pattern)};
}

bool matches(const AppContext& context, const ContextSnapshot& snapshot, const TitleTest& title) {
    const bool specificApps = context.scope == AppContext::Scope::specificApps;
    if (snapshot.activeBundleID) {
        if (containsIgnoringCase(context.excludedBundleIdentifiers, *snapshot.activeBundleID)) return false;
        if (specificApps && !containsIgnoringCase(context.bundleIdentifiers, *snapshot.activeBundleID)) return false;
    } else if (specificApps) {
        return false;
    }

    if (isSet(context.displayUUID) && snapshot.displayUUID != context.displayUUID) return false;

    switch (title.kind) {
        case TitleTest::Kind::none:
            return true;
        case TitleTest::Kind::invalid:
            return false;
        case TitleTest::Kind::pattern:
            return snapshot.windowTitle && title.pattern->search(*snapshot.windowTitle);
    }
    return false;
}

bool matches(const AppContext& context, const ContextSnapshot& snapshot) {
    // The cheap tests decide first; the pattern is compiled only for a context that passes them.
    if (!matches(context, snapshot, TitleTest{})) return false;
    return matches(context, snapshot, TitleTest::prepare(context));
}

}  // namespace ContextMatcher

bool defaultContextMatch(const AppContext& context, const ContextSnapshot& snapshot) {
    return ContextMatcher::matches(context, snapshot);
}

}  // namespace cvn
