// The rule list of the keyboard page with 1,000 rules on the offscreen platform: the list built (twin, adapter,
// view) and painted once; and one rule's switch flipped (the store's edit, the twin's one changed row, the
// adapter's notice) and the list painted again. Nothing is asserted about the times.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QListView>
#include <QPixmap>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Authoring/RuleListModel.hpp"
#include "Corvane/App/QuietPanels.hpp"
#include "Corvane/Authoring/RuleListSection.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace {

constexpr int kRules = 1000;

QApplication& application() {
    static int argc = 3;
    static char name[] = "RuleListBench", platform[] = "-platform", offscreen[] = "offscreen";
    static char* argv[] = {name, platform, offscreen, nullptr};
    static QApplication app(argc, argv);
    return app;
}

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

// The state with 1,000 keyboard rules on the simulated desktop, in a folder of its own.
struct Launched {
    std::filesystem::path folder;
    cvn::ManualExecutor executor;
    cvn::sim::SimulatedDesktop desktop{executor};
    cvn::LanguageManager language{cvn::AppLanguage::en};
    cvn::MapEnvironment environment;
    std::unique_ptr<cvn::PresetStore> store;
    cvn::QuietPanelFactory panels;
    std::shared_ptr<cvn::AppState> state;

    Launched() {
        application();
        std::string pattern = (std::filesystem::temp_directory_path() / "cvn-rule-list-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        environment.set("HOME", (folder / "home").string());
        environment.set("XDG_DATA_HOME", (folder / "data").string());
        store = std::make_unique<cvn::PresetStore>(executor, desktop.credentialStore(), environment,
                                                   cvn::PresetStoreOptions{folder / "config", true, &language});
        store->modify([](cvn::CVNConfiguration& c) { c.rules = chordRules(); });
        cvn::AppStateOptions options;
        options.dataFolder = folder / "data";
        options.cloudFolder = folder / "cloud";
        state = cvn::AppState::create(*store, desktop.ports(), executor, panels, language, std::move(options),
                                      environment, executor.clock());
        executor.runUntilIdle();
    }
    ~Launched() {
        state.reset();
        executor.runUntilIdle();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// The section's visible part: 760 wide, the first rows of the list.
void paint(cvn::RuleListSection& section, QPixmap& target) {
    section.render(&target);
}

void BM_BuildAndPaint(benchmark::State& bench) {
    Launched launched;
    QPixmap target(760, 800);
    for (auto _ : bench) {
        cvn::RuleListModel model(*launched.state, "triggers.keyboardRulesTitle",
                                 {cvn::TriggerCategory::keyboard, cvn::TriggerCategory::keySequence});
        cvn::RuleListSection section(model);
        section.resize(760, 800);
        paint(section, target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_BuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_FlipOneSwitchAndRepaint(benchmark::State& bench) {
    Launched launched;
    cvn::RuleListModel model(*launched.state, "triggers.keyboardRulesTitle",
                             {cvn::TriggerCategory::keyboard, cvn::TriggerCategory::keySequence});
    cvn::RuleListSection section(model);
    section.resize(760, 800);
    QPixmap target(760, 800);
    paint(section, target);
    const cvn::Uuid id = model.rows()[3].id;
    for (auto _ : bench) {
        model.toggle(id);
        paint(section, target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_FlipOneSwitchAndRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
