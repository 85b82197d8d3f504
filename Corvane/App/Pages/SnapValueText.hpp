#pragma once
// The value texts beside the snap page's sliders, and the slider stops they sit on.
//
// A stored value may be anything a hand-edited document holds, so its whole number is taken with care: rounded to
// six decimals first (0.57 × 100 is 56.99999… in binary, yet reads 57) and then truncated toward zero (0.667 reads
// 66%); one that is not a number or lies beyond ±10⁹ shows "—" instead of a number that cannot be formed.
#include <cstdint>
#include <optional>
#include <string>

namespace cvn {

// A slider over whole ticks, worth tick ÷ scale (the kit's stepped slider takes the same four numbers).
struct SliderStops {
    int firstTick = 0;
    int lastTick = 0;
    int stepTicks = 1;
    double scale = 1;
    bool operator==(const SliderStops&) const = default;
};

namespace SnapValueText {

inline constexpr double kLargestShown = 1e9;
inline constexpr const char* kUnknown = "\xE2\x80\x94";  // —

// The value's whole number as the texts show it; none when it cannot be shown.
std::optional<std::int64_t> wholeNumber(double value);
// "8 px"; "—" when there is no whole number.
std::string pixels(double value);
// The fraction × 100 as a whole number and "%": "55%"; "—" when there is none.
std::string percent(double fraction);
// The value's position in ticks of the stops (value × scale, rounded to six decimals), unbounded; none when it
// cannot be formed.
std::optional<double> ticksOf(double value, double scale);

}  // namespace SnapValueText
}  // namespace cvn
