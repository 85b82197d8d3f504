#pragma once
// Whole numbers (0 and up) as a locale writes them, through ICU: its digits and its grouping ("1,000" in en-US,
// "1.000" in tr-TR). A locale is an ICU id or a language tag ("tr_TR", "tr-TR"); an empty or unknown one reads as
// ICU's root locale. Pure; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cvn::WholeNumbers {

// The number in the locale's form; a negative number too has its sign.
std::string format(std::int64_t value, std::string_view locale);

// The whole number the text means in the locale: its digits, with or without its grouping, blanks at either end
// ignored. None for anything else: empty text, a sign, a fraction, letters, a number beyond the 64-bit range.
std::optional<std::int64_t> parse(std::string_view text, std::string_view locale);

}  // namespace cvn::WholeNumbers
