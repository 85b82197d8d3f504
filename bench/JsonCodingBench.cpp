// Throughput of the model coding layer on a list of records.
#include <benchmark/benchmark.h>

#include "CVNKit/Models/UserPreferences.hpp"

namespace {

std::vector<cvn::UserPreferences> sample(std::size_t n) {
    std::vector<cvn::UserPreferences> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i].hasCompletedOnboarding = i % 2 == 0;
    return values;
}

void encodePreferences(benchmark::State& state) {
    auto values = sample(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto text = cvn::encodeJsonText(values);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(encodePreferences)->Arg(1000);

void decodePreferences(benchmark::State& state) {
    auto text = *cvn::encodeJsonText(sample(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        auto values = cvn::decodeJsonText<std::vector<cvn::UserPreferences>>(text);
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(decodePreferences)->Arg(1000);

}  // namespace
