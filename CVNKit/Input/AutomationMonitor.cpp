#include "CVNKit/Input/AutomationMonitor.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Platform/PowerSource.hpp"

namespace cvn {

namespace AutomationMatcher {

std::vector<TriggerRule> matchingRules(AutomationEventType event, const std::vector<TriggerRule>& rules,
                                       const ContextSnapshot& context, const ContextMatchFunction& matches) {
    std::vector<TriggerRule> result;
    for (const auto& rule : rules) {
        if (!rule.isEnabled) continue;
        const auto* automation = rule.trigger.as<TriggerKind::AutomationEvent>();
        if (!automation || automation->event != event) continue;
        if (!matches(rule.context, context)) continue;
        result.push_back(rule);
    }
    return result;
}

}  // namespace AutomationMatcher

namespace {

ContextSnapshot snapshotOf(const std::optional<ApplicationIdentity>& application) {
    ContextSnapshot snapshot;
    if (application) {
        snapshot.activeBundleID = application->bundleIdentifier;
        snapshot.activeAppName = application->localizedName;
    }
    return snapshot;
}

}  // namespace

std::shared_ptr<AutomationMonitor> AutomationMonitor::create(Executor& mainExecutor, Workspace& workspace,
                                                             PowerSource& power, ContextMatchFunction matches) {
    return std::shared_ptr<AutomationMonitor>(
        new AutomationMonitor(mainExecutor, workspace, power, std::move(matches)));
}

AutomationMonitor::AutomationMonitor(Executor& mainExecutor, Workspace& workspace, PowerSource& power,
                                     ContextMatchFunction matches)
    : executor_(mainExecutor), workspace_(workspace), power_(power), matches_(std::move(matches)) {}

AutomationMonitor::~AutomationMonitor() {
    State state = state_.withLock([](State& s) { return std::exchange(s, State{}); });
    for (ObserverToken token : {state.launchObserver, state.activateObserver, state.wakeObserver})
        if (token) workspace_.removeNotificationObserver(token);
    state.powerTask.cancel();
    for (auto& [id, timer] : state.timerTasks) timer.task.cancel();
}

Duration AutomationMonitor::periodicInterval(std::optional<std::int64_t> intervalSeconds) {
    std::int64_t seconds = intervalSeconds ? std::clamp(*intervalSeconds, kMinimumPeriodSeconds, kMaximumPeriodSeconds)
                                           : kDefaultPeriodSeconds;
    return std::chrono::seconds(seconds);
}

void AutomationMonitor::start(RuleHandler onTriggerRule) {
    CVN_ASSERT_CURRENT(executor_);
    struct Needs {
        bool launch = false;
        bool activate = false;
        bool wake = false;
        bool power = false;
    };
    auto handler = std::make_shared<const RuleHandler>(std::move(onTriggerRule));
    Needs needs = state_.withLock([&](State& s) {
        s.onTriggerRule = std::move(handler);
        return Needs{!s.launchObserver, !s.activateObserver, !s.wakeObserver, !s.powerTask};
    });

    std::weak_ptr<AutomationMonitor> weak = weak_from_this();
    auto observe = [&](WorkspaceNotificationKind kind) {
        return workspace_.addNotificationObserver(kind, [weak](const WorkspaceNotification& notification) {
            if (auto monitor = weak.lock()) monitor->handleNotification(notification);
        });
    };
    ObserverToken launch = needs.launch ? observe(WorkspaceNotificationKind::applicationLaunched) : ObserverToken{};
    ObserverToken activate =
        needs.activate ? observe(WorkspaceNotificationKind::applicationActivated) : ObserverToken{};
    ObserverToken wake = needs.wake ? observe(WorkspaceNotificationKind::systemWoke) : ObserverToken{};

    // The power source in force at start fires nothing: it is only the state later polls compare with.
    std::optional<bool> onBattery;
    TaskHandle powerTask;
    if (needs.power) {
        onBattery = power_.isOnBattery();
        powerTask = spawn(executor_, pollPower, weak);
    }

    state_.withLock([&](State& s) {
        if (launch) s.launchObserver = launch;
        if (activate) s.activateObserver = activate;
        if (wake) s.wakeObserver = wake;
        if (powerTask) {
            s.powerTask = powerTask;
            s.lastOnBattery = onBattery;
        }
    });
}

void AutomationMonitor::updateRules(std::vector<TriggerRule> rules, ContextSnapshot context) {
    updateRuleSet(RuleSet(std::move(rules)), std::move(context));
}

void AutomationMonitor::updateRuleSet(RuleSet rules, ContextSnapshot context) {
    CVN_ASSERT_CURRENT(executor_);
    state_.withLock([&](State& s) {
        s.rules = std::move(rules);
        s.currentContext = std::move(context);
    });
    rebuildPeriodicTimers();
}

void AutomationMonitor::notifyDisplayConfigurationChanged() {
    CVN_ASSERT_CURRENT(executor_);
    fire(AutomationEventType::displayConfigurationChanged, std::nullopt);
}

ContextSnapshot AutomationMonitor::currentContext() const {
    return state_.withLock([](const State& s) { return s.currentContext; });
}

std::optional<bool> AutomationMonitor::lastOnBattery() const {
    return state_.withLock([](const State& s) { return s.lastOnBattery; });
}

std::size_t AutomationMonitor::periodicTimerCount() const {
    return state_.withLock([](const State& s) { return s.timerTasks.size(); });
}

void AutomationMonitor::handleNotification(const WorkspaceNotification& notification) {
    switch (notification.kind) {
        case WorkspaceNotificationKind::applicationLaunched:
            // About the launched application only: the context of the moment stays as it was.
            fire(AutomationEventType::appLaunched, snapshotOf(notification.application));
            break;
        case WorkspaceNotificationKind::applicationActivated: {
            // The new frontmost application becomes the context, without the old window title and display.
            ContextSnapshot snapshot = snapshotOf(notification.application);
            state_.withLock([&](State& s) { s.currentContext = snapshot; });
            fire(AutomationEventType::appActivated, std::move(snapshot));
            break;
        }
        case WorkspaceNotificationKind::systemWoke:
            fire(AutomationEventType::systemWake, std::nullopt);
            break;
    }
}

void AutomationMonitor::fire(AutomationEventType event, std::optional<ContextSnapshot> overrideContext) {
    auto [rules, context, handler] = state_.withLock([&](const State& s) {
        return std::tuple(s.rules, overrideContext ? *overrideContext : s.currentContext, s.onTriggerRule);
    });
    auto fired = AutomationMatcher::matchingRules(event, rules.rules(), context, matches_);
    if (!handler || !*handler) return;
    for (const auto& rule : fired) (*handler)(rule);
}

void AutomationMonitor::rebuildPeriodicTimers() {
    auto [rules, running] =
        state_.withLock([](State& s) { return std::pair(s.rules, std::exchange(s.timerTasks, {})); });

    std::map<Uuid, PeriodicTimer> timers;
    for (const auto& rule : rules.rules()) {
        const auto* automation = rule.trigger.as<TriggerKind::AutomationEvent>();
        if (!rule.isEnabled || !automation || automation->event != AutomationEventType::periodicTimer) continue;
        // One timer per id: a second rule with the same id (a copied document) would otherwise run untracked.
        if (timers.count(rule.id)) continue;
        Duration interval = periodicInterval(automation->intervalSeconds);
        auto kept = running.find(rule.id);
        if (kept != running.end() && kept->second.interval == interval) {
            PeriodicTimer timer = std::move(kept->second);
            running.erase(kept);
            timer.rule = rule;
            timers.emplace(rule.id, std::move(timer));
            continue;
        }
        std::uint64_t serial = nextSerial_.fetch_add(1);
        TaskHandle task = spawn(executor_, runPeriodic, weak_from_this(), rule.id, serial, interval);
        timers.emplace(rule.id, PeriodicTimer{rule, interval, serial, std::move(task)});
    }
    for (auto& [id, timer] : running) timer.task.cancel();

    state_.withLock([&](State& s) { s.timerTasks = std::move(timers); });
}

void AutomationMonitor::tick(const Uuid& ruleID, std::uint64_t serial) {
    struct Due {
        TriggerRule rule;
        ContextSnapshot context;
        std::shared_ptr<const RuleHandler> handler;
    };
    auto due = state_.withLock([&](const State& s) -> std::optional<Due> {
        auto it = s.timerTasks.find(ruleID);
        if (it == s.timerTasks.end() || it->second.serial != serial) return std::nullopt;
        return Due{it->second.rule, s.currentContext, s.onTriggerRule};
    });
    // Before start there is no handler: the tick passes and the timer goes on.
    if (!due || !due->handler || !*due->handler) return;
    if (!matches_(due->rule.context, due->context)) return;
    (*due->handler)(due->rule);
}

void AutomationMonitor::checkPowerSource() {
    std::optional<bool> onBattery = power_.isOnBattery();
    // An unanswered query says nothing about the power source: no rule fires and the last known state stays.
    if (!onBattery) return;
    std::optional<bool> previous = state_.withLock([&](State& s) { return std::exchange(s.lastOnBattery, onBattery); });
    if (!previous || *previous == *onBattery) return;
    fire(*onBattery ? AutomationEventType::powerSourceBattery : AutomationEventType::powerSourceAC, std::nullopt);
}

Task<> AutomationMonitor::pollPower(std::weak_ptr<AutomationMonitor> weakMonitor) {
    while (true) {
        bool slept = co_await sleepFor(kPowerPollInterval, ClockKind::continuous);
        if (!slept) co_return;
        auto monitor = weakMonitor.lock();
        if (!monitor) co_return;
        monitor->checkPowerSource();
    }
}

Task<> AutomationMonitor::runPeriodic(std::weak_ptr<AutomationMonitor> weakMonitor, Uuid ruleID, std::uint64_t serial,
                                      Duration interval) {
    while (true) {
        bool slept = co_await sleepFor(interval, ClockKind::continuous);
        if (!slept) co_return;
        auto monitor = weakMonitor.lock();
        if (!monitor) co_return;
        monitor->tick(ruleID, serial);
    }
}

}  // namespace cvn
