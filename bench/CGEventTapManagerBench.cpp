// The tap's per-event cost: key downs and mouse moves through the routing, by how many rules there are and what
// contexts they carry. Each key-down case also runs the plain list walk the routing used before its rule index,
// side by side, and every case reports the heap allocations one event costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/ContextMatcher.hpp"

namespace {

// A port that takes everything and posts nowhere: only the routing is measured.
class NullTap final : public cvn::InputTap {
public:
    cvn::InputTapCapabilities capabilities() const override { return {}; }
    cvn::Result<std::unique_ptr<cvn::ActiveTap>> createTap(cvn::InputEventMask, cvn::TapCallback) override {
        return cvn::fail(cvn::kInputTapErrorDomain, 3, "not here");
    }
    cvn::Status postKeyboard(const cvn::KeyboardPost&) override { return {}; }
    cvn::Status postMouse(const cvn::MousePost&) override { return {}; }
    cvn::Status postScroll(const cvn::ScrollPost&) override { return {}; }
};

const cvn::CVNModifierFlags kChordModifiers = cvn::CVNModifierFlags::command | cvn::CVNModifierFlags::option;
constexpr std::uint16_t kPressedKey = 0;

// scopedTitles: every rule scoped to the front application with a title pattern, the last one matching;
// scopedTitlesMissing: the same, with no pattern matching.
enum Contexts : std::int64_t { none, apps, titles, scopedTitles, scopedTitlesMissing };
enum Placement : std::int64_t { spread, onChord };

// `count` rules: spread over 100 keys and four sets of modifiers with every fourth a mouse button, or all on the
// pressed chord. With contexts, none of them applies where the user is except the last, so the whole list is tried.
std::vector<cvn::TriggerRule> rules(std::int64_t count, Contexts contexts, Placement placement) {
    const cvn::CVNModifierFlags modifierSets[] = {kChordModifiers, cvn::CVNModifierFlags::command,
                                                  cvn::CVNModifierFlags::control, cvn::CVNModifierFlags::shift};
    std::vector<cvn::TriggerRule> out;
    for (std::int64_t i = 0; i < count; ++i) {
        cvn::TriggerRule rule;
        rule.id = cvn::Uuid::random();
        rule.name = "rule " + std::to_string(i);
        if (placement == onChord) {
            rule.trigger = cvn::TriggerKind::keyboardShortcut({kPressedKey, kChordModifiers, "A", {}});
        } else if (i % 4 == 3) {
            rule.trigger = cvn::TriggerKind::mouseButton(cvn::MouseButtonType::button5, cvn::CVNModifierFlags::shift);
        } else {
            rule.trigger = cvn::TriggerKind::keyboardShortcut(
                {static_cast<std::uint16_t>(i % 100), modifierSets[(i / 100) % 4], "K", {}});
        }
        const bool last = i == count - 1;
        if (contexts == apps) {
            rule.context.scope = cvn::AppContext::Scope::specificApps;
            rule.context.bundleIdentifiers = {last ? "org.example.front" : "org.example.app" + std::to_string(i)};
        } else if (contexts == titles) {
            rule.context.windowTitleRegex = last ? "Report" : "Document " + std::to_string(i) + "$";
        } else if (contexts == scopedTitles || contexts == scopedTitlesMissing) {
            rule.context.scope = cvn::AppContext::Scope::specificApps;
            rule.context.bundleIdentifiers = {"org.example.front"};
            const bool matching = last && contexts == scopedTitles;
            rule.context.windowTitleRegex = matching ? "Report" : "Document " + std::to_string(i) + "$";
        }
        out.push_back(std::move(rule));
    }
    return out;
}

cvn::ContextSnapshot frontWindow() {
    cvn::ContextSnapshot context;
    context.activeBundleID = "org.example.front";
    context.windowTitle = "Quarterly Report - Document draft";
    return context;
}

struct Fixture {
    NullTap tap;
    cvn::VirtualClock clock;
    cvn::ManualExecutor executor{clock};
    cvn::ManualExecutor ticks{clock};
    std::shared_ptr<cvn::CGEventTapManager> manager;
    std::vector<cvn::TriggerRule> list;

