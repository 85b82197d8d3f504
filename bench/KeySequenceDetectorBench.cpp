// Cost of one keystroke in the typed-sequence detector, which runs on the event tap's thread for every key.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CVNKit/Input/KeySequenceDetector.hpp"

namespace {

void keystrokeWithFullBuffer(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<cvn::SnippetItem> snippets(count);
    std::vector<cvn::TriggerRule> rules(count);
    for (std::size_t i = 0; i < count; ++i) {
        snippets[i].id = cvn::Uuid::random();
        snippets[i].trigger = ";s" + std::to_string(i) + "\u00e9";
        rules[i].id = cvn::Uuid::random();
        rules[i].trigger = cvn::TriggerKind::keySequence(";r" + std::to_string(i));
    }
    cvn::KeySequenceDetector detector;
    detector.update(rules, snippets, {});
    const std::string typed = "the quick brown fox jumps over the lazy dog; ";
    std::size_t next = 0;
    cvn::Duration now{};
    for (auto _ : state) {
        now += std::chrono::milliseconds(50);
        auto hit = detector.appendCharacter(std::string_view(&typed[next], 1), now);
        benchmark::DoNotOptimize(hit);
        next = (next + 1) % typed.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(keystrokeWithFullBuffer)->Arg(10)->Arg(200);

}  // namespace
