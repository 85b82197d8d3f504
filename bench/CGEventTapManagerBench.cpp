// The tap's per-event cost: one key press and one mouse move through the routing, with 10, 100 and 1,000 rules
// (a mix of app-specific and global chords and buttons, titles included), none of which the events match.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"

namespace {

// A port that takes everything and posts nowhere: only the routing is measured.
class NullTap final : public cvn::InputTap {
public:
    cvn::InputTapCapabilities capabilities() const override { return {}; }
    cvn::Result<std::unique_ptr<cvn::ActiveTap>> createTap(cvn::InputEventMask, cvn::TapCallback) override {
        return cvn::fail(cvn::kInputTapErrorDomain, 3, "not here");
    }
    cvn::Status postKeyboard(const cvn::KeyboardPost&) override { return {}; }
    cvn::Status postMouse(const cvn::MousePost&) override { return {}; }
    cvn::Status postScroll(const cvn::ScrollPost&) override { return {}; }
};

std::vector<cvn::TriggerRule> rules(int count) {
    std::vector<cvn::TriggerRule> out;
    for (int i = 0; i < count; ++i) {
        cvn::TriggerRule rule;
        rule.id = cvn::Uuid::random();
        rule.name = "rule " + std::to_string(i);
        if (i % 2 == 0) {
            rule.trigger = cvn::TriggerKind::keyboardShortcut(
                {static_cast<std::uint16_t>(i % 50), cvn::CVNModifierFlags::command | cvn::CVNModifierFlags::option,
                 "K", cvn::KeyPressMode::singlePress});
        } else {
            rule.trigger = cvn::TriggerKind::mouseButton(cvn::MouseButtonType::button5, cvn::CVNModifierFlags::shift);
        }
        if (i % 3 == 0) {
            rule.context.scope = cvn::AppContext::Scope::specificApps;
            rule.context.bundleIdentifiers = {"org.example.app" + std::to_string(i)};
            rule.context.windowTitleRegex = "Document.*" + std::to_string(i);
        }
        out.push_back(std::move(rule));
    }
    return out;
}

struct Fixture {
    NullTap tap;
    cvn::VirtualClock clock;
    cvn::ManualExecutor executor{clock};
    cvn::ManualExecutor ticks{clock};
    std::shared_ptr<cvn::CGEventTapManager> manager;

    explicit Fixture(int ruleCount) {
        cvn::CGEventTapManager::Callbacks callbacks([](const cvn::TriggerRule& rule) { benchmark::DoNotOptimize(rule); });
        callbacks.onMouseMoved = [](cvn::Point p, std::uint64_t) { benchmark::DoNotOptimize(p); };
        callbacks.onTypedCharacter = [](const std::string& text) { benchmark::DoNotOptimize(text); };
        manager = cvn::CGEventTapManager::create({tap, executor, clock, &ticks}, std::move(callbacks));
        manager->updateRules(rules(ruleCount));
        cvn::ContextSnapshot context;
        context.activeBundleID = "org.example.app3";
        context.windowTitle = "Document 3";
        manager->updateContext(context);
    }
};

void keyPress(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        cvn::InputEvent down;
        down.type = cvn::InputEventType::keyDown;
        down.keyCode = 0;
        down.text = "a";
        benchmark::DoNotOptimize(fixture.manager->handleEvent(down));
        cvn::InputEvent up = down;
        up.type = cvn::InputEventType::keyUp;
        benchmark::DoNotOptimize(fixture.manager->handleEvent(up));
    }
}
BENCHMARK(keyPress)->Arg(10)->Arg(100)->Arg(1000);

void mouseMove(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    cvn::InputEvent move;
    move.type = cvn::InputEventType::mouseMoved;
    double x = 0;
    for (auto _ : state) {
        move.location = {x, 100};
        x = x > 1000 ? 0 : x + 1;
        benchmark::DoNotOptimize(fixture.manager->handleEvent(move));
    }
}
BENCHMARK(mouseMove)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
