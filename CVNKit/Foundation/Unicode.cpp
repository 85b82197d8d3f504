#include "CVNKit/Foundation/Unicode.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

#include <cstdint>
#include <memory>

#include "CVNKit/Foundation/IcuUtf8.hpp"

namespace cvn::unicode {

namespace {

// One iterator per thread, made on first use: these helpers run per keystroke on the input tap thread. The
// iterator refers to `text` until the next call on the same thread.
icu::BreakIterator* characterIterator(const icu::UnicodeString& text) {
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    if (!iterator) return nullptr;
    iterator->setText(text);
    return iterator.get();
}

// NFD of the case-folded text: canonical equivalents and case variants compare equal.
icu::UnicodeString foldedForm(std::string_view text) {
    icu::UnicodeString value = fromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return value.foldCase();
    icu::UnicodeString once = nfd->normalize(value, status);
    if (U_FAILURE(status)) return value.foldCase();
    once.foldCase();
    status = U_ZERO_ERROR;
    icu::UnicodeString twice = nfd->normalize(once, status);
    return U_FAILURE(status) ? once : twice;
}

// Whether the text is valid UTF-8 and `accept` takes each of its code points.
template <class Accept>
bool eachCodePointValid(std::string_view text, Accept accept) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !accept(c)) return false;
    }
    return true;
}

}  // namespace

std::size_t graphemeCount(std::string_view text) {
    if (text.empty()) return 0;
    icu::UnicodeString value = fromUtf8(text);
    auto it = characterIterator(value);
    if (!it) return static_cast<std::size_t>(value.countChar32());
    std::size_t count = 0;
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) ++count;
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    if (count == 0) return {};
    icu::UnicodeString value = fromUtf8(text);
    auto it = characterIterator(value);
    if (!it) return toUtf8(value.tempSubString(0, value.moveIndex32(0, static_cast<int32_t>(count))));
    int32_t end = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int32_t next = it->next();
        if (next == icu::BreakIterator::DONE) return toUtf8(value);
        end = next;
    }
    return toUtf8(value.tempSubString(0, end));
}

std::vector<std::size_t> graphemeStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    if (text.empty()) return starts;
    icu::UnicodeString value = fromUtf8(text);
    auto it = characterIterator(value);
    // Walk UTF-16 boundaries and the UTF-8 bytes of the same code points side by side.
    std::size_t byte = 0;
    int32_t unit = 0;
    auto advanceTo = [&](int32_t target) {
        while (unit < target) {
            UChar32 c = value.char32At(unit);
            unit += U16_LENGTH(c);
            byte += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        }
    };
    if (!it) {
        while (unit < value.length()) {
            starts.push_back(byte);
            advanceTo(unit + 1);
        }
        return starts;
    }
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE && p < value.length(); p = it->next()) {
        advanceTo(p);
        starts.push_back(byte);
    }
    return starts;
}

std::string canonicallyComposed(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return toUtf8(fromUtf8(text));
    icu::UnicodeString composed = nfc->normalize(fromUtf8(text), status);
    return U_FAILURE(status) ? toUtf8(fromUtf8(text)) : toUtf8(composed);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return false;
    icu::UnicodeString na = nfd->normalize(fromUtf8(a), status);
    icu::UnicodeString nb = nfd->normalize(fromUtf8(b), status);
    return U_SUCCESS(status) && na == nb;
}

bool caseInsensitiveEqual(std::string_view a, std::string_view b) { return foldedForm(a) == foldedForm(b); }

std::string caseInsensitiveKey(std::string_view text) { return toUtf8(foldedForm(text)); }

bool caseInsensitiveContains(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return true;
    return foldedForm(haystack).indexOf(foldedForm(needle)) >= 0;
}

bool isValidUtf8(std::string_view text) {
    return eachCodePointValid(text, [](UChar32) { return true; });
}

bool isValidUtf8WithoutControls(std::string_view text) {
    return eachCodePointValid(text, [](UChar32 c) {
        const auto type = u_charType(c);
        return type != U_CONTROL_CHAR && type != U_LINE_SEPARATOR && type != U_PARAGRAPH_SEPARATOR;
    });
}

std::string trimmedWhiteSpace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

std::vector<std::string> whiteSpaceSeparatedWords(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::vector<std::string> words;
    std::int32_t wordStart = 0;
    std::int32_t i = 0;
    while (i < length) {
        std::int32_t next = i;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c >= 0 && u_isUWhiteSpace(c)) {
            if (i > wordStart) words.emplace_back(text.substr(wordStart, i - wordStart));
            wordStart = next;
        }
        i = next;
    }
    if (length > wordStart) words.emplace_back(text.substr(wordStart));
    return words;
}

std::string lowercased(std::string_view text) { return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot())); }
std::string uppercased(std::string_view text) { return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot())); }

std::string capitalized(std::string_view text) {
    const icu::UnicodeString value = fromUtf8(text);
    icu::UnicodeString result;
    int32_t i = 0;
    while (i < value.length()) {
        const UChar32 c = value.char32At(i);
        if (u_isUWhiteSpace(c)) {
            result.append(c);
            i = value.moveIndex32(i, 1);
            continue;
        }
        int32_t end = i;
        while (end < value.length() && !u_isUWhiteSpace(value.char32At(end))) end = value.moveIndex32(end, 1);
        icu::UnicodeString word = value.tempSubStringBetween(i, end);
        // The word as one title unit: exactly its first character is title-cased, the rest lower-cased.
        word.toTitle(nullptr, icu::Locale::getRoot(), U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT);
        result.append(word);
        i = end;
    }
    return toUtf8(result);
}

std::u16string utf16Units(std::string_view text) {
    auto value = fromUtf8(text);
    return {reinterpret_cast<const char16_t*>(value.getBuffer()), static_cast<std::size_t>(value.length())};
}

std::optional<char16_t> loneSurrogate(std::string_view text) {
    if (text.size() != 3) return std::nullopt;
    auto b0 = static_cast<unsigned char>(text[0]);
    auto b1 = static_cast<unsigned char>(text[1]);
    auto b2 = static_cast<unsigned char>(text[2]);
    if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return std::nullopt;
    return static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
}

std::optional<std::string> joinedSurrogates(char16_t high, char16_t low) {
    if (!U16_IS_LEAD(high) || !U16_IS_TRAIL(low)) return std::nullopt;
    const char16_t pair[] = {high, low};
    return toUtf8(icu::UnicodeString(pair, 2));
}

}  // namespace cvn::unicode
