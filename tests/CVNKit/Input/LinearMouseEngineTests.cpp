#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CVNKit/Input/LinearMouseEngine.hpp"
#include "Platform/Simulated/SimulatedPointerPreferences.hpp"

namespace cvn {
namespace {

LinearMouseConfig pointerConfig(bool disableAcceleration) {
    LinearMouseConfig config;
    config.disableAcceleration = disableAcceleration;
    return config;
}

PerAppPointerProfile profile(std::string bundleID, double speed) {
    return PerAppPointerProfile{Uuid::random(), bundleID, bundleID, speed};
}

struct LinearMouseManagerTest : ::testing::Test {
    sim::SimulatedPointerPreferences preferences;
    LinearMouseManager manager{preferences};
};

TEST_F(LinearMouseManagerTest, RoundTripGivesBackAUserSettingThatWasOn) {
    preferences.seed(true);
    manager.apply(pointerConfig(true));
    EXPECT_EQ(manager.capturedOriginalLinearPreference(), true);
    EXPECT_TRUE(manager.hasAppliedOverride());
    manager.apply(pointerConfig(false));
    EXPECT_EQ(preferences.state().value, true);
    EXPECT_EQ(preferences.state().writes, (std::vector<bool>{true, true}));
    EXPECT_FALSE(manager.hasAppliedOverride());
    EXPECT_EQ(manager.capturedOriginalLinearPreference(), true);  // kept after the restore
}

TEST_F(LinearMouseManagerTest, RoundTripWritesOffExplicitlyWhenNothingWasSet) {
    manager.apply(pointerConfig(true));
    EXPECT_TRUE(manager.isSystemLinearEnabled());
    manager.apply(pointerConfig(false));
    EXPECT_EQ(preferences.state().value, false);
    EXPECT_EQ(preferences.state().writes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(manager.isSystemLinearEnabled());
}

TEST_F(LinearMouseManagerTest, RepeatedAppliesWriteEachOnButCaptureAndRestoreOnce) {
    manager.apply(pointerConfig(true));
    preferences.seed(false);  // someone changes it meanwhile: the first capture still stands
    manager.apply(pointerConfig(true));
    EXPECT_EQ(manager.capturedOriginalLinearPreference(), false);
    manager.apply(pointerConfig(false));
    manager.apply(pointerConfig(false));
    EXPECT_EQ(preferences.state().writes, (std::vector<bool>{true, true, false}));
}

TEST_F(LinearMouseManagerTest, OffWithoutAnOverrideLeavesTheUserSettingAlone) {
    preferences.seed(true);
    manager.apply(pointerConfig(false));
    EXPECT_TRUE(preferences.state().writes.empty());
    EXPECT_EQ(preferences.state().value, true);
    EXPECT_FALSE(manager.capturedOriginalLinearPreference());
    EXPECT_TRUE(manager.restoreOriginal().ok());
    EXPECT_TRUE(preferences.state().writes.empty());
}

TEST_F(LinearMouseManagerTest, RestoreOriginalAtQuitGivesBackTheCapturedSetting) {
    struct Case {
        std::optional<bool> before;
        bool restored;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{false, false}, Case{true, true}}) {
        sim::SimulatedPointerPreferences prefs;
        prefs.seed(c.before);
        LinearMouseManager quitting(prefs);
        quitting.apply(pointerConfig(true));
        ASSERT_TRUE(quitting.restoreOriginal().ok());
        EXPECT_EQ(prefs.state().value, c.restored);
        EXPECT_FALSE(quitting.hasAppliedOverride());
        // Once given back there is nothing more to restore.
        ASSERT_TRUE(quitting.restoreOriginal().ok());
        EXPECT_EQ(prefs.state().writes.size(), 2u);
    }
}

TEST_F(LinearMouseManagerTest, FailedRestoreKeepsTheOverrideSoALaterOneRetries) {
    preferences.seed(false);
    manager.apply(pointerConfig(true));
    preferences.failNextWrite();
    Status failed = manager.restoreOriginal();
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(manager.hasAppliedOverride());
    EXPECT_EQ(preferences.state().value, true);
    EXPECT_TRUE(manager.restoreOriginal().ok());
    EXPECT_EQ(preferences.state().value, false);
    EXPECT_FALSE(manager.hasAppliedOverride());
}

TEST(LinearMouseMath, CurveIsLinearOrAcceleratedWithTheMultiplierLimited) {
    struct Case {
        double velocity;
        bool linear;
        double multiplier;
        double expected;
    };
    const std::vector<Case> cases = {
        {1, false, 1, 1.35}, {1, false, 10, 1.35 * 3}, {2, false, 1, std::pow(2.0, 1.45) * 1.35},
        {2, true, 1.5, 3.0}, {2, true, 0.05, 0.4},  // below 0.2 counts as 0.2
        {2, true, 3, 6},     {-4, true, 1, 0},         {-4, false, 1, 0},
        {0, false, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LinearMouseMath::evaluateCurve(c.velocity, c.linear, c.multiplier), c.expected)
            << c.velocity << " " << c.linear << " " << c.multiplier;
    EXPECT_DOUBLE_EQ(LinearMouseMath::evaluateCurve(1, false, 10), 3 * LinearMouseMath::evaluateCurve(1, false, 1));
}

TEST(LinearMouseMath, EffectiveMultiplierFromProfileAndPrecisionChord) {
    const auto command = CVNModifierFlags::command;
    const auto commandOption = CVNModifierFlags::command | CVNModifierFlags::option;
    struct Case {
        const char* name;
        std::optional<std::string_view> bundleID;
        CVNModifierFlags held;
        std::vector<PerAppPointerProfile> profiles;
        bool precision;
        CVNModifierFlags chord;
        double expected;
    };
    const std::vector<Case> cases = {
        {"slow profile is limited", "com.example.slow", {}, {profile("com.example.slow", 0.1)}, false, command, 0.15},
        {"profile and chord", "app", commandOption, {profile("app", 2)}, true, command, 0.9},
        {"chord not fully held", "app", command, {profile("app", 2)}, true, commandOption, 2},
        {"empty chord never applies", "app", commandOption, {profile("app", 2)}, true, CVNModifierFlags(), 2},
        {"precision switched off", "app", commandOption, {profile("app", 2)}, false, command, 2},
        {"case ignored", "ORG.GIMP.GIMP", {}, {profile("org.gimp.GIMP", 0.5)}, false, command, 0.5},
        {"first match wins",
         "app",
         {},
         {profile("other", 0.3), profile("app", 0.6), profile("APP", 0.9)},
         false,
         command,
         0.6},
        {"no match", "app", {}, {profile("other", 0.3)}, false, command, 1},
        {"no application", std::nullopt, command, {profile("app", 0.3)}, true, command, 0.45},
        {"fast profile is limited", "app", {}, {profile("app", 8)}, false, command, 3},
        {"no profiles", "app", {}, {}, false, command, 1},
    };
    for (const auto& c : cases) {
        LinearMouseConfig config;
        config.perAppProfiles = c.profiles;
        config.precisionModifierEnabled = c.precision;
        config.precisionModifierFlags = c.chord;
        config.precisionScale = 0.45;
        EXPECT_DOUBLE_EQ(LinearMouseMath::effectiveMultiplier(c.bundleID, c.held, config), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace cvn
