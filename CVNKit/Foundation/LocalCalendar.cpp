#include "CVNKit/Foundation/LocalCalendar.hpp"

#include <sys/stat.h>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unistd.h>

#include <mutex>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/IcuUtf8.hpp"

namespace cvn {

namespace {
std::unique_ptr<icu::TimeZone> zoneNamed(std::string_view id) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(unicode::fromUtf8(id)));
}

// What a zone file says without reading it: the link target's name below "zoneinfo/".
std::optional<std::string> zoneOfLink(const std::string& target) {
    auto at = target.rfind("zoneinfo/");
    if (at == std::string::npos) return std::nullopt;
    std::string id = target.substr(at + 9);
    for (std::string_view prefix : {"posix/", "right/"})
        if (id.starts_with(prefix)) id.erase(0, prefix.size());
    if (id.empty()) return std::nullopt;
    return id;
}

std::string readLink(const std::filesystem::path& path) {
    char buffer[4096];
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}
}  // namespace

// Either a fixed zone, or one followed: the zone is found again whenever the fingerprint (TZ,
// the zone file's identity and link target) changes, which costs a lstat and a readlink.
struct LocalCalendar::Impl {
    struct Follow {
        std::filesystem::path zoneFile;
        const Environment* environment = nullptr;
        std::mutex mutex;
        std::string fingerprint;
        bool known = false;
    };

    mutable std::unique_ptr<icu::TimeZone> zone;
    std::unique_ptr<Follow> follow;

    std::string fingerprint() const {
        std::string print = follow->environment->get("TZ").value_or("-");
        struct stat info {};
        if (::lstat(follow->zoneFile.c_str(), &info) == 0) {
            print += '|' + std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' +
                     std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec) + ':' +
                     std::to_string(info.st_size);
            if (S_ISLNK(info.st_mode)) print += '>' + readLink(follow->zoneFile);
        }
        return print;
    }

    std::unique_ptr<icu::TimeZone> findZone() const {
        if (auto tz = follow->environment->get("TZ")) {
            std::string_view value = *tz;
            if (value.starts_with(':')) value.remove_prefix(1);
            if (!value.starts_with('/')) return zoneNamed(value);
            if (auto id = zoneOfLink(std::string(value))) return zoneNamed(*id);
        }
        struct stat info {};
        if (::lstat(follow->zoneFile.c_str(), &info) != 0) return zoneNamed("Etc/UTC");  // no zone file: UTC
        if (S_ISLNK(info.st_mode))
            if (auto id = zoneOfLink(readLink(follow->zoneFile))) return zoneNamed(*id);
        // A copied zone file names no zone: the system's own detection compares contents.
        if (follow->zoneFile == "/etc/localtime")
            return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
        return zoneNamed("Etc/UTC");
    }

    // Calls use(zone) with the zone in force now.
    template <class Use>
    auto withZone(Use use) const {
        if (!follow) return use(static_cast<const icu::TimeZone&>(*zone));
        std::lock_guard lock(follow->mutex);
        std::string print = fingerprint();
        if (!follow->known || print != follow->fingerprint) {
            zone = findZone();
            follow->fingerprint = std::move(print);
            follow->known = true;
        }
        return use(static_cast<const icu::TimeZone&>(*zone));
    }
};

namespace {
UDate toUDate(Date date) {
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

// Underscores and hyphens alike ("tr_TR", "tr-TR").
icu::Locale localeNamed(std::string_view name) {
    std::string id(name);
    for (auto& c : id)
        if (c == '-') c = '_';
    return icu::Locale(id.c_str());
}

std::string formatWith(icu::DateFormat& formatter, const icu::TimeZone& zone, Date date) {
    formatter.setTimeZone(zone);
    icu::UnicodeString text;
    formatter.format(toUDate(date), text);
    return unicode::toUtf8(text);
}

std::string format(const icu::TimeZone& zone, std::string_view pattern, std::string_view locale, Date date) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(unicode::fromUtf8(pattern), localeNamed(locale), status);
    if (U_FAILURE(status)) return {};
    return formatWith(formatter, zone, date);
}
}  // namespace

const LocalCalendar& LocalCalendar::system() {
    static const LocalCalendar* const calendar = new LocalCalendar(following("/etc/localtime", Environment::process()));
    return *calendar;
}

