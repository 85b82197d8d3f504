#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Input/AutomationMonitor.hpp"
#include "Platform/Simulated/SimulatedPower.hpp"
#include "Platform/Simulated/SimulatedWorkspace.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using Event = AutomationEventType;

TriggerRule automationRule(std::string name, Event event, std::optional<std::int64_t> interval = std::nullopt,
                           AppContext context = AppContext::global(), bool enabled = true) {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::move(name);
    rule.isEnabled = enabled;
    rule.trigger = TriggerKind::automationEvent(event, interval);
    rule.context = std::move(context);
    return rule;
}

AppContext onlyInApps(std::vector<std::string> bundleIDs) {
    AppContext context;
    context.scope = AppContext::Scope::specificApps;
    context.bundleIdentifiers = std::move(bundleIDs);
    return context;
}

ContextSnapshot snapshotIn(std::string bundleID, std::optional<std::string> title = std::nullopt) {
    ContextSnapshot snapshot;
    snapshot.activeBundleID = std::move(bundleID);
    snapshot.windowTitle = std::move(title);
    return snapshot;
}

ApplicationIdentity app(std::string bundleID, std::string name) {
    return {std::move(bundleID), std::move(name)};
}

// Counts the queries, so a test can see that a second start adds no poll.
class CountingPowerSource final : public PowerSource {
public:
    std::optional<bool> isOnBattery() override {
        ++queries;
        return answer;
    }
    std::optional<bool> answer = false;
    int queries = 0;
};

class AutomationMonitorTest : public ::testing::Test {
protected:
    ManualExecutor executor;
    sim::SimulatedWorkspace workspace{executor};
    CountingPowerSource power;
    std::shared_ptr<AutomationMonitor> monitor = AutomationMonitor::create(executor, workspace, power);
    std::vector<std::string> fired;

    void start() {
        monitor->start([this](const TriggerRule& rule) { fired.push_back(rule.name); });
        executor.runUntilIdle();
    }
    std::vector<std::string> takeFired() { return std::exchange(fired, {}); }
};

TEST_F(AutomationMonitorTest, EachSystemEventFiresItsEnabledMatchingRulesInListOrder) {
    struct Case {
        Event event;
        std::function<void()> raise;
    };
    const std::vector<Case> cases = {
        {Event::appLaunched, [&] { workspace.launch(app("firefox", "Firefox")); }},
        {Event::appActivated, [&] { workspace.activate(app("firefox", "Firefox")); }},
        {Event::displayConfigurationChanged, [&] { monitor->notifyDisplayConfigurationChanged(); }},
        {Event::powerSourceBattery,
         [&] {
             power.answer = true;
             executor.advance(15s);
         }},
        {Event::powerSourceAC,
         [&] {
             power.answer = false;
             executor.advance(15s);
         }},
        {Event::systemWake, [&] { workspace.wake(); }},
    };
    start();
    for (const auto& c : cases) {
        Event other = c.event == Event::systemWake ? Event::appLaunched : Event::systemWake;
        monitor->updateRules(
            {
                automationRule("first", c.event),
                automationRule("other event", other),
                automationRule("disabled", c.event, std::nullopt, AppContext::global(), false),
                automationRule("elsewhere", c.event, std::nullopt, onlyInApps({"org.gnome.Nautilus"})),
                automationRule("with interval", c.event, 10),  // the interval is not looked at
                automationRule("here", c.event, std::nullopt, onlyInApps({"FIREFOX"})),
            },
            snapshotIn("firefox"));
        takeFired();
        c.raise();
        executor.runUntilIdle();
        EXPECT_EQ(takeFired(), (std::vector<std::string>{"first", "with interval", "here"})) << rawValue(c.event);
    }
}

