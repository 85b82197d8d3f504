// The quick palette's costs: ranking 10,000 items for one query (the target is 2 ms; the palette itself holds at
// most a few hundred), the items' folding that a change of the sources costs, and the palette's opening on the
// offscreen platform up to its first paint (the rows built and ranked, the panel placed and drawn), on the
// simulated desktop with 50 history entries and 100 rules.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

#include "OffscreenApplication.hpp"
#include <QCursor>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Panels/PaletteItemBuilder.hpp"
#include "Corvane/App/Panels/PaletteRanker.hpp"
#include "Corvane/App/Panels/PanelStack.hpp"
#include "Corvane/App/Panels/QuickPalette.hpp"
#include "Corvane/App/QuietPanels.hpp"
#include "Corvane/Panels/QuickPaletteView.hpp"
#include "Corvane/Qt/PlainPanelWindowSystem.hpp"
#include "Corvane/Qt/QtScreenProvider.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace {

QApplication& application() { return cvn::bench::offscreenApplication(); }

const char* const kWords[] = {"report", "deploy", "staging", "meeting", "notes", "invoice", "toplantı", "çarşamba",
                              "window", "layout", "screenshot", "clipboard", "palette", "summary", "draft", "büyük"};

std::string phrase(int i, int words) {
    std::string text;
    for (int w = 0; w < words; ++w) {
        if (w) text += ' ';
        text += kWords[(i * 7 + w * 3) % std::size(kWords)];
    }
    return text + " " + std::to_string(i);
}

cvn::ClipboardEntry entry(std::string text) {
    return cvn::ClipboardEntry(cvn::Uuid::random(), cvn::ClipboardItemKind::text, std::move(text), std::nullopt,
                               std::nullopt, std::nullopt, {}, std::nullopt, std::string("Editor"), cvn::Date{},
                               false, {});
}

cvn::TriggerRule rule(int i) {
    cvn::TriggerRule made;
    made.id = cvn::Uuid::random();
    made.name = phrase(i, 3);
    made.trigger = cvn::TriggerKind::keySequence(";r" + std::to_string(i));
    made.context = cvn::AppContext::global();
    made.steps.push_back({cvn::Uuid::random(), true, cvn::ActionKind::snapWindow(cvn::SnapLayout::leftHalf)});
    return made;
}

// 10,000 rows: texts of a few words to a few hundred characters, one in twenty with Turkish letters.
std::vector<cvn::QuickPaletteItem> tenThousandItems() {
    std::vector<cvn::ClipboardEntry> history;
    for (int i = 0; i < 10000; ++i) history.push_back(entry(phrase(i, 2 + i % 40)));
    std::vector<cvn::QuickPaletteItem> items;
    for (const cvn::ClipboardEntry& e : history)
        items.push_back({"clip-" + e.id.string(), cvn::PaletteItemBuilder::clipboardTitle(e.textContent),
                         "Editor", "doc.plaintext", cvn::QuickPaletteItem::Category::clipboard, "Text", nullptr});
    return items;
}

void BM_RankTenThousand(benchmark::State& state, const char* query) {
    cvn::PaletteRanker ranker;
    ranker.setItems(tenThousandItems());
    std::size_t rows = 0;
    for (auto _ : state) {
        auto ranked = ranker.rank(query);
        rows = ranked.size();
        benchmark::DoNotOptimize(ranked);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_RankTenThousand, prefix, "report")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankTenThousand, subsequence, "dpl stg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankTenThousand, turkish, "çarş")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankTenThousand, nothing, "zzz")->Unit(benchmark::kMillisecond);

void BM_FoldTenThousand(benchmark::State& state) {
    const std::vector<cvn::QuickPaletteItem> items = tenThousandItems();
    for (auto _ : state) {
        cvn::PaletteRanker ranker;
        ranker.setItems(items);
        benchmark::DoNotOptimize(ranker);
    }
}
BENCHMARK(BM_FoldTenThousand)->Unit(benchmark::kMillisecond);

// The panels the state makes: the real palette, the rest quiet.
class PaletteFactory final : public cvn::QuietPanelFactory {
public:
    PaletteFactory(cvn::Executor& executor, const cvn::ScreenProvider& screens) : executor_(executor), screens_(screens) {}
    std::unique_ptr<cvn::QuickPaletteController> makeQuickPalette(std::weak_ptr<cvn::AppState> state) override {
        auto made = std::make_unique<Made>(executor_, screens_, std::move(state), windowSystem_, stack_);
        palette = made.get();
        return made;
    }
    struct Made final : cvn::QuickPaletteController {
        Made(cvn::Executor& executor, const cvn::ScreenProvider& screens, std::weak_ptr<cvn::AppState> state,
             cvn::PanelWindowSystem& windowSystem, cvn::PanelStack& stack)
            : twin(executor, screens, std::move(state)), view(twin, windowSystem, stack) {}
        void show() override { twin.show(); }
        bool isPanelVisible() const override { return twin.isPanelVisible(); }
        void removeDismissMonitors() override { twin.removeDismissMonitors(); }
        void orderOut() override { twin.orderOut(); }
        cvn::QuickPalette twin;
        cvn::QuickPaletteView view;
    };
    Made* palette = nullptr;

private:
    cvn::Executor& executor_;
    const cvn::ScreenProvider& screens_;
    cvn::PlainPanelWindowSystem windowSystem_;
    cvn::PanelStack stack_;
};

void BM_OpenToFirstPaint(benchmark::State& state) {
    application();
    std::string pattern = (std::filesystem::temp_directory_path() / "cvn-palette-bench-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    cvn::ManualExecutor executor;
    cvn::sim::SimulatedDesktop desktop{executor};
    cvn::QtScreenProvider screens{desktop.displays()};
    cvn::LanguageManager language{cvn::AppLanguage::en};
    cvn::MapEnvironment environment;
    environment.set("HOME", (folder / "home").string());
    environment.set("XDG_DATA_HOME", (folder / "data").string());
    {
        cvn::PresetStore store(executor, desktop.credentialStore(), environment,
                               cvn::PresetStoreOptions{folder / "config", true, &language});
        store.modify([](cvn::CVNConfiguration& c) {
            c.rules.clear();
            for (int i = 0; i < 100; ++i) c.rules.push_back(rule(i));
        });
        PaletteFactory panels(executor, screens);
        cvn::AppStateOptions options;
        options.dataFolder = folder / "data";
        options.cloudFolder = folder / "cloud";
        auto appState = cvn::AppState::create(store, desktop.ports(), executor, panels, language, std::move(options),
                                              environment, executor.clock());
        std::vector<cvn::ClipboardEntry> history;
        for (int i = 0; i < 50; ++i) history.push_back(entry(phrase(i, 6)));
        appState->setClipboardEntries(std::move(history));
        executor.runUntilIdle();
        QCursor::setPos(300, 300);
        for (auto _ : state) {
            panels.palette->twin.show();
            panels.palette->view.repaint();
            state.PauseTiming();
            panels.palette->twin.orderOut();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        appState.reset();
        executor.runUntilIdle();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
