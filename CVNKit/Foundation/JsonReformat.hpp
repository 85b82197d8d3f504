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

// Whether the text is one JSON value of any kind (a bare scalar such as `1` included), with white space around it.
bool isJsonText(std::string_view text);

}  // namespace cvn
