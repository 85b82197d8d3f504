#include <gtest/gtest.h>

#include <fstream>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

// No display here: wake must still come through, and the missing display is said, not hidden.
struct X11WorkspaceWithoutDisplay : ::testing::Test {
    test::TemporaryFolder data;
    ManualExecutor main;
    MapEnvironment env{{"XDG_DATA_DIRS", "/nonexistent/corvane"},
                       {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane/system_bus_socket"}};
    std::unique_ptr<X11Workspace> workspace;
    std::vector<WorkspaceNotification> heard;

    void SetUp() override {
        env.set("XDG_DATA_HOME", data.path().string());
        workspace = X11Workspace::start(main, env);
    }
    ObserverToken observe(WorkspaceNotificationKind kind) {
        return workspace->addNotificationObserver(kind, [this](const WorkspaceNotification& n) { heard.push_back(n); });
    }
};

TEST_F(X11WorkspaceWithoutDisplay, ASuspendFiresOneWakeOnTheMainExecutor) {
    ObserverToken token = observe(WorkspaceNotificationKind::systemWoke);
    ObserverToken launches = observe(WorkspaceNotificationKind::applicationLaunched);
    ASSERT_TRUE(token);
    ASSERT_TRUE(launches);
    main.advance(1min);
    EXPECT_TRUE(heard.empty()) << "ordinary time is no sleep";

    main.suspend(20min);
    main.advance(SuspendWatcher::kDefaultInterval);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (WorkspaceNotification{WorkspaceNotificationKind::systemWoke, std::nullopt}));
    main.advance(1min);
    EXPECT_EQ(heard.size(), 1u);

    EXPECT_TRUE(workspace->removeNotificationObserver(token));
    EXPECT_FALSE(workspace->removeNotificationObserver(token));
    main.suspend(1h);
    main.advance(1min);
    EXPECT_EQ(heard.size(), 1u) << "a removed observer hears nothing";
}

TEST_F(X11WorkspaceWithoutDisplay, SaysWhyLaunchesAndActivationsAreNotSeen) {
    Status status = workspace->displayStatus();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain, "CVNX11");
    EXPECT_FALSE(workspace->hearsSleepSignal()) << "no system bus either";
    EXPECT_FALSE(workspace->addNotificationObserver(WorkspaceNotificationKind::applicationActivated, {}));
}

TEST_F(X11WorkspaceWithoutDisplay, TheWatcherStopsWithTheWorkspace) {
    observe(WorkspaceNotificationKind::systemWoke);
    main.suspend(20min);
    main.advance(SuspendWatcher::kDefaultInterval - 1ms);
    workspace.reset();
    main.advance(1min);
    main.runUntilIdle();
    EXPECT_TRUE(heard.empty()) << "the watcher stops with its workspace";
    EXPECT_EQ(main.activeTimerCount(), 0u);
}

// Without a display no application can be listed or reached; launching and URLs do not need one. (Without the
// sleep signal's thread: GLib on two threads at once is beyond what ThreadSanitizer can see into.)
TEST(X11WorkspaceWithoutDisplayOrSleepSignal, ApplicationsCannotBeReachedButEntriesAreStillFound) {
    test::TemporaryFolder data;
    ManualExecutor main;
    MapEnvironment env{{"XDG_DATA_DIRS", "/nonexistent/corvane"}, {"XDG_DATA_HOME", data.path().string()}};
    auto workspace = X11Workspace::start(main, env, {.listenToLogind = false});
    auto capabilities = workspace->capabilities();
    EXPECT_FALSE(capabilities.runningApplications);
    EXPECT_FALSE(capabilities.controlApplications);
    EXPECT_TRUE(capabilities.launchApplications && capabilities.openURLs);
    EXPECT_TRUE(workspace->runningApplications().empty());
    EXPECT_EQ(workspace->frontmostApplication(), std::nullopt);
    for (Status status : {workspace->activate(42, ActivationOptions::frontWindowOnly), workspace->hide(42),
                          workspace->unhide(42), workspace->terminate(42)}) {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().domain, kWorkspaceErrorDomain);
        EXPECT_EQ(status.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::unavailable));
        EXPECT_NE(status.error().description.find("DISPLAY"), std::string::npos) << status.error().description;
    }

    // An entry installed after the start is found on the next look.
    auto file = data / "applications" / "org.example.Late.desktop";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=Late\nExec=late\n";
    auto late = workspace->applicationForIdentifier("org.example.Late");
    ASSERT_TRUE(late);
    EXPECT_EQ(*late, (InstalledApplication{"org.example.Late", "Late", file.string()}));
    EXPECT_EQ(workspace->applicationForIdentifier("org.example.Missing"), std::nullopt);
    Status missing = workspace->launchApplication({"org.example.Missing", std::nullopt, ""}, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::notInstalled));
    Status bad = workspace->openURL("no url");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::invalidURL));
}

}  // namespace
}  // namespace cvn::linux_backend
