// Cost of one keystroke in the typed-sequence detector, which runs on the event tap's thread for every key, with
// the heap allocations one keystroke costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"

namespace {

// ";" and the number in letters, so sequences end in the letters the typing below uses.
std::string letters(std::size_t i) {
    std::string out = ";";
    do {
        out.push_back(static_cast<char>('a' + i % 26));
        i /= 26;
    } while (i > 0);
    return out;
}

void typeAlong(benchmark::State& state, cvn::KeySequenceDetector& detector) {
    const std::string typed = "the quick brown fox jumps over the lazy dog, ";
    std::size_t next = 0;
    cvn::Duration now{};
    bench::AllocationScope allocations;
    for (auto _ : state) {
        now += std::chrono::milliseconds(50);
        auto hit = detector.appendCharacter(std::string_view(&typed[next], 1), now);
        benchmark::DoNotOptimize(hit);
        next = (next + 1) % typed.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs/event"] =
        benchmark::Counter(static_cast<double>(allocations.count()), benchmark::Counter::kAvgIterations);
}

// Snippets and rules, `count` of each.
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
    typeAlong(state, detector);
}
BENCHMARK(keystrokeWithFullBuffer)->Arg(10)->Arg(200);

// Key-sequence rules only, ending in the letters being typed, so every keystroke has candidates to compare.
void typedCharacter(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<cvn::TriggerRule> rules(count);
    for (std::size_t i = 0; i < count; ++i) {
        rules[i].id = cvn::Uuid::random();
        rules[i].trigger = cvn::TriggerKind::keySequence(letters(i));
    }
    cvn::KeySequenceDetector detector;
    detector.update(rules, {}, {});
    typeAlong(state, detector);
}
BENCHMARK(typedCharacter)->ArgName("sequences")->Arg(1000);

}  // namespace
