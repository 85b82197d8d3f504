// The onboarding sheet and the settings page of the program itself, on a desktop that starts without a window
// manager (x-session --wm-later) inside a private session bus with an unlocked keyring and the accessibility bus
// (a11y-session --keyring). Controls are found through AT-SPI by their names and clicked with xdotool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/X11/X11Permissions.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"
#include "WholeProgramSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::AtspiNode;
using test::AtspiTree;

class ProgramOnboardingSettings : public test::WholeProgramSession {
protected:
    bool shows(const std::string& text) const {
        for (const AtspiNode& node : AtspiTree::shown(pid))
            if (node.name.find(text) != std::string::npos) return true;
        return false;
    }
    std::string netWmState(const std::string& window) const {
        return test::capture("xprop -id " + window + " _NET_WM_STATE");
    }
    std::optional<bool> storedFlag(const char* key) const {
        std::ifstream in(configFile());
        nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_discarded() || !json["preferences"].contains(key)) return std::nullopt;
        return json["preferences"][key].get<bool>();
    }
};

TEST_F(ProgramOnboardingSettings, TheSheetNamesTheMissingManagerUntilOneRunsAndTheSettingsSwitchesReachTheDesktop) {
    ASSERT_TRUE(test::capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos)
        << "the session starts without a window manager";
    start({"--verbose"});

    // First start, no config.json: the sheet, its window-control row missing with the backend's reason.
    ASSERT_TRUE(AtspiTree::await(pid, "push button", "Check Again", 90s)) << logText();
    ASSERT_TRUE(test::eventually([&] { return shows("Window Control: Required"); }, 10s)) << tree();
    EXPECT_TRUE(shows("No window manager answers for the windows of this session.")) << tree();
    EXPECT_TRUE(shows("Input Watching: Granted")) << "XInput 2 needs no window manager\n" << tree();
    EXPECT_TRUE(AtspiTree::find(pid, "push button", "Relaunch App")) << tree();
    EXPECT_TRUE(shows("Secret Service: Available")) << tree();
    // Nothing here can read an input device: the touch row says how to join the input group.
    linux_backend::X11Permissions devices(Environment::process());
    if (!devices.touchDevicesStatus().ok()) {
        EXPECT_TRUE(shows("Touch Gestures: Not Available")) << tree();
        EXPECT_TRUE(shows("Join the input group (sudo usermod -aG input $USER)")) << tree();
        EXPECT_TRUE(shows("No event device under /dev/input can be opened.")) << tree();
    }
    test::runProgram({"/usr/bin/import", "-window", "root", test::artefact("onboarding-without-wm.png")});

    // openbox comes; Check Again: the row granted, Relaunch gone, the sheet still open.
    ASSERT_TRUE(startWindowManager());
    ASSERT_TRUE(AtspiTree::clickNamed(pid, "push button", "Check Again"));
    EXPECT_TRUE(test::eventually([&] { return shows("Window Control: Granted"); }, 20s)) << tree();
    EXPECT_TRUE(test::eventually([&] { return !AtspiTree::find(pid, "push button", "Relaunch App"); }, 10s));
    EXPECT_TRUE(AtspiTree::find(pid, "push button", "Check Again")) << "the sheet stays open";
    test::runProgram({"/usr/bin/import", "-window", "root", test::artefact("onboarding-with-wm.png")});

    // Continue Anyway: closed, the flag stored.
    ASSERT_TRUE(AtspiTree::clickNamed(pid, "push button", "Continue Anyway"));
    EXPECT_TRUE(test::eventually([&] { return !AtspiTree::find(pid, "push button", "Check Again"); }, 10s));
    EXPECT_TRUE(test::eventually([&] { return storedFlag("hasCompletedOnboarding") == true; }, 10s));

    // The settings page, from the sidebar.
    ASSERT_TRUE(AtspiTree::clickNamed(pid, "list item", "Settings")) << tree();
    auto taskbar = AtspiTree::await(pid, "check box", "Show in Taskbar");
    ASSERT_TRUE(taskbar) << tree();
    EXPECT_TRUE(taskbar->checked) << "a screen reader hears the switch on";
    std::string window;
    ASSERT_TRUE(test::eventually([&] { return !(window = mainWindow()).empty(); }, 10s));
    EXPECT_EQ(netWmState(window).find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << netWmState(window);

    // Taskbar off: the main window skips the taskbar and the pager; on: neither.
    ASSERT_TRUE(AtspiTree::click(*taskbar));
    EXPECT_TRUE(test::eventually(
        [&] {
            const std::string state = netWmState(window);
            return state.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos &&
                   state.find("_NET_WM_STATE_SKIP_PAGER") != std::string::npos;
        },
        10s))
        << netWmState(window);
    EXPECT_TRUE(test::eventually([&] { return storedFlag("showDockIcon") == false; }, 10s));
    EXPECT_TRUE(test::eventually(
        [&] {
            auto now = AtspiTree::find(pid, "check box", "Show in Taskbar");
            return now && !now->checked;
        },
        10s))
        << "a screen reader hears the switch off";
    ASSERT_TRUE(AtspiTree::clickNamed(pid, "check box", "Show in Taskbar"));
    EXPECT_TRUE(test::eventually(
        [&] {
            const std::string state = netWmState(window);
            return state.find("_NET_WM_STATE_SKIP_TASKBAR") == std::string::npos &&
                   state.find("_NET_WM_STATE_SKIP_PAGER") == std::string::npos;
        },
        10s))
        << netWmState(window);

    // Launch at login, against the XDG autostart folder of this test's own config folder.
    const std::filesystem::path entry = folder / "config" / "autostart" / "com.corvane.app.desktop";
    ASSERT_FALSE(std::filesystem::exists(entry));
    ASSERT_TRUE(AtspiTree::clickNamed(pid, "check box", "Launch at Login")) << tree();
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(entry); }, 10s)) << logText();
    EXPECT_TRUE(test::eventually([&] { return storedFlag("launchAtLogin") == true; }, 10s));
    ASSERT_TRUE(AtspiTree::clickNamed(pid, "check box", "Launch at Login"));
    EXPECT_TRUE(test::eventually([&] { return !std::filesystem::exists(entry); }, 10s));
    EXPECT_TRUE(test::eventually([&] { return storedFlag("launchAtLogin") == false; }, 10s));
    test::runProgram({"/usr/bin/import", "-window", "root", test::artefact("settings-page-desktop.png")});

    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(20s), 0);
}

// The X11 backend's answer for touch devices over a fixture folder whose event devices cannot be opened (a
// dangling link: root reads any file whatever its mode).
TEST(ProgramOnboardingTouchRow, AnUnreadableInputFolderIsNamedInTheReason) {
    test::TemporaryFolder devices;
    std::filesystem::create_symlink(devices / "gone", devices / "event0");
    {
        std::ofstream(devices / "event1") << "";
    }
    std::filesystem::permissions(devices / "event1", std::filesystem::perms::none);
    if (::geteuid() == 0) std::filesystem::remove(devices / "event1");  // root opens it anyway

    linux_backend::X11Permissions permissions(Environment::process(), devices.path());
    const Status status = permissions.touchDevicesStatus();
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().description.find(devices.path().string()), std::string::npos);
    EXPECT_EQ(status.error().description.find("usermod"), std::string::npos)
        << "the row's own text says how to join the input group, once: " << status.error().description;
    EXPECT_TRUE(permissions.preflightListenEventAccess()) << "XInput 2 still watches input";

    std::ofstream(devices / "event2") << "";
    EXPECT_TRUE(linux_backend::X11Permissions(Environment::process(), devices.path()).touchDevicesStatus().ok());
}

}  // namespace
}  // namespace cvn
