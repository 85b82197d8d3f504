#pragma once
// Thirteen one-step text transforms for the selection bar and the clipboard page. Pure and safe from any thread;
// whatever cannot be transformed comes back unchanged.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cvn {

enum class TextTransformKind {
    plainText,
    jsonPrettyPrint,
    jsonMinify,
    uppercase,
    lowercase,
    titleCase,
    camelCase,
    snakeCase,
    trimAndDedupeLines,
    urlEncode,
    urlDecode,
    base64Encode,
    base64Decode,
};

namespace TextTransformKinds {

// In menu order.
inline constexpr std::array<TextTransformKind, 13> allCases = {
    TextTransformKind::plainText,          TextTransformKind::jsonPrettyPrint, TextTransformKind::jsonMinify,
    TextTransformKind::uppercase,          TextTransformKind::lowercase,       TextTransformKind::titleCase,
    TextTransformKind::camelCase,          TextTransformKind::snakeCase,       TextTransformKind::trimAndDedupeLines,
    TextTransformKind::urlEncode,          TextTransformKind::urlDecode,       TextTransformKind::base64Encode,
    TextTransformKind::base64Decode,
};

// The case name, which is also its id.
std::string_view rawValue(TextTransformKind kind);
// Exactly the thirteen case names, compared with case.
std::optional<TextTransformKind> fromRawValue(std::string_view raw);
// The English menu title ("JSON Pretty Print").
std::string_view displayName(TextTransformKind kind);

}  // namespace TextTransformKinds

namespace TextTransforms {

std::string apply(TextTransformKind kind, std::string_view text);

// The words of an identifier-like text: a lower-case letter followed by a capital starts a new word, and every
// character that is not a letter, mark or digit separates.
std::vector<std::string> splitIdentifierWords(std::string_view text);

}  // namespace TextTransforms

}  // namespace cvn
