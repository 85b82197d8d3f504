#include "Corvane/App/Windows/AnalyticsCardModel.hpp"

#include <algorithm>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Foundation/LocalCalendar.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {

double AnalyticsCardModel::barHeight(std::int64_t count, std::int64_t largest) {
    const double maximum = static_cast<double>(std::max<std::int64_t>(largest, 1));
    return std::max(static_cast<double>(count) / maximum * kBarMaximumHeight, kBarMinimumHeight);
}

AnalyticsCardModel::AnalyticsCardModel(AppState& state) : state_(state) {
    analyticsObserver_ = state_.usageAnalyticsStore().addScopedObserver([this] { changed(); });
    storeObserver_ = state_.store().addScopedObserver([this] { changed(); });
    languageObserver_ = state_.language().addScopedObserver([this](AppLanguage) { changed(); });
    // After a resume the wall clock may have jumped past the timer or across several days.
    wakeObserver_ = state_.ports().workspace.addScopedNotificationObserver(
        WorkspaceNotificationKind::systemWoke, [this](const WorkspaceNotification&) { changed(); });
    armMidnight();
}

AnalyticsCardModel::~AnalyticsCardModel() = default;

std::string AnalyticsCardModel::text(std::string_view key) const {
    return state_.language().t(key);
}

std::vector<AnalyticsTile> AnalyticsCardModel::tiles() const {
    const UsageAnalyticsSnapshot& snapshot = state_.usageAnalyticsStore().snapshot();
    const Date now = state_.clock().wallNow();
    const AppLanguage language = state_.store().configuration().preferences.language;
    return {
        {text("v2.analyticsToday"), std::to_string(snapshot.todayCount(now)), DashboardAccent::indigo},
        {text("v2.analyticsWeek"), std::to_string(snapshot.weekTotal(now)), DashboardAccent::cyan},
        {text("v2.analyticsSaved"), snapshot.formattedTimeSaved(language), DashboardAccent::emerald},
        {text("v2.analyticsTotal"), std::to_string(snapshot.totalActions), DashboardAccent::amber},
    };
}

std::vector<AnalyticsBar> AnalyticsCardModel::bars() const {
    const std::vector<DailyAnalyticsPoint> series = state_.usageAnalyticsStore().snapshot().last7DaysSeries(
        state_.clock().wallNow(), state_.store().configuration().preferences.language);
    std::int64_t largest = 1;
    for (const DailyAnalyticsPoint& point : series) largest = std::max(largest, point.count);
    std::vector<AnalyticsBar> bars;
    bars.reserve(series.size());
    for (const DailyAnalyticsPoint& point : series)
        bars.push_back({point.dayKey, point.shortLabel, point.count, barHeight(point.count, largest), point.count >= 1});
    return bars;
}

void AnalyticsCardModel::reset() {
    state_.usageAnalyticsStore().reset();
}

ScopedObserver AnalyticsCardModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

void AnalyticsCardModel::changed() {
    armMidnight();
    observers_.notify();
}

// The date is read afresh at each read, so the timer only has to say when the day changes.
void AnalyticsCardModel::armMidnight() {
    const Date now = state_.clock().wallNow();
    const std::optional<Date> next = LocalCalendar::system().startOfNextDay(now);
    if (!next) {
        midnight_.cancel();
        return;
    }
    midnight_ = state_.mainExecutor().postAfter(std::max(*next - now, Duration::zero()), ClockKind::wall,
                                                [this] { changed(); });
}

}  // namespace cvn
