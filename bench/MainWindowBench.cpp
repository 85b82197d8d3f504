// The main window's costs on the offscreen platform with 1,000 rules in the configuration: the shell built (its
// twin, the sidebar's, the top row, the router's first page) and first painted (the target is 150 ms); a change
// of section (the old page gone, the new one built and painted); and a press of the language button (the document
// written, every text of the window anew, the state's coalesced sync, the repaint).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "OffscreenApplication.hpp"
#include <QCoreApplication>
#include <QEvent>
#include <cstdint>
#include <memory>
#include <string>

#include "Corvane/App/Windows/MainWindowModel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Windows/MainWindowTopRow.hpp"
#include "Corvane/Windows/MainWindowView.hpp"
#include "LaunchedState.hpp"

namespace {

constexpr int kRules = 1000;

QApplication& application() { return cvn::bench::offscreenApplication(); }

std::vector<cvn::TriggerRule> rules() {
    std::vector<cvn::TriggerRule> made;
    for (int i = 0; i < kRules; ++i) {
        cvn::TriggerRule rule;
        rule.id = cvn::Uuid::random();
        rule.name = "rule " + std::to_string(i);
        rule.trigger = cvn::TriggerKind::keyboardShortcut(
            {static_cast<std::uint16_t>(i % 100), cvn::CVNModifierFlags::command | cvn::CVNModifierFlags::option, "K",
             cvn::KeyPressMode::singlePress});
        rule.context = cvn::AppContext::global();
        rule.steps.push_back(cvn::ActionStep{cvn::Uuid::random(), true, cvn::ActionKind::showHUD(rule.name)});
        made.push_back(std::move(rule));
    }
    return made;
}

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The launched state in pro mode with the rules synced once.
struct Launched : bench::LaunchedState {
    Launched()
        : LaunchedState("main-window", [](cvn::CVNConfiguration& c) {
              c.rules = rules();
              c.preferences.uiMode = cvn::UIMode::pro;
              c.preferences.hasCompletedOnboarding = true;
          }) {}
};

// The window over it, shown, with its first page.
struct Shown {
    Shown() : model(*launched.state), window(model) {
        window.show();
        settle();
    }
    QApplication& app = application();
    Launched launched;
    cvn::MainWindowModel model;
    cvn::MainWindowView window;
};

void BM_ShellBuiltAndFirstPainted(benchmark::State& bench) {
    application();
    Launched launched;
    for (auto _ : bench) {
        cvn::MainWindowModel model(*launched.state);
        cvn::MainWindowView window(model);
        window.show();
        QImage painted = window.grab().toImage();
        benchmark::DoNotOptimize(painted.bits());
        window.hide();
    }
    settle();
    bench.SetLabel(std::to_string(launched.store->configuration().rules.size()) + " rules");
}
BENCHMARK(BM_ShellBuiltAndFirstPainted)->Unit(benchmark::kMillisecond);

void BM_SectionChangedAndPainted(benchmark::State& bench) {
    Shown shown;
    int n = 0;
    for (auto _ : bench) {
        shown.launched.state->setSelectedSection(cvn::kAllSidebarSections[static_cast<std::size_t>(++n % 10)]);
        QImage painted = shown.window.grab().toImage();
        benchmark::DoNotOptimize(painted.bits());
        settle();
    }
}
BENCHMARK(BM_SectionChangedAndPainted)->Unit(benchmark::kMillisecond);

void BM_LanguageButtonPressed(benchmark::State& bench) {
    Shown shown;
    for (auto _ : bench) {
        shown.window.topRow()->languageButton()->click();
        shown.launched.executor.runUntilIdle();
        QImage painted = shown.window.grab().toImage();
        benchmark::DoNotOptimize(painted.bits());
    }
}
BENCHMARK(BM_LanguageButtonPressed)->Unit(benchmark::kMillisecond);

}  // namespace
