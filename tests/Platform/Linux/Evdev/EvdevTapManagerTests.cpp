// The event tap manager and its engines over the evdev tap, with fixture devices: what the user's keys do on the
// output device once rules, the Hyper key and the scroll engine have had their say.

#include <gtest/gtest.h>

#include <algorithm>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/InputTestSupport.hpp"
#include "EvdevFixtures.hpp"
#include "Platform/Linux/Evdev/EvdevInputTap.hpp"
#include "Platform/Linux/Evdev/EvdevTranslator.hpp"

namespace cvn::linux_backend {
namespace {

using test::key;
using test::rel;
using test::syn;
using Motions = std::vector<std::pair<std::uint16_t, std::int32_t>>;

Motions keyMotions(const std::vector<input_event>& records) {
    Motions out;
    for (const auto& r : records)
        if (r.type == EV_KEY) out.emplace_back(r.code, r.value);
    return out;
}

class EvdevTapManager : public ::testing::Test {
protected:
    EvdevTapManager() : executor(clock), ticks(clock) {
        keyboard = desk.add("/dev/input/event2", test::keyboardCapabilities());
        mouse = desk.add("/dev/input/event5", test::mouseCapabilities());
        EvdevInputTapOptions options;
        options.keymap = EvdevKeymap::compile({"evdev", "pc105", "us", "", ""}, "");
        options.followSuspend = false;
        input = std::make_unique<EvdevInputTap>(desk.folder(), options);
        manager = CGEventTapManager::create(
            {*input, executor, clock, &ticks},
            CGEventTapManager::Callbacks([this](const TriggerRule& rule) { fired.add(rule.name); }));
        manager->updateEdgeSliders(EdgeSlidersConfig{}, {});
    }
    ~EvdevTapManager() override {
        manager.reset();
        input.reset();
    }

    test::FixtureDesk desk;
    std::shared_ptr<test::FixtureNode> keyboard;
    std::shared_ptr<test::FixtureNode> mouse;
    VirtualClock clock;
    ManualExecutor executor;
    ManualExecutor ticks;
    cvn::test::Recorder<std::string> fired;
    std::unique_ptr<EvdevInputTap> input;
    std::shared_ptr<CGEventTapManager> manager;
};

TEST_F(EvdevTapManager, AChordThatFiresARuleNeverReachesTheDesktop) {
    manager->updateRules({cvn::test::keyRule("reload", KeyPressMode::singlePress)});  // ⌘R: Control+R here
    ASSERT_TRUE(manager->start());
    keyboard->send({key(KEY_LEFTCTRL, 1), syn(), key(KEY_R, 1), syn(), key(KEY_R, 0), syn(), key(KEY_LEFTCTRL, 0),
                    syn(), key(KEY_E, 1), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_E, 1));
    EXPECT_EQ(fired.values(), std::vector<std::string>{"reload"});
    EXPECT_EQ(keyMotions(desk.sink().all()), (Motions{{KEY_LEFTCTRL, 1}, {KEY_LEFTCTRL, 0}, {KEY_E, 1}}));
}

TEST_F(EvdevTapManager, TheHyperKeyChangesChordsInFlightAndATapOfItSendsEscape) {
    manager->updateHyperKeyConfig(HyperKeyConfig{true, 57, true});
    ASSERT_TRUE(manager->start());
    keyboard->send(
        {key(KEY_CAPSLOCK, 1), syn(), key(KEY_T, 1), syn(), key(KEY_T, 0), syn(), key(KEY_CAPSLOCK, 0), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_LEFTMETA, 0));
    // Caps lock itself never reaches the desktop; T goes with the four modifiers, which go with the Hyper key.
    EXPECT_EQ(keyMotions(desk.sink().all()), (Motions{{KEY_LEFTSHIFT, 1},
                                                      {KEY_LEFTCTRL, 1},
                                                      {KEY_LEFTALT, 1},
                                                      {KEY_LEFTMETA, 1},
                                                      {KEY_T, 1},
                                                      {KEY_T, 0},
                                                      {KEY_LEFTSHIFT, 0},
                                                      {KEY_LEFTCTRL, 0},
                                                      {KEY_LEFTALT, 0},
                                                      {KEY_LEFTMETA, 0}}));

    keyboard->send({key(KEY_CAPSLOCK, 1), syn(), key(KEY_CAPSLOCK, 0), syn()});
    ASSERT_TRUE(desk.sink().waitForKey(KEY_ESC, 0));
    auto motions = keyMotions(desk.sink().all());
    EXPECT_EQ(std::vector(motions.end() - 2, motions.end()), (Motions{{KEY_ESC, 1}, {KEY_ESC, 0}}));
}

TEST_F(EvdevTapManager, ASmoothedWheelNotchGlidesOutInHighResolution) {
    manager->updateScrollConfig(ScrollConfig{true, true, 36, 140, 1.0, 1.0});  // reversed and smoothed
    ASSERT_TRUE(manager->start());
    // The notch, then a move to know it has been through.
    mouse->send({rel(REL_WHEEL, 1), rel(REL_WHEEL_HI_RES, 120), syn(), rel(REL_X, 1), syn()});
    ASSERT_TRUE(desk.sink().waitFor([](const std::vector<input_event>& records) {
        return std::any_of(records.begin(), records.end(), [](const input_event& r) { return r.code == REL_X; });
    }));
    std::int64_t total = 0;
    for (int tick = 0; tick < 100; ++tick) {
        ticks.advance(std::chrono::milliseconds(8));  // the glide's timer, on virtual time
        input->settle();
    }
    for (const auto& r : desk.sink().all())
        if (r.type == EV_REL && r.code == REL_WHEEL_HI_RES) total += r.value;
    // The glide's 36 pixels, reversed: one notch's worth of high-resolution units, down.
    EXPECT_EQ(total, -kHighResolutionPerNotch);
    // The notch itself went no further: every amount is the glide's, downwards.
    for (const auto& r : desk.sink().all())
        if (r.type == EV_REL && r.code == REL_WHEEL_HI_RES) {
            EXPECT_LT(r.value, 0);
        }
}

}  // namespace
}  // namespace cvn::linux_backend