TEST_F(AutomationMonitorTest, LaunchMatchesTheLaunchedApplicationAndLeavesTheContextAlone) {
    start();
    monitor->updateRules(
        {automationRule("files launched", Event::appLaunched, std::nullopt, onlyInApps({"org.gnome.Nautilus"})),
         automationRule("any launch", Event::appLaunched),
         automationRule("woke in firefox", Event::systemWake, std::nullopt, onlyInApps({"firefox"}))},
        snapshotIn("firefox", "Inbox"));
    workspace.launch(app("org.gnome.Nautilus", "Files"));
    executor.runUntilIdle();
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"files launched", "any launch"}));
    EXPECT_EQ(monitor->currentContext(), snapshotIn("firefox", "Inbox"));

    // After a wake the rules go by the context of the moment, whatever launched last.
    workspace.wake();
    executor.runUntilIdle();
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"woke in firefox"}));

    // A launch the desktop names no application for matches global rules only.
    workspace.launch(std::nullopt);
    executor.runUntilIdle();
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"any launch"}));
}

TEST_F(AutomationMonitorTest, ActivationReplacesTheContextUntilTheNextUpdate) {
    start();
    std::vector<TriggerRule> rules = {
        automationRule("focused files", Event::appActivated, std::nullopt, onlyInApps({"org.gnome.Nautilus"})),
        automationRule("screens in files", Event::displayConfigurationChanged, std::nullopt,
                       onlyInApps({"org.gnome.Nautilus"})),
    };
    ContextSnapshot before = snapshotIn("firefox", "Inbox");
    before.displayUUID = "DISPLAY-1";
    monitor->updateRules(rules, before);
    workspace.activate(app("org.gnome.Nautilus", "Files"));
    executor.runUntilIdle();
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"focused files"}));

    ContextSnapshot expected;
    expected.activeBundleID = "org.gnome.Nautilus";
    expected.activeAppName = "Files";
    EXPECT_EQ(monitor->currentContext(), expected);  // title and display of the old context are gone

    monitor->notifyDisplayConfigurationChanged();  // synchronous: no executor run needed
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"screens in files"}));

    monitor->updateRules(rules, before);
    EXPECT_EQ(monitor->currentContext(), before);
    monitor->notifyDisplayConfigurationChanged();
    EXPECT_TRUE(takeFired().empty());
}

TEST_F(AutomationMonitorTest, PeriodicIntervalsHaveAFloorAndADefault) {
    struct Case {
        std::optional<std::int64_t> interval;
        Duration period;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 60s}, {0, 5s}, {-3, 5s}, {5, 5s}, {6, 6s}, {300, 300s},
    };
    start();
    for (const auto& c : cases) {
        EXPECT_EQ(AutomationMonitor::periodicInterval(c.interval), c.period);
        monitor->updateRules({automationRule("tick", Event::periodicTimer, c.interval)}, {});
        executor.advance(c.period - 1ns);
        EXPECT_TRUE(takeFired().empty()) << c.period.count();  // never at once, not before one interval
        executor.advance(1ns);
        EXPECT_EQ(takeFired().size(), 1u) << c.period.count();
        executor.advance(c.period);
        EXPECT_EQ(takeFired().size(), 1u) << c.period.count();
    }
    // Periods too long for the clocks are cut rather than overflow.
    EXPECT_EQ(AutomationMonitor::periodicInterval(INT64_MAX),
              std::chrono::seconds(AutomationMonitor::kMaximumPeriodSeconds));
}

TEST_F(AutomationMonitorTest, PeriodicRulesFireAloneOnTheirOwnTimers) {
    start();
    monitor->updateRules(
        {automationRule("every 5", Event::periodicTimer, 5), automationRule("every 7", Event::periodicTimer, 7),
         automationRule("off", Event::periodicTimer, 5, AppContext::global(), false)},
        {});
    EXPECT_EQ(monitor->periodicTimerCount(), 2u);  // a disabled rule gets no timer
    executor.advance(15s);
    // At 5, 7, 10, 14 and 15 s.
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"every 5", "every 7", "every 5", "every 7", "every 5"}));
    // Timers due at once fire in rule-list order.
    monitor->updateRules({automationRule("b", Event::periodicTimer, 10), automationRule("a", Event::periodicTimer, 10)},
                         {});
    executor.advance(10s);
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"b", "a"}));
    // Periodic rules never fire through the other events.
    monitor->notifyDisplayConfigurationChanged();
    workspace.wake();
    executor.runUntilIdle();
    EXPECT_TRUE(takeFired().empty());
}

