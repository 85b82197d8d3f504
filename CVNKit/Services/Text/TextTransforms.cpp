#include "CVNKit/Services/Text/TextTransforms.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <unordered_set>

#include "CVNKit/Foundation/IcuUtf8.hpp"
#include "CVNKit/Foundation/JsonReformat.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"

namespace cvn {

namespace {

struct KindRow {
    TextTransformKind kind;
    std::string_view raw;
    std::string_view display;
};

constexpr KindRow kRows[] = {
    {TextTransformKind::plainText, "plainText", "Plain Text (Strip Spaces)"},
    {TextTransformKind::jsonPrettyPrint, "jsonPrettyPrint", "JSON Pretty Print"},
    {TextTransformKind::jsonMinify, "jsonMinify", "JSON Minify"},
    {TextTransformKind::uppercase, "uppercase", "UPPERCASE"},
    {TextTransformKind::lowercase, "lowercase", "lowercase"},
    {TextTransformKind::titleCase, "titleCase", "Title Case"},
    {TextTransformKind::camelCase, "camelCase", "camelCase"},
    {TextTransformKind::snakeCase, "snakeCase", "snake_case"},
    {TextTransformKind::trimAndDedupeLines, "trimAndDedupeLines", "Trim & Deduplicate Lines"},
    {TextTransformKind::urlEncode, "urlEncode", "URL Encode"},
    {TextTransformKind::urlDecode, "urlDecode", "URL Decode"},
    {TextTransformKind::base64Encode, "base64Encode", "Base64 Encode"},
    {TextTransformKind::base64Decode, "base64Decode", "Base64 Decode"},
};

using unicode::fromUtf8;
using unicode::toUtf8;

bool isNewline(UChar32 c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }
// Spaces of every kind and the tab, but no line break.
bool isBlank(UChar32 c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR; }

bool isAlphanumeric(UChar32 c) {
    const uint32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    return (U_MASK(u_charType(c)) & mask) != 0;
}

// The text without the characters the test accepts at either end.
template <class Test>
std::string trimmed(std::string_view text, Test test) {
    const icu::UnicodeString value = fromUtf8(text);
    int32_t begin = 0;
    int32_t end = value.length();
    while (begin < end && test(value.char32At(begin))) begin = value.moveIndex32(begin, 1);
    while (end > begin) {
        const int32_t previous = value.moveIndex32(end, -1);
        if (!test(value.char32At(previous))) break;
        end = previous;
    }
    return toUtf8(value.tempSubStringBetween(begin, end));
}

std::string trimAndDedupeLines(std::string_view text) {
    const icu::UnicodeString value = fromUtf8(text);
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    int32_t start = 0;
    const auto takeLine = [&](int32_t end) {
        const std::string line = trimmed(toUtf8(value.tempSubStringBetween(start, end)), isBlank);
        if (!line.empty() && seen.insert(line).second) kept.push_back(line);
    };
    for (int32_t i = 0; i < value.length(); i = value.moveIndex32(i, 1)) {
        if (isNewline(value.char32At(i))) {
            takeLine(i);
            start = value.moveIndex32(i, 1);
        }
    }
    takeLine(value.length());
    std::string out;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i) out += '\n';
        out += kept[i];
    }
    return out;
}

std::string camelCase(std::string_view text) {
    const std::vector<std::string> words = TextTransforms::splitIdentifierWords(text);
    if (words.empty()) return std::string(text);
    std::string out = unicode::lowercased(words.front());
    for (std::size_t i = 1; i < words.size(); ++i) out += unicode::capitalized(words[i]);
    return out;
}

std::string snakeCase(std::string_view text) {
    std::string out;
    for (const std::string& word : TextTransforms::splitIdentifierWords(text)) {
        if (!out.empty()) out += '_';
        out += unicode::lowercased(word);
    }
    return out;
}

