#pragma once
// Turns system events into rule triggers: an application launched or came to the front, the machine woke, the
// displays changed, the power source changed (polled every 15 s), and one repeating timer per periodic rule. The
// monitor runs no actions: every rule that fires goes to the one handler the application installs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Input/ContextMatcher.hpp"
#include "CVNKit/Input/RuleSet.hpp"
#include "CVNKit/Models/TriggerRule.hpp"
#include "CVNKit/Platform/Workspace.hpp"

namespace cvn {

class Executor;
class PowerSource;

namespace AutomationMatcher {

// The enabled rules whose trigger is this system event (any interval) and whose context matches, in list order.
std::vector<TriggerRule> matchingRules(AutomationEventType event, const std::vector<TriggerRule>& rules,
                                       const ContextSnapshot& context,
                                       const ContextMatchFunction& matches = defaultContextMatch);

}  // namespace AutomationMatcher

// Used on the main executor: its operations are called there, and notifications, the power poll and the periodic
// timers run there, on the continuous clock (which counts through sleep).
class AutomationMonitor : public std::enable_shared_from_this<AutomationMonitor> {
public:
    using RuleHandler = std::function<void(const TriggerRule&)>;

    static constexpr Duration kPowerPollInterval = std::chrono::seconds(15);
    static constexpr std::int64_t kDefaultPeriodSeconds = 60;  // a periodic rule without an interval
    static constexpr std::int64_t kMinimumPeriodSeconds = 5;
    // Longer periods are cut to this; a stored period of billions of years would overflow the clocks.
    static constexpr std::int64_t kMaximumPeriodSeconds = 100LL * 366 * 24 * 3600;

    // Workspace and power source must outlive the monitor; `matches` decides whether a rule's context applies.
    static std::shared_ptr<AutomationMonitor> create(Executor& mainExecutor, Workspace& workspace, PowerSource& power,
                                                     ContextMatchFunction matches = defaultContextMatch);
    // Removes the observers and cancels the power poll and the periodic timers.
    ~AutomationMonitor();
    AutomationMonitor(const AutomationMonitor&) = delete;
    AutomationMonitor& operator=(const AutomationMonitor&) = delete;

    // Installs the handler (replacing an earlier one) and, the first time, registers for the three workspace
    // notifications, reads the power source and starts its poll. Later calls register nothing again.
    void start(RuleHandler onTriggerRule);

    // Keeps the rules and the context for events that carry none of their own, and brings the periodic timers in
    // line: a rule new to the list, or whose interval changed, starts a timer that first fires one interval from
    // now; a rule still there with the same id, still enabled and with the same interval keeps its running timer,
    // which fires the new copy of the rule. Timers of rules that are gone or disabled stop.
    // The set is shared, not copied.
    void updateRuleSet(RuleSet rules, ContextSnapshot context);
    void updateRules(std::vector<TriggerRule> rules, ContextSnapshot context);

    // The application tells the monitor that the displays changed; rules fire before this returns.
    void notifyDisplayConfigurationChanged();

    ContextSnapshot currentContext() const;
    // The power source last seen (yes: battery); nothing while the power source has never answered.
    std::optional<bool> lastOnBattery() const;
    std::size_t periodicTimerCount() const;

    // The period of a periodic rule: 60 s without an interval, otherwise the interval but at least 5 s.
    static Duration periodicInterval(std::optional<std::int64_t> intervalSeconds);

private:
    AutomationMonitor(Executor& mainExecutor, Workspace& workspace, PowerSource& power, ContextMatchFunction matches);

    struct PeriodicTimer {
        TriggerRule rule;  // the copy the timer fires, refreshed by each update that keeps it
        Duration interval{};
        std::uint64_t serial = 0;  // which task the entry belongs to
        TaskHandle task;
    };
    struct State {
        RuleSet rules;
        ContextSnapshot currentContext;
        std::shared_ptr<const RuleHandler> onTriggerRule;
        ObserverToken launchObserver;
        ObserverToken activateObserver;
        ObserverToken wakeObserver;
        TaskHandle powerTask;
        std::map<Uuid, PeriodicTimer> timerTasks;
        std::optional<bool> lastOnBattery;
    };

    void handleNotification(const WorkspaceNotification& notification);
    void fire(AutomationEventType event, std::optional<ContextSnapshot> overrideContext);
    void rebuildPeriodicTimers();
    void checkPowerSource();
    void tick(const Uuid& ruleID, std::uint64_t serial);

    static Task<> pollPower(std::weak_ptr<AutomationMonitor> weakMonitor);
    static Task<> runPeriodic(std::weak_ptr<AutomationMonitor> weakMonitor, Uuid ruleID, std::uint64_t serial,
                              Duration interval);

    Executor& executor_;
    Workspace& workspace_;
    PowerSource& power_;
    const ContextMatchFunction matches_;
    std::atomic<std::uint64_t> nextSerial_{1};
    Guarded<State> state_;
};

}  // namespace cvn