TEST_F(AutomationMonitorTest, PeriodicRuleOutOfContextKeepsTickingUntilItMatches) {
    start();
    monitor->updateRules({automationRule("in files", Event::periodicTimer, 10, onlyInApps({"org.gnome.Nautilus"}))},
                         snapshotIn("firefox"));
    executor.advance(25s);
    EXPECT_TRUE(takeFired().empty());
    workspace.activate(app("org.gnome.Nautilus", "Files"));
    executor.runUntilIdle();
    executor.advance(5s);  // the tick at 30 s, on the same schedule
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"in files"}));
}

TEST_F(AutomationMonitorTest, TicksBeforeStartFindNoHandlerAndTheTimerGoesOn) {
    monitor->updateRules({automationRule("tick", Event::periodicTimer, 10)}, {});
    executor.advance(10s);
    EXPECT_TRUE(takeFired().empty());
    start();
    executor.advance(10s);
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"tick"}));
}

TEST_F(AutomationMonitorTest, FrequentUpdatesKeepAnUnchangedTimerAndHandItTheNewCopy) {
    start();
    TriggerRule rule = automationRule("v0", Event::periodicTimer, 60);
    monitor->updateRules({rule}, {});
    for (int i = 1; i <= 5; ++i) {
        executor.advance(10s);
        rule.name = "v" + std::to_string(i);  // a sync with an edited name, steps or context
        monitor->updateRules({automationRule("unrelated", Event::systemWake), rule}, {});
    }
    EXPECT_TRUE(takeFired().empty());
    executor.advance(10s);  // 60 s after the first update
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"v5"}));

    // An interval spelled differently but meaning the same period keeps the timer too.
    TriggerRule floor = automationRule("floor", Event::periodicTimer, 0);
    monitor->updateRules({floor}, {});
    executor.advance(3s);
    floor.trigger = TriggerKind::automationEvent(Event::periodicTimer, 5);
    monitor->updateRules({floor}, {});
    executor.advance(2s);
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"floor"}));
}

TEST_F(AutomationMonitorTest, ChangedIntervalDisablingOrRemovalRestartsOrStopsTheTimer) {
    start();
    TriggerRule rule = automationRule("tick", Event::periodicTimer, 60);
    monitor->updateRules({rule}, {});
    executor.advance(50s);
    rule.trigger = TriggerKind::automationEvent(Event::periodicTimer, 30);
    monitor->updateRules({rule}, {});
    executor.advance(29s);
    EXPECT_TRUE(takeFired().empty());  // no tick at 60 s from the old timer
    executor.advance(1s);
    EXPECT_EQ(takeFired().size(), 1u);

    rule.isEnabled = false;
    monitor->updateRules({rule}, {});
    EXPECT_EQ(monitor->periodicTimerCount(), 0u);
    executor.advance(120s);
    EXPECT_TRUE(takeFired().empty());

    rule.isEnabled = true;
    monitor->updateRules({rule}, {});
    executor.advance(29s);
    EXPECT_TRUE(takeFired().empty());  // re-enabled: a fresh timer, one full interval
    executor.advance(1s);
    EXPECT_EQ(takeFired().size(), 1u);

    monitor->updateRules({}, {});
    executor.advance(120s);
    EXPECT_TRUE(takeFired().empty());
    executor.runUntilIdle();
    EXPECT_EQ(executor.activeTimerCount(), 1u);  // only the power poll is left
}

