#pragma once
// The dashboard's usage card as plain data (Corvane/Windows/AnalyticsDashboardCard draws it): four tiles (today,
// the last seven days, the time saved, all actions) and the seven-day chart, all computed afresh from the state's
// usage counters at each read, with the current date of the state's wall clock and the document's language.
// Reset empties the counters at once.
//
// The card also follows the calendar: a wall-clock timer on the main executor wakes it at the next local
// midnight, so "Today", the week and the chart move on with nothing else changing. The timer is set again after
// each change and after the machine resumes (a wall clock that jumped).
//
// Threads: the main executor, for every member.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Windows/DashboardPageModel.hpp"

namespace cvn {

class AppState;

struct AnalyticsTile {
    std::string title;
    std::string value;
    DashboardAccent color = DashboardAccent::indigo;
    bool operator==(const AnalyticsTile&) const = default;
};

struct AnalyticsBar {
    std::string dayKey;
    std::string label;  // the weekday's three letters
    std::int64_t count = 0;
    double height = 0;
    bool filled = false;  // the brand gradient from one action on; the faint fill below
    bool operator==(const AnalyticsBar&) const = default;
};

class AnalyticsCardModel {
public:
    static constexpr double kBarWidth = 14, kBarSpacing = 7, kBarRadius = 4;
    static constexpr double kBarMaximumHeight = 44, kBarMinimumHeight = 6;
    // A day's bar: its share of the busiest day (at least 1) of the full height, never below the minimum.
    static double barHeight(std::int64_t count, std::int64_t largest);

    // The state must outlive the model.
    explicit AnalyticsCardModel(AppState& state);
    ~AnalyticsCardModel();
    AnalyticsCardModel(const AnalyticsCardModel&) = delete;
    AnalyticsCardModel& operator=(const AnalyticsCardModel&) = delete;

    std::string title() const { return text("v2.analyticsTitle"); }
    std::string privacyNote() const { return text("v2.analyticsPrivacy"); }
    std::string resetTitle() const { return text("v2.analyticsReset"); }
    // The accessible description of the chart.
    std::string chartName() const { return text("v2.analyticsChart"); }

    std::vector<AnalyticsTile> tiles() const;
    // Oldest day first, today last.
    std::vector<AnalyticsBar> bars() const;

    // Empties the counters and their file at once; nothing asks first.
    void reset();

    // The counters, the document or the language changed, or a new day began.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    std::string text(std::string_view key) const;
    void changed();
    void armMidnight();

    AppState& state_;
    ObserverList<> observers_;
    ScopedObserver analyticsObserver_;
    ScopedObserver storeObserver_;
    ScopedObserver languageObserver_;
    ScopedObserver wakeObserver_;
    ScopedCancellable midnight_;
};

}  // namespace cvn