// What a URL query may hold raw besides letters, digits and "-._~": "&", "=", "?" and "/" stay as they are.
constexpr std::string_view kQueryAllowed = "!$&'()*+,;=:@/?";

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        uint32_t chunk = 0;
        for (std::size_t k = 0; k < 3; ++k) chunk = (chunk << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kBase64[(chunk >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

// Standard alphabet, padded to a multiple of four, nothing else allowed (no line breaks, no spaces).
std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        uint32_t chunk = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int v;
            if (c == '=') {
                // Padding only at the very end, at most two, and only after the data it completes.
                if (i + 4 != text.size() || k < 2) return std::nullopt;
                ++padding;
                v = 0;
            } else {
                if (padding) return std::nullopt;
                const char* p = std::char_traits<char>::find(kBase64, 64, c);
                if (!p) return std::nullopt;
                v = static_cast<int>(p - kBase64);
            }
            chunk = (chunk << 6) | static_cast<uint32_t>(v);
        }
        for (int k = 0; k < 3 - padding; ++k) out += static_cast<char>((chunk >> (16 - 8 * k)) & 0xFF);
    }
    return out;
}

}  // namespace

namespace TextTransformKinds {

std::string_view rawValue(TextTransformKind kind) { return kRows[static_cast<int>(kind)].raw; }

std::optional<TextTransformKind> fromRawValue(std::string_view raw) {
    for (const KindRow& row : kRows)
        if (row.raw == raw) return row.kind;
    return std::nullopt;
}

std::string_view displayName(TextTransformKind kind) { return kRows[static_cast<int>(kind)].display; }

}  // namespace TextTransformKinds

namespace TextTransforms {

std::vector<std::string> splitIdentifierWords(std::string_view text) {
    const icu::UnicodeString value = fromUtf8(text);
    // Words are runs of letters, marks and digits; a lower-case letter then a capital breaks one in two.
    std::vector<std::string> words;
    icu::UnicodeString word;
    UChar32 previous = -1;
    const auto flush = [&] {
        if (!word.isEmpty()) words.push_back(toUtf8(word));
        word.remove();
    };
    for (int32_t i = 0; i < value.length(); i = value.moveIndex32(i, 1)) {
        const UChar32 c = value.char32At(i);
        const int8_t type = u_charType(c);
        const bool capital = type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER;
        if (capital && previous >= 0 && u_charType(previous) == U_LOWERCASE_LETTER) flush();
        if (isAlphanumeric(c)) word.append(c);
        else flush();
        previous = c;
    }
    flush();
    return words;
}

std::string apply(TextTransformKind kind, std::string_view text) {
    switch (kind) {
        case TextTransformKind::plainText: return unicode::trimmedWhiteSpace(text);
        case TextTransformKind::jsonPrettyPrint:
            return reformatJson(text, JsonLayout::pretty).value_or(std::string(text));
        case TextTransformKind::jsonMinify: return reformatJson(text, JsonLayout::compact).value_or(std::string(text));
        case TextTransformKind::uppercase: return unicode::uppercased(text);
        case TextTransformKind::lowercase: return unicode::lowercased(text);
        case TextTransformKind::titleCase: return unicode::capitalized(text);
        case TextTransformKind::camelCase: return camelCase(text);
        case TextTransformKind::snakeCase: return snakeCase(text);
        case TextTransformKind::trimAndDedupeLines: return trimAndDedupeLines(text);
        case TextTransformKind::urlEncode: return percentEncoded(text, kQueryAllowed);
        // An encoded NUL is refused too, so no decoded text ever carries one.
        case TextTransformKind::urlDecode: return percentDecoded(text).value_or(std::string(text));
        case TextTransformKind::base64Encode: return base64Encode(text);
        case TextTransformKind::base64Decode: {
            const auto decoded = base64Decode(unicode::trimmedWhiteSpace(text));
            if (!decoded || !unicode::isValidUtf8(*decoded)) return std::string(text);
            return *decoded;
        }
    }
    return std::string(text);
}

}  // namespace TextTransforms

}  // namespace cvn