TEST_F(AutomationMonitorTest, DuplicateIdsGetOneTimer) {
    start();
    TriggerRule rule = automationRule("first", Event::periodicTimer, 10);
    TriggerRule copy = rule;
    copy.name = "copy";
    monitor->updateRules({rule, copy}, {});
    executor.runUntilIdle();
    EXPECT_EQ(monitor->periodicTimerCount(), 1u);
    EXPECT_EQ(executor.activeTimerCount(), 2u);  // the power poll and the one timer, nothing running untracked
    executor.advance(10s);
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"first"}));
}

TEST_F(AutomationMonitorTest, PowerSourceAtStartFiresNothingAndChangesAreSeenAtTheNextPoll) {
    power.answer = true;
    monitor->updateRules(
        {automationRule("on mains", Event::powerSourceAC), automationRule("on battery", Event::powerSourceBattery)},
        {});
    start();
    EXPECT_EQ(monitor->lastOnBattery(), true);
    executor.advance(15s);
    EXPECT_TRUE(takeFired().empty());

    power.answer = false;
    executor.advance(14s);
    EXPECT_TRUE(takeFired().empty());  // not before the poll
    executor.advance(1s);
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"on mains"}));

    // A change and back within one period is not seen.
    executor.advance(5s);
    power.answer = true;
    executor.advance(5s);
    power.answer = false;
    executor.advance(5s);
    EXPECT_TRUE(takeFired().empty());
}

TEST_F(AutomationMonitorTest, UnansweredPowerQueryFiresNothingAndKeepsTheLastKnownState) {
    monitor->updateRules(
        {automationRule("on mains", Event::powerSourceAC), automationRule("on battery", Event::powerSourceBattery)},
        {});
    power.answer = true;
    start();
    power.answer = std::nullopt;
    executor.advance(45s);
    EXPECT_TRUE(takeFired().empty());  // unknown is not mains power
    EXPECT_EQ(monitor->lastOnBattery(), true);
    power.answer = true;
    executor.advance(15s);
    EXPECT_TRUE(takeFired().empty());  // still on battery: nothing changed
    power.answer = false;
    executor.advance(15s);
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"on mains"}));
}

TEST_F(AutomationMonitorTest, UnknownPowerSourceAtStartMakesTheFirstAnswerTheBaseline) {
    monitor->updateRules(
        {automationRule("on mains", Event::powerSourceAC), automationRule("on battery", Event::powerSourceBattery)},
        {});
    power.answer = std::nullopt;
    start();
    EXPECT_FALSE(monitor->lastOnBattery());
    power.answer = false;
    executor.advance(15s);
    EXPECT_TRUE(takeFired().empty());
    EXPECT_EQ(monitor->lastOnBattery(), false);
    power.answer = true;
    executor.advance(15s);
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"on battery"}));
}

TEST_F(AutomationMonitorTest, PollAndTimersCountThroughMachineSleep) {
    monitor->updateRules(
        {automationRule("on mains", Event::powerSourceAC), automationRule("tick", Event::periodicTimer, 20)}, {});
    power.answer = true;
    start();
    power.answer = false;
    executor.suspend(20s);  // continuous time moves while the machine sleeps, monotonic time does not
    EXPECT_EQ(takeFired(), (std::vector<std::string>{"on mains", "tick"}));
}

TEST_F(AutomationMonitorTest, SecondStartReplacesTheHandlerAndRegistersNothingTwice) {
    start();
    int queriesAfterFirst = power.queries;
    std::vector<std::string> second;
    monitor->start([&](const TriggerRule& rule) { second.push_back(rule.name); });
    executor.runUntilIdle();
    EXPECT_EQ(power.queries, queriesAfterFirst);
    for (auto kind : {WorkspaceNotificationKind::applicationLaunched, WorkspaceNotificationKind::applicationActivated,
                      WorkspaceNotificationKind::systemWoke})
        EXPECT_EQ(workspace.observerCount(kind), 1u);
    EXPECT_EQ(executor.activeTimerCount(), 1u);  // one power poll

    monitor->updateRules({automationRule("woke", Event::systemWake)}, {});
    workspace.wake();
    executor.runUntilIdle();
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(second, (std::vector<std::string>{"woke"}));
    executor.advance(15s);
    EXPECT_EQ(power.queries, queriesAfterFirst + 1);
}

