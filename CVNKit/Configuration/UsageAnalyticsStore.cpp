#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"

#include <algorithm>
#include <cmath>

#include "CVNKit/Foundation/AppFolders.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

double estimatedSecondsSaved(AnalyticsEventCategory category) {
    switch (category) {
        case AnalyticsEventCategory::gesture: return 1.8;
        case AnalyticsEventCategory::shortcut: return 1.5;
        case AnalyticsEventCategory::windowSnap: return 2.5;
        case AnalyticsEventCategory::clipboardOrSnippet: return 3.2;
        case AnalyticsEventCategory::floatingUI: return 2.2;
        case AnalyticsEventCategory::edgeSlider: return 1.2;
    }
    return 0;
}

namespace {
// Calls visit(date, day key) for the seven days ending with today's, oldest first; a day the
// calendar cannot reach is left out.
template <class Visit>
void forEachOfLast7Days(Date now, const LocalCalendar& calendar, Visit visit) {
    for (int offset = -6; offset <= 0; ++offset)
        if (auto date = calendar.addingDays(now, offset)) visit(*date, calendar.dayKey(*date));
}

std::int64_t countOn(const std::map<std::string, std::int64_t>& counts, const std::string& key) {
    auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}
}  // namespace

std::string UsageAnalyticsSnapshot::dayKey(Date date, const LocalCalendar& calendar) { return calendar.dayKey(date); }

std::int64_t UsageAnalyticsSnapshot::todayCount(Date now, const LocalCalendar& calendar) const {
    return countOn(dailyCounts, dayKey(now, calendar));
}

std::vector<DailyAnalyticsPoint> UsageAnalyticsSnapshot::last7DaysSeries(Date now, AppLanguage language,
                                                                         const LocalCalendar& calendar) const {
    std::vector<DailyAnalyticsPoint> series;
    const char* locale = language == AppLanguage::tr ? "tr_TR" : "en_US";
    forEachOfLast7Days(now, calendar, [&](Date date, std::string key) {
        std::int64_t count = countOn(dailyCounts, key);
        series.push_back({std::move(key), unicode::graphemePrefix(calendar.weekdayAbbreviation(date, locale), 3), count});
    });
    return series;
}

std::int64_t UsageAnalyticsSnapshot::weekTotal(Date now, const LocalCalendar& calendar) const {
    // The series without its weekday labels.
    std::int64_t total = 0;
    forEachOfLast7Days(now, calendar, [&](Date, const std::string& key) { total += countOn(dailyCounts, key); });
    return total;
}

double UsageAnalyticsSnapshot::estimatedSecondsSaved() const {
    double seconds = 0;
    for (AnalyticsEventCategory category : allCases<AnalyticsEventCategory>()) {
        auto it = categoryCounts.find(std::string(rawValue(category)));
        if (it != categoryCounts.end()) seconds += static_cast<double>(it->second) * cvn::estimatedSecondsSaved(category);
    }
    return seconds;
}

std::string UsageAnalyticsSnapshot::formattedTimeSaved(AppLanguage language) const {
    const auto s = static_cast<std::int64_t>(std::llround(estimatedSecondsSaved()));
    const std::int64_t h = s / 3600, m = (s % 3600) / 60, r = s % 60;
    const bool tr = language == AppLanguage::tr;
    if (s < 60) return std::to_string(r) + (tr ? " sn" : "s");
    if (s < 3600) return std::to_string(m) + (tr ? " dk " : "m ") + std::to_string(r) + (tr ? " sn" : "s");
    return std::to_string(h) + (tr ? " sa " : "h ") + std::to_string(m) + (tr ? " dk" : "m");
}

void JsonCoder<UsageAnalyticsSnapshot>::encode(Encoder& e, const UsageAnalyticsSnapshot& v) {
    auto o = e.object();
    o.field("totalActions", v.totalActions);
    o.field("dailyCounts", v.dailyCounts);
    o.field("categoryCounts", v.categoryCounts);
}

UsageAnalyticsSnapshot JsonCoder<UsageAnalyticsSnapshot>::decode(Decoder& d) {
    auto o = d.object();
    UsageAnalyticsSnapshot v;
    o.required("totalActions", v.totalActions);
    o.required("dailyCounts", v.dailyCounts);
    o.required("categoryCounts", v.categoryCounts);
    return v;
}

UsageAnalyticsStore::UsageAnalyticsStore(Executor& mainExecutor, std::optional<std::filesystem::path> file,
                                         const Environment& environment, const LocalCalendar& calendar)
    : calendar_(calendar), pendingSave_(mainExecutor, kSaveDelay, ClockKind::monotonic) {
    if (file) {
        file_ = std::move(*file);
        ownFolder_ = false;
    } else {
        AppFolders folders(environment);
        (void)createPrivateDirectories(folders.dataFolder());  // a failure shows at the first write
        file_ = folders.analyticsFile();
    }
    auto content = readFile(file_);
    if (!content) return;  // missing or unreadable: start empty
    auto decoded = decodeJsonText<UsageAnalyticsSnapshot>(*content);
    if (decoded) {
        snapshot_ = std::move(*decoded);
    } else {
        fileUnreadable_ = true;  // kept until the first save moves it aside
    }
}

void UsageAnalyticsStore::setSnapshot(UsageAnalyticsSnapshot snapshot) {
    if (snapshot == snapshot_) return;
    snapshot_ = std::move(snapshot);
    observers_.notify();
}

void UsageAnalyticsStore::record(AnalyticsEventCategory category, std::int64_t count, Date now) {
    CVN_ASSERT_CURRENT(pendingSave_.executor());
    if (count <= 0) return;
    snapshot_.totalActions += count;
    snapshot_.dailyCounts[UsageAnalyticsSnapshot::dayKey(now, calendar_)] += count;
    snapshot_.categoryCounts[std::string(rawValue(category))] += count;
    pruneOldDays(kKeptDays);
    observers_.notify();
    scheduleSave();
}

void UsageAnalyticsStore::pruneOldDays(int keepingLatest) {
    auto& days = snapshot_.dailyCounts;
    // Day keys sort as dates: the map's order is oldest first.
    while (static_cast<int>(days.size()) > keepingLatest) days.erase(days.begin());
}

void UsageAnalyticsStore::scheduleSave() {
    pendingSave_.schedule([this, copy = snapshot_] { (void)write(copy); });
}

Status UsageAnalyticsStore::write(const UsageAnalyticsSnapshot& snapshot) {
    auto text = encodeJsonText(snapshot, JsonTextStyle::pretty);
    if (!text) return fail(text.error().toError());
    if (fileUnreadable_) {
        // What could not be read is kept under a name of its own, never written over.
        auto moved = moveAside(file_, "unreadable");
        std::error_code ignored;
        if (!moved && std::filesystem::exists(file_, ignored)) return fail(moved.error());
        if (moved) preserved_ = *moved;
        fileUnreadable_ = false;
    }
    return writeFileAtomically(file_, *text);
}

Status UsageAnalyticsStore::saveNow() {
    CVN_ASSERT_CURRENT(pendingSave_.executor());
    pendingSave_.cancel();
    // The program's own folder is kept private; a caller-given one keeps its mode (the file is
    // 0600 either way).
    if (auto folder = file_.parent_path(); !folder.empty())
        (void)(ownFolder_ ? createPrivateDirectories(folder) : createDirectoriesKeepingModes(folder));
    return write(snapshot_);
}

void UsageAnalyticsStore::reset() {
    CVN_ASSERT_CURRENT(pendingSave_.executor());
    setSnapshot({});
    (void)saveNow();
}

}  // namespace cvn
