// One recognition against the eight built-in shapes and a hundred custom ones.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "CVNKit/Input/DrawingRecognizer.hpp"

namespace {

// A wobbly closed loop; `seed` varies its shape.
std::vector<cvn::Point> loop(int points, double seed) {
    std::vector<cvn::Point> result;
    for (int i = 0; i < points; ++i) {
        const double a = i * 2 * std::numbers::pi / (points - 1);
        const double r = 80 + 20 * std::sin(3 * a + seed);
        result.push_back({100 + r * std::cos(a), 100 + r * std::sin(a) * (1 + 0.01 * seed)});
    }
    return result;
}

void recognizeWithCustomTemplates(benchmark::State& state) {
    std::vector<cvn::DrawingTemplateRecord> custom;
    for (int i = 0; i < state.range(0); ++i)
        custom.push_back({cvn::Uuid::random(), "Custom " + std::to_string(i), loop(40, i)});
    const cvn::DrawingRecognizer recognizer(custom);
    const auto stroke = loop(120, 0.5);
    for (auto _ : state) {
        auto result = recognizer.recognize(stroke, 0.72);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(recognizeWithCustomTemplates)->Arg(100)->Unit(benchmark::kMicrosecond);

void buildRecognizer(benchmark::State& state) {
    std::vector<cvn::DrawingTemplateRecord> custom;
    for (int i = 0; i < state.range(0); ++i) custom.push_back({cvn::Uuid::random(), "Custom", loop(40, i)});
    for (auto _ : state) {
        cvn::DrawingRecognizer recognizer(custom);
        benchmark::DoNotOptimize(recognizer);
    }
}
BENCHMARK(buildRecognizer)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
