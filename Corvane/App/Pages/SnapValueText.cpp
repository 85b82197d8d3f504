#include "Corvane/App/Pages/SnapValueText.hpp"

#include <cmath>

namespace cvn::SnapValueText {

namespace {

// Six decimals are far finer than any stop and far coarser than the binary error of a decimal fraction.
double roundedToMicro(double value) {
    return std::round(value * 1e6) / 1e6;
}

}  // namespace

std::optional<std::int64_t> wholeNumber(double value) {
    if (!std::isfinite(value) || std::fabs(value) > kLargestShown) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(roundedToMicro(value)));
}

std::string pixels(double value) {
    auto whole = wholeNumber(value);
    return whole ? std::to_string(*whole) + " px" : std::string(kUnknown);
}

std::string percent(double fraction) {
    if (!std::isfinite(fraction) || std::fabs(fraction) > kLargestShown / 100) return kUnknown;
    auto whole = wholeNumber(fraction * 100);
    return whole ? std::to_string(*whole) + "%" : std::string(kUnknown);
}

std::optional<double> ticksOf(double value, double scale) {
    if (!std::isfinite(value) || std::fabs(value) > kLargestShown) return std::nullopt;
    return roundedToMicro(value * scale);
}

}  // namespace cvn::SnapValueText
