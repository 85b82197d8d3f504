// One pointer move of a running modifier-drag resize on the simulated desktop: the resized window's frame write and
// the writes of the neighbours docked against its moving edges, with the other listed windows looked at and left
// alone. The neighbour list is gathered when the session starts, outside the measured loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace {

constexpr std::uint64_t kResizeKeys = cvn::EventFlags::option | cvn::EventFlags::control | cvn::EventFlags::shift;

cvn::Rect rect(double x, double y, double width, double height) {
    return {{x, y}, {width, height}};
}

// `neighbours` windows of another application: a quarter docked to the right of the resized window, a quarter
// docked below it, the rest out of reach.
void resizeMove(benchmark::State& state) {
    cvn::ManualExecutor executor;
    cvn::sim::SimulatedDesktop desktop(executor);
    cvn::SnapEngine engine(desktop.accessibility(), desktop.workspace(), desktop.displays());
    auto others = desktop.launch({.identity = {"org.example.others", "Others"}});
    auto editor = desktop.launch({.identity = {"org.example.editor", "Editor"}});
    const auto neighbours = state.range(0);
    for (std::int64_t i = 0; i < neighbours; ++i) {
        cvn::Rect frame = rect(1000, 600 + i, 300, 200);
        if (i % 4 == 0) frame = rect(708, 100, 500, 400);
        if (i % 4 == 1) frame = rect(100, 508, 600, 300);
        desktop.openWindow(others, {.frame = frame});
    }
    desktop.openWindow(editor, {.frame = rect(100, 100, 600, 400)});
    desktop.bringToFront(editor);
    executor.runUntilIdle();

    engine.handleMouseMoved({690, 490}, kResizeKeys);
    if (!engine.activeModifierSession() ||
        engine.activeModifierSession()->siblings.size() != static_cast<std::size_t>(neighbours)) {
        state.SkipWithError("the session did not start with every neighbour");
        return;
    }

    std::int64_t moves = 0;
    for (auto _ : state) {
        // The pointer swings between two places so every move changes the edges.
        const double offset = (moves & 1) ? 60 : 40;
        engine.handleMouseMoved({690 + offset, 490 + offset / 2}, kResizeKeys);
        if ((++moves & 255) == 0) {
            state.PauseTiming();
            desktop.takeLog();  // the desktop logs every call; keep its memory flat
            state.ResumeTiming();
        }
    }
    state.counters["neighbours"] = static_cast<double>(neighbours);
}
BENCHMARK(resizeMove)->ArgName("neighbours")->Arg(0)->Arg(20);

}  // namespace
