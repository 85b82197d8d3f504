#pragma once
// Wall-clock instants and their ISO-8601 text.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace cvn {

using Duration = std::chrono::nanoseconds;
// A point in wall-clock (UTC) time, integer nanoseconds since the Unix epoch.
using Date = std::chrono::sys_time<Duration>;

// Seconds as doubles, only where a value is stored or shown.
constexpr Duration secondsDuration(double seconds) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}
constexpr double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

// "2026-03-01T08:15:00Z": UTC, whole seconds (fractions are dropped).
std::string formatISO8601(Date date);
// The internet date-time form: whole seconds, "Z" or a numeric offset (+03:00, +0300).
std::optional<Date> parseISO8601(std::string_view text);

}  // namespace cvn
