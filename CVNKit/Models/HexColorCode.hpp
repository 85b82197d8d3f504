#pragma once
// Which texts are colour codes: the rule the clipboard history and the pasteboard's colour type share. Pure; callable
// from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace cvn {

// "#" and six or eight upper-case hex digits when the text, trimmed of white space, is exactly "#" and six or
// eight hex digits; nothing for any other notation.
std::optional<std::string> extractHexColor(std::string_view text);

}  // namespace cvn
