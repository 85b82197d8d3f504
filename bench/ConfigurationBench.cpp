// Reading and writing a whole configuration document with many rules, as the store does on
// every load and save.
#include <benchmark/benchmark.h>

#include <string>

#include "CVNKit/Models/CVNConfiguration.hpp"

namespace {

cvn::CVNConfiguration sample(std::size_t ruleCount) {
    cvn::CVNConfiguration document = cvn::CVNConfiguration::fresh();
    document.rules.clear();
    for (std::size_t i = 0; i < ruleCount; ++i) {
        cvn::TriggerRule rule = cvn::CVNConfiguration::starterRules()[i % 4];
        rule.id = cvn::Uuid::random();
        rule.name = "Rule " + std::to_string(i);
        rule.steps.push_back(
            {cvn::Uuid::random(), true, cvn::ActionKind::showHUD("Done", "rule " + std::to_string(i))});
        rule.steps.push_back(
            {cvn::Uuid::random(), true,
             cvn::ActionKind::conditional(cvn::ConditionKind::isDarkMode(true),
                                          {{cvn::Uuid::random(), true, cvn::ActionKind::delay(50)}}, {})});
        document.rules.push_back(std::move(rule));
    }
    return document;
}

void encodeConfiguration(benchmark::State& state) {
    const auto document = sample(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto text = cvn::encodeJsonText(document, cvn::JsonTextStyle::pretty);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(encodeConfiguration)->Arg(0)->Arg(200);

void decodeConfiguration(benchmark::State& state) {
    const auto text =
        *cvn::encodeJsonText(sample(static_cast<std::size_t>(state.range(0))), cvn::JsonTextStyle::pretty);
    for (auto _ : state) {
        auto document = cvn::decodeJsonText<cvn::CVNConfiguration>(text);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(decodeConfiguration)->Arg(0)->Arg(200);

}  // namespace
