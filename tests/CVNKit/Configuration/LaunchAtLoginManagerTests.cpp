#include "CVNKit/Configuration/LaunchAtLoginManager.hpp"

#include <gtest/gtest.h>

#include "Platform/Simulated/SimulatedPower.hpp"

namespace cvn {
namespace {

TEST(LaunchAtLoginManager, RegistersOnlyWhenNotEnabledAndUnregistersOnlyWhenEnabled) {
    struct Case {
        LoginItemStatus initial;
        bool wanted;
        int registers;
        int unregisters;
    };
    for (const auto& c : std::vector<Case>{{LoginItemStatus::notRegistered, true, 1, 0},
                                           {LoginItemStatus::enabled, true, 0, 0},
                                           {LoginItemStatus::requiresApproval, true, 1, 0},
                                           {LoginItemStatus::notFound, true, 1, 0},
                                           {LoginItemStatus::enabled, false, 0, 1},
                                           {LoginItemStatus::requiresApproval, false, 0, 0},
                                           {LoginItemStatus::notRegistered, false, 0, 0}}) {
        sim::SimulatedLoginItems items;
        items.setStatus(c.initial);
        EXPECT_TRUE(LaunchAtLoginManager::setEnabled(items, c.wanted).ok());
        EXPECT_EQ(items.state().registerCalls, c.registers);
        EXPECT_EQ(items.state().unregisterCalls, c.unregisters);
    }
}

TEST(LaunchAtLoginManager, SwitchingOnTwiceRegistersOnceAndErrorsReachTheCaller) {
    sim::SimulatedLoginItems items;
    EXPECT_TRUE(LaunchAtLoginManager::setEnabled(items, true).ok());
    EXPECT_TRUE(LaunchAtLoginManager::setEnabled(items, true).ok());
    EXPECT_EQ(items.state().registerCalls, 1);
    EXPECT_TRUE(LaunchAtLoginManager::isEnabled(items));

    items.failNextCall(Error{"CVNLoginItems", 7, "refused"});
    auto result = LaunchAtLoginManager::setEnabled(items, false);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), (Error{"CVNLoginItems", 7, "refused"}));
    EXPECT_TRUE(LaunchAtLoginManager::isEnabled(items));
}

}  // namespace
}  // namespace cvn
