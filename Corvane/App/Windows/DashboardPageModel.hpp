#pragma once
// The dashboard as plain data (Corvane/Windows/DashboardView draws it): the header with the Watch Me button, the four
// counters of the configuration and the conflict list, and the fourteen quick switches, each bound to its field of
// the live configuration. The switches are one table the page and its tests both walk. The page keeps nothing of
// its own: every read goes to the store or the state, and observers are told after either changed, whoever
// changed it (the tray menu, another page, a preset).
//
// Threads: the main executor, for every member.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

class AnalyticsCardModel;
class AppState;
struct CVNConfiguration;

// The theme colours the page names; the page maps them onto its palette.
enum class DashboardAccent { indigo, cyan, emerald, amber };

struct DashboardCounter {
    std::string title;
    std::string value;  // plain decimal digits
    std::string symbol;
    DashboardAccent color = DashboardAccent::indigo;
    bool operator==(const DashboardCounter&) const = default;
};

// One quick switch: its texts by key, its look, and how it reads and writes the document. Most switches write one
// field; the edge-slider switch writes both edges, each in a write of its own.
struct DashboardSwitch {
    using Read = bool (*)(const CVNConfiguration&);
    using Write = void (*)(CVNConfiguration&, bool);
    std::string_view name;  // the row's object name
    std::string_view titleKey;
    std::string_view subtitleKey;
    std::string_view symbol;
    DashboardAccent accent;
    Read read;
    std::array<Write, 2> writes;  // in order; the second may be empty
};

class DashboardPageModel {
public:
    static constexpr std::size_t kSwitchCount = 14;
    static const std::array<DashboardSwitch, kSwitchCount>& switches();

    // The header's fixed badge, the same in every language.
    static constexpr std::string_view kVersionBadge = "v3.0";
    static constexpr int kLogoSize = 54;
    // The counters' adaptive grid.
    static constexpr int kCounterMinimumWidth = 180, kCounterGap = 14;
    static constexpr int kPartSpacing = 20;

    // The state must outlive the model.
    explicit DashboardPageModel(AppState& state);
    ~DashboardPageModel();
    DashboardPageModel(const DashboardPageModel&) = delete;
    DashboardPageModel& operator=(const DashboardPageModel&) = delete;

    AppState& state() const { return state_; }
    // The usage card's twin, which lives as long as the page's.
    AnalyticsCardModel& analytics() const { return *analytics_; }
    std::string text(std::string_view key) const;

    std::string appName() const { return text("app.name"); }
    std::string tagline() const { return text("app.tagline"); }
    std::string watchMeTitle() const { return text("v2.watchMeBtn"); }
    // Raises the state's Watch Me flag; the main window presents the recorder while it is up.
    void watchMe();

    // Enabled rules (the user's own list), enabled snippets, saved workspaces, conflicts.
    std::vector<DashboardCounter> counters() const;

    std::string quickControlsTitle() const { return text("dashboard.quickToggles"); }
    // The row's switch as it stands in the document.
    bool isOn(std::size_t row) const;
    // Writes the row's fields with the value, each of its writes a separate change of the document.
    void setOn(std::size_t row, bool on);

    // The document, the language or the conflict list changed.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    AppState& state_;
    std::unique_ptr<AnalyticsCardModel> analytics_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
    ScopedObserver stateObserver_;
    ScopedObserver languageObserver_;
};

}  // namespace cvn