TEST_F(AutomationMonitorTest, HandlerMayUpdateTheMonitorWhileRulesFire) {
    std::vector<std::string> seen;
    monitor->start([&](const TriggerRule& rule) {
        seen.push_back(rule.name);
        monitor->updateRules({automationRule("after", Event::systemWake)}, snapshotIn("firefox"));
    });
    monitor->updateRules({automationRule("one", Event::systemWake), automationRule("two", Event::systemWake)}, {});
    workspace.wake();
    executor.runUntilIdle();
    // The rules that matched when the event came all fire; the update counts from the next event.
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    workspace.wake();
    executor.runUntilIdle();
    EXPECT_EQ(seen.back(), "after");
}

TEST_F(AutomationMonitorTest, ReleasingTheMonitorRemovesObserversAndStopsItsTimers) {
    monitor->updateRules({automationRule("tick", Event::periodicTimer, 5), automationRule("woke", Event::systemWake)},
                         {});
    start();
    workspace.wake();  // delivered after the monitor is gone: nothing happens
    monitor.reset();
    executor.runUntilIdle();
    for (auto kind : {WorkspaceNotificationKind::applicationLaunched, WorkspaceNotificationKind::applicationActivated,
                      WorkspaceNotificationKind::systemWoke})
        EXPECT_EQ(workspace.observerCount(kind), 0u);
    executor.advance(60s);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(executor.activeTimerCount(), 0u);
}

TEST(AutomationMonitorMatching, InjectedMatcherDecidesEveryContext) {
    ManualExecutor executor;
    sim::SimulatedWorkspace workspace{executor};
    sim::SimulatedPowerSource power;
    std::vector<ContextSnapshot> asked;
    auto monitor =
        AutomationMonitor::create(executor, workspace, power, [&](const AppContext&, const ContextSnapshot& snapshot) {
            asked.push_back(snapshot);
            return snapshot.activeAppName == std::optional<std::string>("Yes");
        });
    std::vector<std::string> fired;
    monitor->start([&](const TriggerRule& rule) { fired.push_back(rule.name); });
    monitor->updateRules({automationRule("launch", Event::appLaunched), automationRule("tick", Event::periodicTimer)},
                         {});
    workspace.launch(app("a", "No"));
    workspace.launch(app("b", "Yes"));
    executor.runUntilIdle();
    EXPECT_EQ(fired, (std::vector<std::string>{"launch"}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].activeBundleID, "b");
    executor.advance(60s);
    EXPECT_EQ(asked.size(), 3u);  // the tick asked too, with the monitor's context
    EXPECT_EQ(asked[2], ContextSnapshot{});
}

TEST(AutomationMatcherRules, KeepsEnabledRulesOfTheEventWhoseContextMatchesInOrder) {
    std::vector<TriggerRule> rules = {
        automationRule("a", Event::systemWake, 30),
        automationRule("b", Event::appLaunched),
        automationRule("c", Event::systemWake, std::nullopt, AppContext::global(), false),
        automationRule("d", Event::systemWake, std::nullopt, onlyInApps({"firefox"})),
        automationRule("e", Event::systemWake),
    };
    TriggerRule chord = automationRule("chord", Event::systemWake);
    chord.trigger = TriggerKind::keyboardShortcut({15, CVNModifierFlags::command, "R", KeyPressMode::singlePress});
    rules.push_back(chord);
    auto names = [](const std::vector<TriggerRule>& list) {
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(r.name);
        return out;
    };
    EXPECT_EQ(names(AutomationMatcher::matchingRules(Event::systemWake, rules, {})),
              (std::vector<std::string>{"a", "e"}));
    EXPECT_EQ(names(AutomationMatcher::matchingRules(Event::systemWake, rules, snapshotIn("Firefox"))),
              (std::vector<std::string>{"a", "d", "e"}));
}

}  // namespace
}  // namespace cvn
