#include "CVNKit/Actions/FuzzyMatcher.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <type_traits>

#include "CVNKit/Foundation/IcuUtf8.hpp"
#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn::FuzzyMatcher {

namespace {

template <class Char>
std::uint32_t unit(Char c) {
    return static_cast<std::make_unsigned_t<Char>>(c);
}

// A text whose every character is one code unit.
template <class Char>
struct Units {
    const Char* text;
    std::size_t count;

    std::size_t size() const { return count; }
    bool isWordSeparator(std::size_t k) const { return text[k] == Char(' ') || text[k] == Char('.'); }
};

// A text with characters of several code units: character k is text[bounds[k], bounds[k + 1]).
template <class Char>
struct Clusters {
    const Char* text;
    const std::int32_t* bounds;
    std::size_t count;

    std::size_t size() const { return count; }
    bool isWordSeparator(std::size_t k) const {
        return bounds[k + 1] - bounds[k] == 1 && (text[bounds[k]] == Char(' ') || text[bounds[k]] == Char('.'));
    }
};

template <class A, class B>
bool sameAt(const Units<A>& a, std::size_t i, const Units<B>& b, std::size_t j) {
    return unit(a.text[i]) == unit(b.text[j]);
}

template <class A, class B>
bool sameAt(const Clusters<A>& a, std::size_t i, const Clusters<B>& b, std::size_t j) {
    const std::int32_t length = a.bounds[i + 1] - a.bounds[i];
    if (length != b.bounds[j + 1] - b.bounds[j]) return false;
    const A* x = a.text + a.bounds[i];
    const B* y = b.text + b.bounds[j];
    for (std::int32_t k = 0; k < length; ++k)
        if (unit(x[k]) != unit(y[k])) return false;
    return true;
}

template <class A, class B>
bool sameAt(const Units<A>& a, std::size_t i, const Clusters<B>& b, std::size_t j) {
    return b.bounds[j + 1] - b.bounds[j] == 1 && unit(a.text[i]) == unit(b.text[b.bounds[j]]);
}

template <class A, class B>
bool sameAt(const Clusters<A>& a, std::size_t i, const Units<B>& b, std::size_t j) {
    return sameAt(b, j, a, i);
}

template <class T, class Q>
bool matchesAt(const T& t, std::size_t start, const Q& q) {
    for (std::size_t k = 0; k < q.size(); ++k)
        if (!sameAt(t, start + k, q, k)) return false;
    return true;
}

// The query's characters in order, greedily: each character of the target is tried against the next unmatched
// character of the query only. Nothing when the target ends first.
template <class Q, class T>
std::optional<int> subsequenceScore(const Q& q, const T& t) {
    const std::size_t n = q.size();
    const std::size_t m = t.size();
    std::size_t i = 0;
    int run = 0;
    int score = 0;
    for (std::size_t j = 0; i < n && j < m; ++j) {
        if (sameAt(t, j, q, i)) {
            ++run;
            score += 10 + 6 * run;
            if (j == 0 || t.isWordSeparator(j - 1)) score += 15;
            ++i;
        } else {
            run = 0;
        }
    }
    if (i < n) return std::nullopt;
    return score < 2 ? 1 : score;
}

// Where the query first occurs whole in the target, in characters; nothing when it does not.
template <class Q, class T>
std::optional<std::size_t> firstOccurrence(const Q& q, const T& t) {
    if constexpr (std::is_same_v<Q, Units<char>> && std::is_same_v<T, Units<char>>) {
        // Plain bytes both: the library's search.
        const std::size_t at = std::string_view(t.text, t.count).find(std::string_view(q.text, q.count));
        if (at == std::string_view::npos) return std::nullopt;
        return at;
    } else {
        for (std::size_t start = 0; start + q.size() <= t.size(); ++start)
            if (matchesAt(t, start, q)) return start;
        return std::nullopt;
    }
}

template <class Q, class T>
std::optional<int> scoreCharacters(const Q& q, const T& t) {
    // A target that holds the query whole holds its characters in order: most targets fail here, in one pass.
    const std::optional<int> subsequence = subsequenceScore(q, t);
    if (!subsequence) return std::nullopt;
    const std::size_t m = t.size();
    // A long target that holds the query whole still ranks as a match: its length counts up to a cap.
    const int length = static_cast<int>(std::min<std::size_t>(m, kCountedLength));
    const std::optional<std::size_t> at = firstOccurrence(q, t);
    if (!at) return subsequence;
    if (*at == 0) return q.size() == m ? 1000 : 800 - length;
    return 550 - length;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

icu::BreakIterator* characterIterator() {
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    return iterator.get();
}

// Whether every code point is a character of its own: no combining marks, joiners, emoji modifiers, flags or
// conjoining jamo, which covers most titles and spares the break iterator. CR LF is the one pair left to join.
bool codePointsAreCharacters(const icu::UnicodeString& text) {
    const char16_t* units = text.getBuffer();
    for (int32_t p = 0; p < text.length();) {
        UChar32 c = 0;
        U16_NEXT(units, p, text.length(), c);
        if (c < 0x80) continue;
        const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
        if (kind != U_GCB_OTHER && kind != U_GCB_CONTROL && kind != U_GCB_CR && kind != U_GCB_LF) return false;
    }
    return true;
}

// Character starts for code points that are characters of their own, CR LF joined; empty when every character
// is one code unit.
template <class Char>
std::vector<std::int32_t> simpleBounds(const Char* text, std::int32_t length) {
    bool oneUnitEach = true;
    for (std::int32_t p = 0; p < length && oneUnitEach; ++p) {
        if (p > 0 && text[p] == Char('\n') && text[p - 1] == Char('\r')) oneUnitEach = false;
        if constexpr (std::is_same_v<Char, char16_t>)
            if (U16_IS_SURROGATE(text[p])) oneUnitEach = false;
    }
    if (oneUnitEach) return {};
    std::vector<std::int32_t> bounds;
    for (std::int32_t p = 0; p < length;) {
        if (p == 0 || text[p] != Char('\n') || text[p - 1] != Char('\r')) bounds.push_back(p);
        if constexpr (std::is_same_v<Char, char16_t>) {
            U16_FWD_1(text, p, length);
        } else {
            ++p;
        }
    }
    bounds.push_back(length);
    return bounds;
}

template <class F>
std::optional<int> withView(const std::string& bytes, const std::u16string& units,
                            const std::vector<std::int32_t>& bounds, bool wide, F&& f) {
    if (wide) {
        if (bounds.empty()) return f(Units<char16_t>{units.data(), units.size()});
        return f(Clusters<char16_t>{units.data(), bounds.data(), bounds.size() - 1});
    }
    if (bounds.empty()) return f(Units<char>{bytes.data(), bytes.size()});
    return f(Clusters<char>{bytes.data(), bounds.data(), bounds.size() - 1});
}

}  // namespace

Prepared::Prepared(std::string_view target) {
    // ASCII needs no tables: lower-casing is per byte and every byte is a character except CR LF, which is one.
    if (isAscii(target)) {
        bytes_.assign(target);
        for (char& c : bytes_)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        bounds_ = simpleBounds(bytes_.data(), static_cast<std::int32_t>(bytes_.size()));
        return;
    }
    // Lower-cased, then canonically composed, so canonically equivalent characters have the same code units.
    wide_ = true;
    icu::UnicodeString value = unicode::fromUtf8(target);
    value.toLower(icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status) && nfc->spanQuickCheckYes(value, status) < value.length() && U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(value, status);
        if (U_SUCCESS(status)) value = std::move(composed);
    }
    units_.assign(value.getBuffer(), static_cast<std::size_t>(value.length()));
    if (codePointsAreCharacters(value)) {
        bounds_ = simpleBounds(units_.data(), static_cast<std::int32_t>(units_.size()));
        return;
    }
    auto* it = characterIterator();
    if (!it) {
        bounds_ = simpleBounds(units_.data(), static_cast<std::int32_t>(units_.size()));
        return;
    }
    it->setText(value);
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) bounds_.push_back(p);
}

Prepared Prepared::query(std::string_view query) {
    const std::string trimmed = unicode::trimmedWhiteSpace(query);
    Prepared prepared(trimmed);
    prepared.blankQuery_ = trimmed.empty();
    return prepared;
}

std::size_t Prepared::size() const {
    if (!bounds_.empty()) return bounds_.size() - 1;
    return wide_ ? units_.size() : bytes_.size();
}

std::optional<int> score(const Prepared& query, const Prepared& target) {
    if (query.blankQuery_) return 1;
    return withView(query.bytes_, query.units_, query.bounds_, query.wide_, [&](const auto& q) {
        return withView(target.bytes_, target.units_, target.bounds_, target.wide_,
                        [&](const auto& t) { return scoreCharacters(q, t); });
    });
}

std::optional<int> score(std::string_view query, std::string_view target) {
    return score(Prepared::query(query), Prepared(target));
}

}  // namespace cvn::FuzzyMatcher