LocalCalendar LocalCalendar::following(std::filesystem::path zoneFile, const Environment& environment) {
    LocalCalendar calendar;
    calendar.impl_->follow = std::make_unique<Impl::Follow>();
    calendar.impl_->follow->zoneFile = std::move(zoneFile);
    calendar.impl_->follow->environment = &environment;
    return calendar;
}

LocalCalendar::LocalCalendar() : impl_(std::make_unique<Impl>()) {}

LocalCalendar::LocalCalendar(std::string_view timeZoneId) : impl_(std::make_unique<Impl>()) {
    impl_->zone = zoneNamed(timeZoneId);
}

LocalCalendar::LocalCalendar(const LocalCalendar& other) : impl_(std::make_unique<Impl>()) {
    if (other.impl_->follow) {
        impl_->follow = std::make_unique<Impl::Follow>();
        impl_->follow->zoneFile = other.impl_->follow->zoneFile;
        impl_->follow->environment = other.impl_->follow->environment;
    } else {
        impl_->zone.reset(other.impl_->zone->clone());
    }
}

LocalCalendar::~LocalCalendar() = default;

std::string LocalCalendar::dayKey(Date date) const {
    return impl_->withZone([&](const icu::TimeZone& zone) { return format(zone, "yyyy-MM-dd", "en_US_POSIX", date); });
}

std::optional<Date> LocalCalendar::addingDays(Date date, int days) const {
    return impl_->withZone([&](const icu::TimeZone& zone) -> std::optional<Date> {
        UErrorCode status = U_ZERO_ERROR;
        icu::GregorianCalendar calendar(zone, icu::Locale("en_US_POSIX"), status);
        if (U_FAILURE(status)) return std::nullopt;
        calendar.setTime(toUDate(date), status);
        calendar.add(UCAL_DATE, days, status);
        UDate moved = calendar.getTime(status);
        if (U_FAILURE(status)) return std::nullopt;
        auto sub = date.time_since_epoch() % std::chrono::milliseconds(1);
        return Date(std::chrono::milliseconds(static_cast<std::int64_t>(moved))) + sub;
    });
}

std::optional<Date> LocalCalendar::startOfNextDay(Date date) const {
    return impl_->withZone([&](const icu::TimeZone& zone) -> std::optional<Date> {
        UErrorCode status = U_ZERO_ERROR;
        icu::GregorianCalendar calendar(zone, icu::Locale("en_US_POSIX"), status);
        if (U_FAILURE(status)) return std::nullopt;
        calendar.setTime(toUDate(date), status);
        calendar.add(UCAL_DATE, 1, status);
        // A midnight the zone skips is the first local time after it; one it repeats is the first of the two.
        calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        calendar.set(UCAL_HOUR_OF_DAY, 0);
        calendar.set(UCAL_MINUTE, 0);
        calendar.set(UCAL_SECOND, 0);
        calendar.set(UCAL_MILLISECOND, 0);
        UDate next = calendar.getTime(status);
        if (U_FAILURE(status)) return std::nullopt;
        return Date(std::chrono::milliseconds(static_cast<std::int64_t>(next)));
    });
}

std::string LocalCalendar::weekdayAbbreviation(Date date, std::string_view locale) const {
    return impl_->withZone([&](const icu::TimeZone& zone) { return format(zone, "EEE", locale, date); });
}

std::string LocalCalendar::formatted(Date date, std::string_view pattern, std::string_view locale) const {
    return impl_->withZone([&](const icu::TimeZone& zone) { return format(zone, pattern, locale, date); });
}

std::string LocalCalendar::mediumDate(Date date, std::string_view locale) const {
    return impl_->withZone([&](const icu::TimeZone& zone) -> std::string {
        std::unique_ptr<icu::DateFormat> formatter(
            icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, localeNamed(locale)));
        if (!formatter) return {};
        return formatWith(*formatter, zone, date);
    });
}

std::string LocalCalendar::timeZoneId() const {
    return impl_->withZone([](const icu::TimeZone& zone) {
        icu::UnicodeString id;
        zone.getID(id);
        return unicode::toUtf8(id);
    });
}

std::string LocalCalendar::shortTime(Date date, std::string_view locale) const {
    return impl_->withZone([&](const icu::TimeZone& zone) -> std::string {
        std::unique_ptr<icu::DateFormat> formatter(
            icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(std::string(locale).c_str())));
        if (!formatter) return {};
        formatter->setTimeZone(zone);
        icu::UnicodeString text;
        formatter->format(toUDate(date), text);
        return unicode::toUtf8(text);
    });
}

}  // namespace cvn
