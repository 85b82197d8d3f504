#include <gtest/gtest.h>

#include "SimulatedDesktopStory.hpp"

namespace cvn {
namespace {

using test::Case;
using test::runTable;
using test::Story;

TEST(SimulatedDesktopWorkspace, Stories) {
    runTable({
        {"hiding the frontmost application hides it and brings the next one forward",
         [](Story& s) {
             ASSERT_TRUE(s.workspace.hide(s.notes));
             auto hidden = s.desktop.application(s.notes);
             EXPECT_TRUE(hidden->isHidden);
             EXPECT_FALSE(hidden->isActive);
             EXPECT_EQ(s.workspace.frontmostApplication()->processIdentifier, s.mail);
             EXPECT_EQ(*s.ax.elementAtPosition({600, 400}), s.mailWindow);  // hidden windows are not hit
             s.executor.runUntilIdle();
             EXPECT_EQ(s.notifications,
                       (std::vector<WorkspaceNotification>{{WorkspaceNotificationKind::applicationActivated,
                                                            ApplicationIdentity{"com.example.mail", "Mail"}}}));
             ASSERT_TRUE(s.workspace.unhide(s.notes));
             EXPECT_FALSE(s.desktop.application(s.notes)->isHidden);
             EXPECT_EQ(s.workspace.frontmostApplication()->processIdentifier, s.mail);  // unhiding is not activating
         }},
        {"activating an application with all its windows makes it frontmost and announces it",
         [](Story& s) {
             ASSERT_TRUE(s.workspace.activate(s.mail, ActivationOptions::allWindows));
             EXPECT_EQ(s.workspace.frontmostApplication()->identity.bundleIdentifier, "com.example.mail");
             EXPECT_EQ(*s.ax.elementAtPosition({600, 400}), s.mailWindow);
             ASSERT_TRUE(s.workspace.activate(s.mail, ActivationOptions::allWindows));  // already in front
             s.executor.runUntilIdle();
             ASSERT_EQ(s.notifications.size(), 1u);
             EXPECT_EQ(s.notifications[0].kind, WorkspaceNotificationKind::applicationActivated);
             auto running = s.workspace.runningApplications();
             ASSERT_EQ(running.size(), 2u);  // launch order, whatever is in front
             EXPECT_EQ(running[0].processIdentifier, s.notes);
             EXPECT_FALSE(running[0].isActive);
             EXPECT_TRUE(running[1].isActive);
         }},
        {"quitting closes the windows; an application may refuse",
         [](Story& s) {
             ProcessId stubborn =
                 s.desktop.launch({.identity = {"com.example.editor", "Editor"}, .refusesToQuit = true});
             ASSERT_TRUE(s.workspace.terminate(stubborn));
             EXPECT_FALSE(s.desktop.application(stubborn)->isTerminated);
             ASSERT_TRUE(s.workspace.terminate(s.notes));
             EXPECT_TRUE(s.desktop.application(s.notes)->isTerminated);
             EXPECT_EQ(s.workspace.frontmostApplication()->processIdentifier, s.mail);
             s.executor.runUntilIdle();
             EXPECT_EQ(s.destroyed, (std::vector<WindowHash>{s.notesWindow.hash()}));
             auto again = s.workspace.terminate(s.notes);
             ASSERT_FALSE(again);
             EXPECT_EQ(again.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::noSuchApplication));
         }},
        {"an installed application is found by its identifier and launched in front",
         [](Story& s) {
             s.desktop.install({"org.example.Terminal", "Terminal", "/usr/share/applications/terminal.desktop"});
             EXPECT_EQ(s.workspace.applicationForIdentifier("org.example.Missing"), std::nullopt);
             auto installed = s.workspace.applicationForIdentifier("org.example.Terminal");
             ASSERT_TRUE(installed);
             ASSERT_TRUE(s.workspace.launchApplication(*installed, {}));
             auto launched = s.workspace.runningApplicationsWithIdentifier("org.example.Terminal");
             ASSERT_EQ(launched.size(), 1u);
             EXPECT_TRUE(launched[0].isActive);
             ASSERT_TRUE(s.workspace.launchApplication(*installed, {}));  // running: brought forward, not doubled
             EXPECT_EQ(s.workspace.runningApplicationsWithIdentifier("org.example.Terminal").size(), 1u);
             s.executor.runUntilIdle();
             ASSERT_EQ(s.notifications.size(), 2u);
             EXPECT_EQ(s.notifications[0].kind, WorkspaceNotificationKind::applicationLaunched);
             EXPECT_EQ(s.notifications[1].kind, WorkspaceNotificationKind::applicationActivated);
             auto missing = s.workspace.launchApplication({"org.example.Missing", std::nullopt, "/nowhere"}, {});
             ASSERT_FALSE(missing);
             EXPECT_EQ(missing.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::notInstalled));
         }},
        {"URLs open and the appearance toggles",
         [](Story& s) {
             EXPECT_TRUE(s.workspace.openURL("https://example.org/search?q=a%20b"));
             EXPECT_TRUE(s.workspace.openURL("corvane://snap/leftHalf"));
             for (const char* bad : {"", "no scheme here", "://x", "1http://x", "https://a b"}) {
                 auto opened = s.workspace.openURL(bad);
                 ASSERT_FALSE(opened) << bad;
                 EXPECT_EQ(opened.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::invalidURL));
             }
             EXPECT_EQ(s.desktop.openedURLs(),
                       (std::vector<std::string>{"https://example.org/search?q=a%20b", "corvane://snap/leftHalf"}));
             EXPECT_EQ(s.workspace.isDarkAppearance(), false);
             ASSERT_TRUE(s.workspace.toggleDarkAppearance());
             EXPECT_EQ(s.workspace.isDarkAppearance(), true);
             EXPECT_TRUE(s.desktop.isDarkAppearance());
             EXPECT_EQ(s.workspace.ownIdentity().bundleIdentifier, "com.corvane.app");
         }},
        {"every call is logged with its time on the clock",
         [](Story& s) {
             s.executor.advance(std::chrono::seconds(3));
             (void)s.workspace.frontmostApplication();
             ASSERT_TRUE(s.workspace.hide(s.mail));
             auto log = s.desktop.takeLog();
             ASSERT_EQ(log.size(), 2u);
             EXPECT_EQ(log[0].operation, "frontmostApplication");
             EXPECT_EQ(log[1].operation, "hide");
             EXPECT_EQ(log[1].pid, s.mail);
             EXPECT_TRUE(log[1].succeeded);
             EXPECT_EQ(log[1].at, s.desktop.clock().now(ClockKind::monotonic));
             EXPECT_TRUE(s.desktop.log().empty());
         }},
    });
}

}  // namespace
}  // namespace cvn