    Fixture(std::vector<cvn::TriggerRule> ruleList, cvn::ContextSnapshot context) : list(std::move(ruleList)) {
        cvn::CGEventTapManager::Callbacks callbacks(
            [](const cvn::TriggerRule& rule) { benchmark::DoNotOptimize(&rule); });
        callbacks.onMouseMoved = [](cvn::Point p, std::uint64_t) { benchmark::DoNotOptimize(p); };
        callbacks.onTypedCharacter = [](const std::string& text) { benchmark::DoNotOptimize(text.data()); };
        manager = cvn::CGEventTapManager::create({tap, executor, clock, &ticks}, std::move(callbacks));
        manager->updateRules(list);
        manager->updateContext(std::move(context));
    }
};

cvn::InputEvent keyDown() {
    cvn::InputEvent down;
    down.type = cvn::InputEventType::keyDown;
    down.keyCode = kPressedKey;
    down.setFlags(kChordModifiers.cgEventFlags());
    down.text = "a";
    return down;
}

void report(benchmark::State& state, const bench::AllocationScope& allocations) {
    state.counters["allocs/event"] =
        benchmark::Counter(static_cast<double>(allocations.count()), benchmark::Counter::kAvgIterations);
}

// args: rules, contexts, placement.
void keyDownThroughRouting(benchmark::State& state) {
    Fixture fixture(rules(state.range(0), Contexts(state.range(1)), Placement(state.range(2))), frontWindow());
    const cvn::InputEvent down = keyDown();
    bench::AllocationScope allocations;
    for (auto _ : state) {
        cvn::InputEvent event = down;
        benchmark::DoNotOptimize(fixture.manager->handleEvent(event));
    }
    report(state, allocations);
}

// The walk the routing made before it had an index: every rule, its chord compared, its context tested with a
// fresh matcher and a fresh copy of the title.
void keyDownListWalk(benchmark::State& state) {
    const auto list = rules(state.range(0), Contexts(state.range(1)), Placement(state.range(2)));
    std::vector<cvn::ContextMatcher::TitleTest> tests;
    for (const auto& rule : list) tests.push_back(cvn::ContextMatcher::TitleTest::prepare(rule.context));
    const cvn::ContextSnapshot context = frontWindow();
    bench::AllocationScope allocations;
    for (auto _ : state) {
        std::vector<const cvn::TriggerRule*> appSpecific;
        std::vector<const cvn::TriggerRule*> global;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& rule = list[i];
            const auto* shortcut = rule.trigger.as<cvn::TriggerKind::KeyboardShortcut>();
            if (!rule.isEnabled || !shortcut || shortcut->shortcut.keyCode != kPressedKey ||
                shortcut->shortcut.modifiers != kChordModifiers)
                continue;
            if (!cvn::ContextMatcher::matches(rule.context, context, tests[i])) continue;
            (rule.context.scope == cvn::AppContext::Scope::specificApps ? appSpecific : global).push_back(&rule);
        }
        benchmark::DoNotOptimize(appSpecific.empty() ? global.data() : appSpecific.data());
    }
    report(state, allocations);
}

void keyDownArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"rules", "contexts", "onChord"});
    for (std::int64_t placement : {spread, onChord}) {
        for (std::int64_t contexts : {none, apps, titles, scopedTitles, scopedTitlesMissing}) {
            for (std::int64_t count : {1, 100, 1000, 10000}) b->Args({count, contexts, placement});
        }
    }
}
BENCHMARK(keyDownThroughRouting)->Apply(keyDownArgs);
BENCHMARK(keyDownListWalk)->Apply(keyDownArgs);

// The front window's title changes before every key down: each title pattern on the chord is searched again.
void keyDownTitleChanging(benchmark::State& state) {
    Fixture fixture(rules(state.range(0), titles, onChord), frontWindow());
    const cvn::InputEvent down = keyDown();
    cvn::ContextSnapshot first = frontWindow();
    cvn::ContextSnapshot second = first;
    second.windowTitle = "Quarterly Report - Document final";
    bool flip = false;
    bench::AllocationScope allocations;
    for (auto _ : state) {
        fixture.manager->updateContext((flip = !flip) ? second : first);
        cvn::InputEvent event = down;
        benchmark::DoNotOptimize(fixture.manager->handleEvent(event));
    }
    report(state, allocations);
}
BENCHMARK(keyDownTitleChanging)->ArgName("rules")->Arg(100)->Arg(1000);

void mouseMove(benchmark::State& state) {
    Fixture fixture(rules(state.range(0), titles, spread), frontWindow());
    cvn::InputEvent move;
    move.type = cvn::InputEventType::mouseMoved;
    double x = 0;
    bench::AllocationScope allocations;
    for (auto _ : state) {
        move.location = {x, 100};
        x = x > 1000 ? 0 : x + 1;
        benchmark::DoNotOptimize(fixture.manager->handleEvent(move));
    }
    report(state, allocations);
}
BENCHMARK(mouseMove)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
