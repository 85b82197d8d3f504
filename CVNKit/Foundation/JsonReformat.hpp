#pragma once
// JSON text read and written again the way the text tools show it: keys sorted, forward slashes escaped as "\/",
// either compact or pretty (two spaces a level, " : " between a key and its value).

#include <optional>
#include <string>
#include <string_view>

namespace cvn {

enum class JsonLayout { compact, pretty };

// The text must hold one object or array (a bare scalar at the top is refused); nothing when it does not parse.
std::optional<std::string> reformatJson(std::string_view text, JsonLayout layout);

}  // namespace cvn
