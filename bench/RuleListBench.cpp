// The rule list of the keyboard page with 1,000 rules on the offscreen platform, in a scroll area as on the page:
// the list built (twin, adapter, view) and its visible part painted once; and one rule's switch flipped (the store's
// edit, the twin's rows made again and its one changed row announced, the adapter's notice) and painted again.
// Nothing is asserted about the times.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "OffscreenApplication.hpp"
#include <QListView>
#include <QPixmap>
#include <QScrollArea>
#include <cstdint>
#include <string>

#include "Corvane/App/Authoring/RuleListModel.hpp"
#include "Corvane/Authoring/RuleListSection.hpp"
#include "LaunchedState.hpp"

namespace {

constexpr int kRules = 1000;

QApplication& application() { return cvn::bench::offscreenApplication(); }

std::vector<cvn::TriggerRule> chordRules() {
    std::vector<cvn::TriggerRule> rules;
    for (int i = 0; i < kRules; ++i) {
        cvn::TriggerRule rule;
        rule.id = cvn::Uuid::random();
        rule.name = "rule " + std::to_string(i);
        rule.trigger = cvn::TriggerKind::keyboardShortcut({static_cast<std::uint16_t>(i % 100),
                                                           cvn::CVNModifierFlags::command, "K",
                                                           cvn::KeyPressMode::singlePress});
        rule.context = cvn::AppContext::global();
        rule.steps.push_back(cvn::ActionStep{cvn::Uuid::random(), true, cvn::ActionKind::showHUD(rule.name)});
        rules.push_back(std::move(rule));
    }
    return rules;
}

// The state with 1,000 keyboard rules, and the offscreen platform to paint on.
struct Launched : bench::LaunchedState {
    Launched()
        : LaunchedState("rule-list", ((void)application(), [](cvn::CVNConfiguration& c) { c.rules = chordRules(); })) {}
};

// The section in the page's scroll area, 760 × 800: what shows is painted, as in the window.
struct Shown {
    QScrollArea area;
    explicit Shown(cvn::RuleListModel& model) {
        area.setWidgetResizable(true);
        area.setWidget(new cvn::RuleListSection(model));
        area.resize(760, 800);
    }
};

void paint(Shown& shown, QPixmap& target) {
    shown.area.render(&target);
}

void BM_BuildAndPaint(benchmark::State& bench) {
    Launched launched;
    QPixmap target(760, 800);
    for (auto _ : bench) {
        cvn::RuleListModel model(*launched.state, "triggers.keyboardRulesTitle",
                                 {cvn::TriggerCategory::keyboard, cvn::TriggerCategory::keySequence});
        Shown shown(model);
        paint(shown, target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_BuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_FlipOneSwitchAndRepaint(benchmark::State& bench) {
    Launched launched;
    cvn::RuleListModel model(*launched.state, "triggers.keyboardRulesTitle",
                             {cvn::TriggerCategory::keyboard, cvn::TriggerCategory::keySequence});
    Shown shown(model);
    QPixmap target(760, 800);
    paint(shown, target);
    const cvn::Uuid id = model.rows()[3].id;
    for (auto _ : bench) {
        model.toggle(id);
        paint(shown, target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_FlipOneSwitchAndRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
