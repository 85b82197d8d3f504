#include <gtest/gtest.h>

#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedWorkspace.hpp"

namespace cvn {
namespace {

TEST(SimulatedWorkspace, DeliversEachKindToItsObserversOnTheMainExecutor) {
    ManualExecutor executor;
    sim::SimulatedWorkspace workspace(executor);
    std::vector<WorkspaceNotification> launches;
    std::vector<WorkspaceNotification> everything;
    bool onMain = true;
    auto launch = workspace.addNotificationObserver(WorkspaceNotificationKind::applicationLaunched,
                                                    [&](const WorkspaceNotification& n) {
                                                        onMain = onMain && executor.isCurrent();
                                                        launches.push_back(n);
                                                    });
    std::vector<ObserverToken> tokens;
    for (auto kind : {WorkspaceNotificationKind::applicationLaunched, WorkspaceNotificationKind::applicationActivated,
                      WorkspaceNotificationKind::systemWoke})
        tokens.push_back(
            workspace.addNotificationObserver(kind, [&](const WorkspaceNotification& n) { everything.push_back(n); }));
    EXPECT_FALSE(workspace.addNotificationObserver(WorkspaceNotificationKind::systemWoke, nullptr));

    workspace.launch(ApplicationIdentity{"firefox", "Firefox"});
    workspace.activate(std::nullopt);
    workspace.wake();
    EXPECT_TRUE(everything.empty());  // nothing until the main executor runs
    executor.runUntilIdle();

    EXPECT_TRUE(onMain);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].application, (ApplicationIdentity{"firefox", "Firefox"}));
    ASSERT_EQ(everything.size(), 3u);
    EXPECT_EQ(everything[1], (WorkspaceNotification{WorkspaceNotificationKind::applicationActivated, std::nullopt}));
    EXPECT_EQ(everything[2].kind, WorkspaceNotificationKind::systemWoke);
    EXPECT_EQ(workspace.observerCount(WorkspaceNotificationKind::applicationLaunched), 2u);

    EXPECT_TRUE(workspace.removeNotificationObserver(launch));
    EXPECT_FALSE(workspace.removeNotificationObserver(launch));
    EXPECT_EQ(workspace.observerCount(WorkspaceNotificationKind::applicationLaunched), 1u);
    workspace.launch(std::nullopt);
    executor.runUntilIdle();
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_EQ(everything.size(), 4u);
}

TEST(SimulatedWorkspace, AScopedObserverStopsHearingWhenItGoes) {
    ManualExecutor executor;
    sim::SimulatedWorkspace workspace(executor);
    int wakes = 0;
    {
        ScopedObserver scoped = workspace.addScopedNotificationObserver(WorkspaceNotificationKind::systemWoke,
                                                                        [&](const WorkspaceNotification&) { ++wakes; });
        EXPECT_EQ(workspace.observerCount(WorkspaceNotificationKind::systemWoke), 1u);
        workspace.wake();
        executor.runUntilIdle();
    }
    EXPECT_EQ(workspace.observerCount(WorkspaceNotificationKind::systemWoke), 0u);
    workspace.wake();
    executor.runUntilIdle();
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(workspace.addScopedNotificationObserver(WorkspaceNotificationKind::systemWoke, nullptr));
}

TEST(SimulatedWorkspace, AloneItIsADesktopWithoutApplications) {
    ManualExecutor executor;
    sim::SimulatedWorkspace workspace(executor);
    EXPECT_FALSE(workspace.capabilities().runningApplications);
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    EXPECT_TRUE(workspace.runningApplications().empty());
    auto hidden = workspace.hide(1);
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::unavailable));
}

}  // namespace
}  // namespace cvn
