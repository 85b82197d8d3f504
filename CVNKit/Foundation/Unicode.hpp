#pragma once
// Text helpers on UTF-8 strings, through ICU. Invalid UTF-8 is read as U+FFFD.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cvn::unicode {

// User-perceived characters (extended grapheme clusters): "👍🏽" counts as one.
std::size_t graphemeCount(std::string_view text);
// The first `count` grapheme clusters of the text.
std::string graphemePrefix(std::string_view text, std::size_t count);
// Byte offsets where each grapheme cluster begins, in order (empty for empty text). The offsets are into the text
// as read, which is the text itself when it is valid UTF-8.
std::vector<std::size_t> graphemeStarts(std::string_view text);
// The canonically composed form (NFC): canonically equal texts have the same bytes in it.
std::string canonicallyComposed(std::string_view text);

// Equal after canonical normalisation ("é" precomposed equals "e" + combining acute).
bool canonicallyEqual(std::string_view a, std::string_view b);
// Equal after case folding and canonical normalisation.
bool caseInsensitiveEqual(std::string_view a, std::string_view b);
// The form caseInsensitiveEqual compares, as UTF-8: two texts are equal ignoring case exactly when these are
// equal, so it can key a lookup.
std::string caseInsensitiveKey(std::string_view text);
// Whether `needle` occurs in `haystack`, ignoring case (case folding, canonical normalisation).
bool caseInsensitiveContains(std::string_view haystack, std::string_view needle);

// Unicode white space (line breaks included) removed from both ends. Invalid bytes count as text.
std::string trimmedWhiteSpace(std::string_view text);
// The runs of text between Unicode white space, in order, without empty ones.
std::vector<std::string> whiteSpaceSeparatedWords(std::string_view text);

// The UTF-16 code units of the text, in order: a character beyond the Basic Multilingual Plane gives two.
std::u16string utf16Units(std::string_view text);
// A text that is one UTF-16 surrogate alone in its three-byte form (how a key event carries half of a character
// beyond the Basic Multilingual Plane): that surrogate; nothing for any other text.
std::optional<char16_t> loneSurrogate(std::string_view text);
// The UTF-8 text of two surrogates that make one character; nothing when they do not.
std::optional<std::string> joinedSurrogates(char16_t high, char16_t low);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Valid UTF-8 that holds no control character (C0, DEL, C1) and no line or paragraph separator.
bool isValidUtf8WithoutControls(std::string_view text);

// Full case mappings, the same in every locale ("ß" upper-cases to "SS").
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// Every word (a run between spaces, tabs and line breaks) with its first character in title case and the rest in
// lower case; a word that starts with a digit or a sign keeps it as it is.
std::string capitalized(std::string_view text);

}  // namespace cvn::unicode
