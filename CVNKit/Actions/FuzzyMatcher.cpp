#include "CVNKit/Actions/FuzzyMatcher.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/IcuUtf8.hpp"
#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn::FuzzyMatcher {

namespace {

// A lower-cased text cut into its characters: character k is text[bounds[k], bounds[k + 1]).
template <class Char>
struct Characters {
    std::basic_string<Char> text;
    std::vector<std::int32_t> bounds;

    std::size_t size() const { return bounds.empty() ? 0 : bounds.size() - 1; }
    std::basic_string_view<Char> at(std::size_t k) const {
        return std::basic_string_view<Char>(text).substr(static_cast<std::size_t>(bounds[k]),
                                                         static_cast<std::size_t>(bounds[k + 1] - bounds[k]));
    }
    bool isWordSeparator(std::size_t k) const {
        const auto c = at(k);
        return c.size() == 1 && (c[0] == Char(' ') || c[0] == Char('.'));
    }
};

// Most characters are one code unit: compare by hand rather than through memcmp.
template <class Char>
bool sameAt(const Characters<Char>& a, std::size_t i, const Characters<Char>& b, std::size_t j) {
    const std::int32_t length = a.bounds[i + 1] - a.bounds[i];
    if (length != b.bounds[j + 1] - b.bounds[j]) return false;
    const Char* x = a.text.data() + a.bounds[i];
    const Char* y = b.text.data() + b.bounds[j];
    for (std::int32_t k = 0; k < length; ++k)
        if (x[k] != y[k]) return false;
    return true;
}

template <class Char>
bool matchesAt(const Characters<Char>& t, std::size_t start, const Characters<Char>& q) {
    for (std::size_t k = 0; k < q.size(); ++k)
        if (!sameAt(t, start + k, q, k)) return false;
    return true;
}

template <class Char>
std::optional<int> scoreCharacters(const Characters<Char>& q, const Characters<Char>& t) {
    const std::size_t n = q.size();
    const std::size_t m = t.size();
    const int length = static_cast<int>(m);
    if (n == m && matchesAt(t, 0, q)) return 1000;
    if (m >= n && matchesAt(t, 0, q)) return 800 - length;
    for (std::size_t start = 1; start + n <= m; ++start)
        if (matchesAt(t, start, q)) return 550 - length;

    // Greedy: each character of the target is tried against the next unmatched character of the query only.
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

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII needs no tables: lower-casing is per byte and every byte is a character except CR LF, which is one.
void prepareAscii(std::string_view text, Characters<char>& out) {
    out.text.assign(text);
    out.bounds.clear();
    for (std::size_t k = 0; k < out.text.size(); ++k) {
        char& c = out.text[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (k > 0 && c == '\n' && out.text[k - 1] == '\r') continue;
        out.bounds.push_back(static_cast<std::int32_t>(k));
    }
    out.bounds.push_back(static_cast<std::int32_t>(out.text.size()));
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

// Lower-cased, then canonically composed, so canonically equivalent characters have the same code units.
void prepareUnicode(std::string_view text, Characters<char16_t>& out) {
    icu::UnicodeString value = unicode::fromUtf8(text);
    value.toLower(icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status) && nfc->spanQuickCheckYes(value, status) < value.length() && U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(value, status);
        if (U_SUCCESS(status)) value = std::move(composed);
    }
    out.text.assign(value.getBuffer(), static_cast<std::size_t>(value.length()));
    out.bounds.clear();
    auto* it = codePointsAreCharacters(value) ? nullptr : characterIterator();
    if (it) {
        it->setText(value);
        for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) out.bounds.push_back(p);
        return;
    }
    const char16_t* units = value.getBuffer();
    for (int32_t p = 0; p < value.length();) {
        if (p == 0 || units[p] != u'\n' || units[p - 1] != u'\r') out.bounds.push_back(p);
        U16_FWD_1(units, p, value.length());
    }
    out.bounds.push_back(value.length());
}

}  // namespace

std::optional<int> score(std::string_view query, std::string_view target) {
    const std::string trimmed = unicode::trimmedWhiteSpace(query);
    if (trimmed.empty()) return 1;
    // Reused per thread: the palette scores every entry on every keystroke.
    if (isAscii(trimmed) && isAscii(target)) {
        thread_local Characters<char> q;
        thread_local Characters<char> t;
        prepareAscii(trimmed, q);
        prepareAscii(target, t);
        return scoreCharacters(q, t);
    }
    thread_local Characters<char16_t> q;
    thread_local Characters<char16_t> t;
    prepareUnicode(trimmed, q);
    prepareUnicode(target, t);
    return scoreCharacters(q, t);
}

}  // namespace cvn::FuzzyMatcher
