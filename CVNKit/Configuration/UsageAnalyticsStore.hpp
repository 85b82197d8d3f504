#pragma once
// Local usage counters in analytics.json beside the configuration. Nothing leaves the machine.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Debouncer.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/LocalCalendar.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

enum class AnalyticsEventCategory { gesture, shortcut, windowSnap, clipboardOrSnippet, floatingUI, edgeSlider };

template <>
struct RawValues<AnalyticsEventCategory> {
    static constexpr std::string_view typeName = "AnalyticsEventCategory";
    static constexpr std::array table = {
        std::pair{AnalyticsEventCategory::gesture, std::string_view("gesture")},
        std::pair{AnalyticsEventCategory::shortcut, std::string_view("shortcut")},
        std::pair{AnalyticsEventCategory::windowSnap, std::string_view("windowSnap")},
        std::pair{AnalyticsEventCategory::clipboardOrSnippet, std::string_view("clipboardOrSnippet")},
        std::pair{AnalyticsEventCategory::floatingUI, std::string_view("floatingUI")},
        std::pair{AnalyticsEventCategory::edgeSlider, std::string_view("edgeSlider")},
    };
};

// Seconds one action of the category saves.
double estimatedSecondsSaved(AnalyticsEventCategory category);

struct DailyAnalyticsPoint {
    std::string dayKey;
    std::string shortLabel;
    std::int64_t count = 0;
    bool operator==(const DailyAnalyticsPoint&) const = default;
};

struct UsageAnalyticsSnapshot {
    std::int64_t totalActions = 0;
    std::map<std::string, std::int64_t> dailyCounts;     // day key → count
    std::map<std::string, std::int64_t> categoryCounts;  // category raw value → count

    bool operator==(const UsageAnalyticsSnapshot&) const = default;
    bool isEmpty() const { return *this == UsageAnalyticsSnapshot{}; }

    // "yyyy-MM-dd" of the local day.
    static std::string dayKey(Date date, const LocalCalendar& calendar = LocalCalendar::system());
    std::int64_t todayCount(Date now, const LocalCalendar& calendar = LocalCalendar::system()) const;
    // Seven points, oldest first, today last.
    std::vector<DailyAnalyticsPoint> last7DaysSeries(Date now, AppLanguage language,
                                                     const LocalCalendar& calendar = LocalCalendar::system()) const;
    std::int64_t weekTotal(Date now, const LocalCalendar& calendar = LocalCalendar::system()) const;
    double estimatedSecondsSaved() const;
    // "42s", "5m 12s", "2h 5m" (Turkish "42 sn", "5 dk 12 sn", "2 sa 5 dk").
    std::string formattedTimeSaved(AppLanguage language) const;
};

// Strict: all three keys are required.
template <>
struct JsonCoder<UsageAnalyticsSnapshot> {
    static void encode(Encoder& e, const UsageAnalyticsSnapshot& v);
    static UsageAnalyticsSnapshot decode(Decoder& d);
};

// Used on the main executor only.
class UsageAnalyticsStore {
public:
    static constexpr std::chrono::milliseconds kSaveDelay{350};
    static constexpr int kKeptDays = 60;

    // No file: "analytics.json" in the program's data folder ($XDG_DATA_HOME/Corvane), which is
    // created. A given file is used as it is.
    UsageAnalyticsStore(Executor& mainExecutor, std::optional<std::filesystem::path> file = std::nullopt,
                        const Environment& environment = Environment::process(),
                        const LocalCalendar& calendar = LocalCalendar::system());

    const UsageAnalyticsSnapshot& snapshot() const { return snapshot_; }
    const std::filesystem::path& fileURL() const { return file_; }

    void record(AnalyticsEventCategory category, std::int64_t count, Date now);
    void reset();
    Status saveNow();

    // A file that could not be read at start was moved aside to this path before the first
    // save wrote over it.
    const std::optional<std::filesystem::path>& preservedUnreadableFile() const { return preserved_; }

    [[nodiscard]] ObserverToken addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
    bool removeObserver(ObserverToken token) { return observers_.remove(token); }
    [[nodiscard]] ScopedObserver addScopedObserver(std::function<void()> observer) {
        return observers_.addScoped(std::move(observer));
    }

private:
    void pruneOldDays(int keepingLatest);
    void scheduleSave();
    Status write(const UsageAnalyticsSnapshot& snapshot);
    void setSnapshot(UsageAnalyticsSnapshot snapshot);

    std::filesystem::path file_;
    LocalCalendar calendar_;
    UsageAnalyticsSnapshot snapshot_;
    bool fileUnreadable_ = false;
    bool ownFolder_ = true;  // the program's data folder, not one a caller gave
    std::optional<std::filesystem::path> preserved_;
    Debouncer pendingSave_;
    ObserverList<> observers_;
};

}  // namespace cvn
