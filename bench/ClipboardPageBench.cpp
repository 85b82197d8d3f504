// The clipboard page on the offscreen platform over a history of 100,000 rows (a real history file):
// - "lorem ipsum" typed into the search field key by key, one key an iteration: the query (the one before it
//   cancelled), its first page read off the main thread, and the rows that show painted (aimed at ≤ 16 ms a key);
// - the empty query's list scrolled to its end until all 250 rows are read (each further page through fetchMore);
// - the snippets tab with 1,000 snippets built and painted.
// Nothing is asserted about the times.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"
#include "Corvane/App/Pages/ClipboardPageModel.hpp"
#include "Corvane/Pages/ClipboardHistoryList.hpp"
#include "Corvane/Pages/ClipboardPageView.hpp"
#include "Corvane/Pages/SnippetsTabView.hpp"
#include "LaunchedState.hpp"
#include "OffscreenApplication.hpp"

namespace {

using namespace std::chrono_literals;

constexpr int kRows = 100'000;
constexpr int kSnippets = 1000;
constexpr int kWidth = 1080, kHeight = 1000;

QApplication& application() { return cvn::bench::offscreenApplication(); }

std::vector<cvn::SnippetItem> snippets() {
    std::vector<cvn::SnippetItem> out;
    for (int i = 0; i < kSnippets; ++i)
        out.push_back({cvn::Uuid::random(), ";s" + std::to_string(i), "snippet " + std::to_string(i),
                       "the expansion of snippet " + std::to_string(i), i % 3 != 0});
    return out;
}

// The launched state, its history filled once with rows of made-up text (every 40th holds "lorem ipsum").
struct Launched : bench::LaunchedState {
    Launched()
        : LaunchedState("clipboard-page", ((void)application(), [](cvn::CVNConfiguration& c) { c.snippets = snippets(); })) {
        const char* words[] = {"dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "tempor",
                               "labore", "magna", "aliqua", "veniam", "nostrud", "ullamco", "laboris", "nisi"};
        auto* database = state->clipboardDatabase();
        for (int i = 0; i < kRows; ++i) {
            std::string text = i % 40 == 0 ? "lorem ipsum " : "";
            for (int w = 0; w < 6; ++w) text += std::string(words[(i * 7 + w * 3) % 16]) + " ";
            text += std::to_string(i);
            cvn::ClipboardEntry entry(cvn::Uuid::random(), cvn::ClipboardItemKind::text, text, std::nullopt,
                                      std::nullopt, std::nullopt, {}, std::nullopt, std::string("Writer"),
                                      cvn::Date{} + std::chrono::seconds(1'700'000'000 + i), i % 997 == 0, {});
            (void)database->insertOrBump(entry, 0);
        }
    }
};

Launched& launched() {
    static Launched instance;
    return instance;
}

// The page as the window shows it.
struct Page {
    cvn::ClipboardPageModel model;
    cvn::ClipboardPageView view;
    QPixmap target{kWidth, kHeight};

    Page() : model(*launched().state), view(model) {
        view.resize(kWidth, kHeight);
        view.show();
        settle();
    }
    void settle() {
        launched().executor.runUntil([&] { return model.hasLoaded(); }, 10s);
        application().processEvents();
    }
    void paintList() {
        view.historyList()->viewport()->render(&target);
        benchmark::DoNotOptimize(target);
    }
};

void BM_TypeLoremIpsumKeyByKey(benchmark::State& bench) {
    Page page;
    const std::string typed = "lorem ipsum";
    std::size_t at = 0;
    for (auto _ : bench) {
        at = at % typed.size() + 1;
        page.model.setSearchQuery(typed.substr(0, at));
        page.settle();
        page.paintList();
    }
    bench.counters["rows"] = static_cast<double>(page.model.entryCount());
}
BENCHMARK(BM_TypeLoremIpsumKeyByKey)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ScrollToRow250(benchmark::State& bench) {
    Page page;
    for (auto _ : bench) {
        page.model.reload();
        page.settle();
        QListView* list = page.view.historyList();
        while (page.model.entryCount() < std::size_t(cvn::ClipboardPageModel::kListLimit)) {
            const std::size_t before = page.model.entryCount();
            // At the end the view asks its model for more; the model's own call when the list cannot scroll.
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            application().processEvents();
            if (page.model.entryCount() == before) page.view.historyModel()->fetchMore({});
            if (!launched().executor.runUntil([&] { return page.model.entryCount() > before; }, 10s)) {
                bench.SkipWithError("the list read no further page");
                return;
            }
            application().processEvents();
        }
        page.paintList();
    }
    bench.counters["rows"] = static_cast<double>(page.model.entryCount());
}
BENCHMARK(BM_ScrollToRow250)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ThousandSnippetsBuiltAndPainted(benchmark::State& bench) {
    cvn::ClipboardPageModel model(*launched().state);
    QPixmap target(kWidth, 800);
    for (auto _ : bench) {
        cvn::SnippetsTabView tab(model);
        tab.resize(kWidth, 800);
        tab.render(&target);
        benchmark::DoNotOptimize(target);
    }
    bench.counters["snippets"] = static_cast<double>(model.snippets().size());
}
BENCHMARK(BM_ThousandSnippetsBuiltAndPainted)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
