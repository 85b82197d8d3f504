#pragma once
// The deck page the server sends to an admitted phone (style and script inline), the locked page, and the escaping
// of rule names for the places they stand in. Pure; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn::CompanionDeckPage {

// The whole page: twelve built-in tiles, then one tile per rule name (the caller passes at most eight).
std::string build(std::string_view token, AppLanguage language, const std::vector<std::string>& ruleNames);

// The answer to a request without the right code; always in Turkish.
std::string_view lockedPage();

// Text for HTML text and attribute values: "&", "<", ">" and the double quote as character references.
std::string escapedForHtml(std::string_view text);
// The inside of a single-quoted JavaScript string literal: backslash and quote escaped, line breaks, U+2028,
// U+2029, other control characters and "<" written as escapes, so the literal can neither end early nor close
// the script element it stands in.
std::string escapedForJavaScript(std::string_view text);

}  // namespace cvn::CompanionDeckPage
