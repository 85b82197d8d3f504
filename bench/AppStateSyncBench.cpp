// The application state's configuration sync with 1,000 rules on the simulated desktop, after one rule's name
// changed: what every keystroke in the rule editor costs now that the state follows the store itself. Beside it,
// the share that is the tap's rules and interest update, and the whole keystroke (the store's edit, the coalesced
// job and its sync).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppState.hpp"
#include "LaunchedState.hpp"

namespace {

constexpr int kRules = 1000;

// 1,000 distinct chords: 100 keys under ten sets of modifiers, each rule showing a notice.
std::vector<cvn::TriggerRule> chordRules() {
    using M = cvn::CVNModifierFlags;
    const M sets[] = {M::command | M::option,  M::command | M::shift,   M::control | M::option,
                      M::control | M::shift,   M::command | M::control, M::option | M::shift,
                      M::command | M::option | M::shift, M::control | M::option | M::shift,
                      M::command | M::control | M::option, M::command | M::control | M::shift};
    std::vector<cvn::TriggerRule> rules;
    for (int i = 0; i < kRules; ++i) {
        cvn::TriggerRule rule;
        rule.id = cvn::Uuid::random();
        rule.name = "rule " + std::to_string(i);
        rule.trigger = cvn::TriggerKind::keyboardShortcut(
            {static_cast<std::uint16_t>(i % 100), sets[i / 100], "K", cvn::KeyPressMode::singlePress});
        rule.context = cvn::AppContext::global();
        rule.steps.push_back(cvn::ActionStep{cvn::Uuid::random(), true, cvn::ActionKind::showHUD(rule.name)});
        rules.push_back(std::move(rule));
    }
    return rules;
}

// The state after launching, with the tap running and the rules synced once.
struct Launched : bench::LaunchedState {
    Launched() : LaunchedState("sync", [](cvn::CVNConfiguration& c) { c.rules = chordRules(); }) {}
    int renames = 0;

    // One keystroke in the name field of a rule in the middle of the list.
    void rename() {
        const int n = ++renames;
        store->modify([n](cvn::CVNConfiguration& c) { c.rules[kRules / 2].name = "renamed " + std::to_string(n); });
    }
};

// The coalesced job's comparison and the sync it runs; the edit itself is left out.
void syncAfterRename(benchmark::State& bench) {
    Launched launched;
    if (!launched.state->eventTapManager().isRunning()) bench.SkipWithError("the tap did not start");
    for (auto _ : bench) {
        bench.PauseTiming();
        launched.rename();
        bench.ResumeTiming();
        launched.executor.runUntilIdle();
    }
    bench.counters["rules"] = kRules;
}
BENCHMARK(syncAfterRename)->Unit(benchmark::kMicrosecond);

// Of that, what the tap takes: the effective rule list, the tap's rule set and its interest declared again.
void tapRulesAndInterest(benchmark::State& bench) {
    Launched launched;
    cvn::CGEventTapManager& tap = launched.state->eventTapManager();
    for (auto _ : bench) {
        bench.PauseTiming();
        launched.rename();
        const cvn::CVNConfiguration configuration = launched.store->configuration();
        bench.ResumeTiming();
        tap.updateRules(cvn::AppState::effectiveRules(configuration));
    }
    launched.executor.runUntilIdle();
    bench.counters["interest"] = static_cast<double>(tap.currentInterest().size());
}
BENCHMARK(tapRulesAndInterest)->Unit(benchmark::kMicrosecond);

// The whole keystroke: the store's edit (its copy and its save scheduled), the job and its sync.
void keystrokeInTheRuleEditor(benchmark::State& bench) {
    Launched launched;
    for (auto _ : bench) {
        launched.rename();
        launched.executor.runUntilIdle();
    }
}
BENCHMARK(keystrokeInTheRuleEditor)->Unit(benchmark::kMicrosecond);

}  // namespace
