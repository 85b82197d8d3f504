#include "CVNKit/Models/HexColorCode.hpp"

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

std::optional<std::string> extractHexColor(std::string_view text) {
    std::string trimmed = unicode::trimmedWhiteSpace(text);
    if (trimmed.empty() || trimmed.front() != '#') return std::nullopt;
    std::string_view digits = std::string_view(trimmed).substr(1);
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    // Byte by byte: any byte of a non-ASCII character fails the test, so a full-width digit never passes.
    std::string result = "#";
    for (char c : digits) {
        if (c >= '0' && c <= '9') {
            result += c;
        } else if (c >= 'a' && c <= 'f') {
            result += static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'F') {
            result += c;
        } else {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace cvn
