// The panels' costs on the offscreen platform: a notice's show (its twin, the pill's measuring, placing and first
// paint; the target is 5 ms), and one more point on a trail already 100, 1,000 or 10,000 points long (the twin,
// the thinned copy of at most 4,096 points and its paint), each point followed by its frame; beside it the trail's
// drawing alone.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "OffscreenApplication.hpp"
#include <QCoreApplication>
#include <QCursor>
#include <cmath>
#include <memory>
#include <string>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Corvane/App/Panels/DrawingTrail.hpp"
#include "Corvane/App/Panels/HudNotice.hpp"
#include "Corvane/App/Panels/PanelStack.hpp"
#include "Corvane/Panels/DrawingTrailView.hpp"
#include "Corvane/Panels/HudPillView.hpp"
#include "Corvane/Qt/PlainPanelWindowSystem.hpp"
#include "Corvane/Qt/QtScreenProvider.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace {

QApplication& application() { return cvn::bench::offscreenApplication(); }

// A spiral outwards from (500, 450), its turns 12 apart and its points 3 apart: a long stroke that does not cover
// itself.
cvn::Point spiral(int i) {
    const double turn = 12, step = 3;
    // The arc length of r = a θ is about a θ² / 2; a = turn / 2π.
    const double a = turn / (2 * M_PI), theta = std::sqrt(2 * step * (i + 40) / a);
    return {500 + a * theta * std::cos(theta), 450 + a * theta * std::sin(theta)};
}

// The panels' surroundings: virtual time, the simulated desktop's screens through Qt's, no window system.
struct Panels {
    Panels() { application(); }
    cvn::ManualExecutor executor;
    cvn::sim::SimulatedDesktop desktop{executor};
    cvn::QtScreenProvider screens{desktop.displays()};
    cvn::PlainPanelWindowSystem windowSystem;
    cvn::PanelStack stack;
};

void BM_NoticeShow(benchmark::State& state) {
    Panels panels;
    cvn::HudNotice notice(panels.executor, panels.screens);
    cvn::HudPillView view(notice, panels.windowSystem, panels.stack);
    QCursor::setPos(300, 300);
    int n = 0;
    for (auto _ : state) {
        notice.show("Left Half " + std::to_string(++n % 10), std::string("Ctrl+Alt+K"), std::nullopt, false);
        QCoreApplication::processEvents();
    }
    state.SetLabel(std::to_string(view.width()) + " x " + std::to_string(view.height()));
}
BENCHMARK(BM_NoticeShow)->Unit(benchmark::kMillisecond);

// A trail of `length` points along the spiral, drawn once.
struct Trail {
    Trail(Panels& panels, int length)
        : trail(panels.executor, panels.screens), view(trail, panels.windowSystem, panels.stack) {
        trail.beginStroke(spiral(0));
        for (int i = 1; i < length; ++i) trail.appendPoint(spiral(i));
        panels.executor.advance(cvn::FloatingPanelModel::kFrameInterval);
        QCoreApplication::processEvents();
    }
    cvn::DrawingTrail trail;
    cvn::DrawingTrailView view;
};

void BM_TrailAppend(benchmark::State& state) {
    Panels panels;
    const auto length = static_cast<int>(state.range(0));
    Trail drawn(panels, length);
    int i = length;
    for (auto _ : state) {
        drawn.trail.appendPoint(spiral(i++));
        panels.executor.advance(cvn::FloatingPanelModel::kFrameInterval);
        QCoreApplication::processEvents();
    }
    state.counters["points"] = static_cast<double>(drawn.trail.points().size());
    state.counters["drawn"] = static_cast<double>(drawn.view.drawnPoints().size());
}
BENCHMARK(BM_TrailAppend)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The trail's drawing alone, once, at those lengths: what most of a point's cost is.
void BM_TrailDrawing(benchmark::State& state) {
    Panels panels;
    Trail drawn(panels, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(drawn.view.render(drawn.view.look()));
}
BENCHMARK(BM_TrailDrawing)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
