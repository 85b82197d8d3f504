#include "CVNKit/Foundation/LocalCalendar.hpp"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace cvn {

struct LocalCalendar::Impl {
    std::unique_ptr<icu::TimeZone> zone;
};

namespace {
UDate toUDate(Date date) {
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

std::string format(const icu::TimeZone& zone, const char* pattern, const char* locale, Date date) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString(pattern), icu::Locale(locale), status);
    if (U_FAILURE(status)) return {};
    formatter.setTimeZone(zone);
    icu::UnicodeString text;
    formatter.format(toUDate(date), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}
}  // namespace

const LocalCalendar& LocalCalendar::system() {
    static const LocalCalendar* const calendar = [] {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
        icu::UnicodeString id;
        zone->getID(id);
        std::string utf8;
        id.toUTF8String(utf8);
        return new LocalCalendar(utf8);
    }();
    return *calendar;
}

LocalCalendar::LocalCalendar(std::string_view timeZoneId) : impl_(std::make_unique<Impl>()) {
    impl_->zone.reset(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(timeZoneId.data(), static_cast<int32_t>(timeZoneId.size())))));
}

LocalCalendar::LocalCalendar(const LocalCalendar& other) : impl_(std::make_unique<Impl>()) {
    impl_->zone.reset(other.impl_->zone->clone());
}

LocalCalendar::~LocalCalendar() = default;

std::string LocalCalendar::dayKey(Date date) const { return format(*impl_->zone, "yyyy-MM-dd", "en_US_POSIX", date); }

std::optional<Date> LocalCalendar::addingDays(Date date, int days) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(*impl_->zone, icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return std::nullopt;
    calendar.setTime(toUDate(date), status);
    calendar.add(UCAL_DATE, days, status);
    UDate moved = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    auto sub = date.time_since_epoch() % std::chrono::milliseconds(1);
    return Date(std::chrono::milliseconds(static_cast<std::int64_t>(moved))) + sub;
}

std::string LocalCalendar::weekdayAbbreviation(Date date, std::string_view locale) const {
    return format(*impl_->zone, "EEE", std::string(locale).c_str(), date);
}

std::string LocalCalendar::timeZoneId() const {
    icu::UnicodeString id;
    impl_->zone->getID(id);
    std::string out;
    id.toUTF8String(out);
    return out;
}

}  // namespace cvn
