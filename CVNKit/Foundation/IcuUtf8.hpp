#pragma once
// The two conversions between UTF-8 and ICU's strings, for the units that work on ICU strings themselves (Unicode.hpp
// keeps ICU out of everyone else's headers). Invalid UTF-8 is read as U+FFFD.

#include <unicode/unistr.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace cvn::unicode {

inline icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace cvn::unicode
