#include "CVNKit/Foundation/WholeNumbers.hpp"

#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>

#include <memory>

#include "CVNKit/Foundation/IcuUtf8.hpp"
#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn::WholeNumbers {
namespace {

icu::Locale localeNamed(std::string_view name) {
    std::string id(name);
    for (auto& c : id)
        if (c == '-') c = '_';
    return icu::Locale(id.c_str());
}

std::unique_ptr<icu::NumberFormat> formatter(std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> made(icu::NumberFormat::createInstance(localeNamed(locale), status));
    if (U_FAILURE(status)) return nullptr;
    made->setParseIntegerOnly(true);
    return made;
}

}  // namespace

std::string format(std::int64_t value, std::string_view locale) {
    auto made = formatter(locale);
    if (!made) return std::to_string(value);
    icu::UnicodeString text;
    made->format(static_cast<int64_t>(value), text);
    return unicode::toUtf8(text);
}

std::optional<std::int64_t> parse(std::string_view text, std::string_view locale) {
    const std::string trimmed = unicode::trimmedWhiteSpace(text);
    if (trimmed.empty()) return std::nullopt;
    // Only digits and what the locale groups them with: no sign, no fraction, no exponent.
    auto made = formatter(locale);
    if (!made) return std::nullopt;
    const icu::UnicodeString input = unicode::fromUtf8(trimmed);
    for (int32_t i = 0; i < input.length(); ++i) {
        const char16_t c = input.charAt(i);
        if (c == u'-' || c == u'+' || c == u'\u2212' || c == u'e' || c == u'E') return std::nullopt;
    }
    icu::Formattable result;
    icu::ParsePosition position(0);
    made->parse(input, result, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (result.getType() == icu::Formattable::kDouble) return std::nullopt;  // beyond 64 bits
    const int64_t value = result.getInt64(status);
    if (U_FAILURE(status) || value < 0) return std::nullopt;
    return value;
}

}  // namespace cvn::WholeNumbers
