#pragma once
// Calendar days in a time zone, through ICU: local midnights, day keys, weekday names.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CVNKit/Foundation/Date.hpp"

namespace cvn {

class Environment;

class LocalCalendar {
public:
    // The system's time zone, followed while the program runs: each use checks cheaply (TZ and
    // what /etc/localtime is) whether it changed.
    static const LocalCalendar& system();
    // Follows a zone the way system() does, from this zone file and environment (which must
    // outlive the calendar): TZ when set, else the zone the file links to, else UTC.
    static LocalCalendar following(std::filesystem::path zoneFile, const Environment& environment);
    // An Olson id such as "Europe/Istanbul"; an unknown id gives UTC ("Etc/Unknown" in ICU).
    explicit LocalCalendar(std::string_view timeZoneId);
    ~LocalCalendar();
    LocalCalendar(const LocalCalendar& other);
    LocalCalendar& operator=(const LocalCalendar&) = delete;

    // "yyyy-MM-dd" of the local day that holds the date.
    std::string dayKey(Date date) const;
    // The date moved by whole calendar days (the local time of day kept); nothing when the
    // calendar cannot tell.
    std::optional<Date> addingDays(Date date, int days) const;
    // The first instant of the local day after the one that holds the date (its midnight, or the first hour that
    // exists where the zone skips midnight); nothing when the calendar cannot tell.
    std::optional<Date> startOfNextDay(Date date) const;
    // The abbreviated weekday name ("EEE") in the given locale ("en_US", "tr_TR").
    std::string weekdayAbbreviation(Date date, std::string_view locale) const;
    // The date in an ICU pattern ("yyyy-MM-dd", "HH:mm") or the locale's medium date style ("19 Ara 2026"), in a
    // locale given as an ICU id or a language tag ("tr_TR", "tr-TR"); empty when ICU cannot format it.
    std::string formatted(Date date, std::string_view pattern, std::string_view locale) const;
    std::string mediumDate(Date date, std::string_view locale) const;

    std::string timeZoneId() const;

    // The time of day in the locale's short time style, without the date ("3:05 PM" for en_US, "15:05" for
    // tr_TR; a language tag such as "tr-TR" is taken too); empty when ICU cannot format it.
    std::string shortTime(Date date, std::string_view locale) const;

private:
    LocalCalendar();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cvn
