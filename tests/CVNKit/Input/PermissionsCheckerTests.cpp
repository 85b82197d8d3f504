#include "CVNKit/Input/PermissionsChecker.hpp"

#include <gtest/gtest.h>

#include "Platform/Simulated/SimulatedInput.hpp"
#include "Platform/Simulated/SimulatedPermissions.hpp"
#include "support/ForwardingInputTap.hpp"

namespace cvn {
namespace {

// Counts the probe taps on their way to the simulated input.
class CountingInput final : public test::ForwardingInputTap {
public:
    using ForwardingInputTap::ForwardingInputTap;
    Result<std::unique_ptr<ActiveTap>> createTap(InputEventMask mask, TapCallback callback) override {
        ++created;
        return inner().createTap(mask, std::move(callback));
    }
    int created = 0;
};

struct PermissionsTest : ::testing::Test {
    sim::SimulatedPermissions permissions;
    sim::SimulatedInput input;
    CountingInput counting{input};

    void grant(bool accessibility, bool listen) {
        auto s = permissions.state();
        s.accessibilityTrusted = accessibility;
        s.listenEventAccess = listen;
        permissions.set(s);
    }
};

TEST_F(PermissionsTest, InputMonitoringFollowsTheTapThePreflightAccessibilityThenTheProbe) {
    struct Case {
        const char* name;
        bool accessibility, listen, tapActive, tapPermitted;
        PermissionStatus expected;
        int probes;
    };
    for (const auto& c : std::vector<Case>{
             {"tap running", false, false, true, false, {false, true}, 0},
             {"preflight yes", false, true, false, false, {false, true}, 0},
             {"accessibility alone", true, false, false, false, {true, true}, 0},
             {"probe succeeds", false, false, false, true, {false, true}, 1},
             {"nothing", false, false, false, false, {false, false}, 1},
         }) {
        grant(c.accessibility, c.listen);
        input.setTapPermitted(c.tapPermitted);
        counting.created = 0;
        int preflightsBefore = permissions.state().preflights;
        EXPECT_EQ(PermissionsChecker::currentStatus(permissions, counting, c.tapActive), c.expected) << c.name;
        EXPECT_EQ(counting.created, c.probes) << c.name;
        EXPECT_EQ(permissions.state().preflights, preflightsBefore + 1) << c.name;  // always asked
        EXPECT_FALSE(input.hasTap()) << c.name;  // the probe leaves nothing behind
    }
}

TEST_F(PermissionsTest, AllGrantedNeedsBothAndPromptsReachTheSystem) {
    EXPECT_FALSE((PermissionStatus{true, false}.allGranted()));
    EXPECT_FALSE((PermissionStatus{false, true}.allGranted()));
    EXPECT_TRUE((PermissionStatus{true, true}.allGranted()));

    auto s = permissions.state();
    s.grantOnPrompt = true;
    permissions.set(s);
    EXPECT_TRUE(PermissionsChecker::promptAccessibilityIfNeeded(permissions));
    EXPECT_TRUE(PermissionsChecker::promptAccessibilityIfNeeded(permissions));
    EXPECT_EQ(permissions.state().prompts, 1);  // no prompt once trusted
    EXPECT_TRUE(PermissionsChecker::requestInputMonitoring(permissions));
    // A desktop without settings pages opens nothing and says so.
    EXPECT_FALSE(PermissionsChecker::openAccessibilitySettings(permissions));
    EXPECT_FALSE(PermissionsChecker::openInputMonitoringSettings(permissions));
    EXPECT_EQ(permissions.state().pagesOpened, 0);
}

TEST_F(PermissionsTest, AProbeWhileOurOwnTapRunsCountsAsGranted) {
    auto tap = input.createTap(eventMask({InputEventType::keyDown}), [](InputEvent&) { return TapVerdict::pass; });
    ASSERT_TRUE(tap.ok());
    EXPECT_TRUE(PermissionsChecker::canCreateListenOnlyTap(input));
    EXPECT_TRUE(input.hasTap());  // ours is left alone
}

}  // namespace
}  // namespace cvn
