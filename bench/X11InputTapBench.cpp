// Interest updates of the X11 input tap, which run on its thread while every key of the session waits: 1,000
// chords (about 4,000 grabs with the Caps Lock and Num Lock variants) taken from nothing, and a change of one chord
// among them. Runs on an Xvfb of its own; skips, saying why, where none can start.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/X11/X11InputTap.hpp"
#include "tests/desktop/XTapFixtures.hpp"

namespace {

using cvn::InterestItem;

struct Session {
    std::unique_ptr<cvn::test::PrivateXServer> server = std::make_unique<cvn::test::PrivateXServer>();
    std::unique_ptr<cvn::linux_backend::X11InputTap> backend;
    std::unique_ptr<cvn::ActiveTap> tap;
    std::string skipReason;

    Session() {
        if (!server->display()) {
            skipReason = "no X server of its own: " + server->failure();
            return;
        }
        auto opened = cvn::linux_backend::X11InputTap::open(cvn::MapEnvironment{{"DISPLAY", *server->display()}});
        if (!opened) {
            skipReason = "the tap cannot open the X server: " + opened.error().description;
            return;
        }
        backend = std::move(opened).value();
        auto created =
            backend->createTap(cvn::kEveryInputEvent, [](cvn::InputEvent&) { return cvn::TapVerdict::pass; });
        if (!created) {
            skipReason = "no tap: " + created.error().description;
            return;
        }
        tap = std::move(created).value();
    }
    ~Session() {
        tap.reset();
        backend.reset();
    }
};

Session& session() {
    static Session shared;
    return shared;
}

// The shared tap, or none once the benchmark is marked skipped with the reason.
cvn::ActiveTap* tapOrSkip(benchmark::State& state) {
    Session& s = session();
    if (!s.tap) state.SkipWithError(s.skipReason.c_str());
    return s.tap.get();
}

bool allGranted(const std::vector<cvn::InterestAnswer>& answers) {
    for (const auto& answer : answers)
        if (!answer.granted || !answer.refusedLockStates.empty()) return false;
    return true;
}

void interestOfAThousandChords(benchmark::State& state) {
    cvn::ActiveTap* tap = tapOrSkip(state);
    if (!tap) return;
    const std::vector<InterestItem> items = cvn::test::manyChords(1000);
    for (auto _ : state) {
        auto answers = tap->setInterest(items);
        state.PauseTiming();
        if (!allGranted(answers)) state.SkipWithError("a chord was refused");
        (void)tap->setInterest({});
        state.ResumeTiming();
    }
}
BENCHMARK(interestOfAThousandChords)->Unit(benchmark::kMillisecond);

void oneChordChangeAmongAThousand(benchmark::State& state) {
    cvn::ActiveTap* tap = tapOrSkip(state);
    if (!tap) return;
    const std::vector<InterestItem> items = cvn::test::manyChords(1000);
    std::vector<InterestItem> changed = items;
    changed[500] = InterestItem::chord(40, cvn::CVNModifierFlags::command | cvn::CVNModifierFlags::option |
                                               cvn::CVNModifierFlags::control | cvn::CVNModifierFlags::shift);
    (void)tap->setInterest(items);
    bool flip = false;
    for (auto _ : state) {
        auto answers = tap->setInterest(flip ? items : changed);
        benchmark::DoNotOptimize(answers);
        flip = !flip;
    }
    (void)tap->setInterest({});
}
BENCHMARK(oneChordChangeAmongAThousand)->Unit(benchmark::kMicrosecond);

}  // namespace
