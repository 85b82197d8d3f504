// The program as a Linux desktop meets it: quitting while a rule waits (a signal, the tray's quit row) ends it
// cleanly with the last edit saved; without a tray, closing the main window or Ctrl+Q in it ends it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CorvaneProgramFixture.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/X11/X11ClientMessage.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::CorvaneProgram;

class ProgramSession : public CorvaneProgram {
protected:
    std::filesystem::path started = folder / "started";

    // A rule run by its name that touches a file, then waits 20 s: still waiting when the program is told to quit.
    static TriggerRule waitingRule(const std::filesystem::path& started) {
        TriggerRule rule = touchRule("Wait", started);
        rule.steps.push_back(ActionStep{Uuid::random(), true, ActionKind::delay(20000)});
        return rule;
    }

    void startWithWaitingRule(std::vector<std::string> arguments) {
        writeConfiguration([&](CVNConfiguration& c) {
            c.preferences.isEngineEnabled = true;
            c.rules.push_back(waitingRule(started));
        });
        arguments.emplace_back("corvane://rule?name=Wait");
        start(std::move(arguments));
        ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty() && !trayIcon().empty(); }, 30s))
            << logText();
    }
    // Pauses through the tray ("Pause Corvane", the first row) and waits until the tray has run it.
    void pauseThroughTheTray() {
        std::size_t closed = visibleWindows().size();
        ASSERT_TRUE(openMenu(trayIcon()));
        test::runProgram({"xdotool", "key", "Down", "Return"});
        ASSERT_TRUE(test::eventually([&] { return logSays("tray: chosen: toggleEngine"); }, 10s)) << logText();
        ASSERT_TRUE(test::eventually([&] { return visibleWindows().size() == closed; }, 10s)) << "the menu stayed";
    }
};

TEST_F(ProgramSession, ASignalWhileARuleWaitsEndsItWithZeroAndTheLastEditSaved) {
    startWithWaitingRule({"--verbose"});
    // The real backends run the shell step: the rule is in its delay once the file is there.
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(started); }, 20s)) << logText();
    pauseThroughTheTray();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(15s), 0) << logText();
    EXPECT_EQ(storedEngineEnabled(), false);
}

TEST_F(ProgramSession, TheTraysQuitRowWhileARuleWaitsOnTheSimulatedDesktopEndsItWithZero) {
    startWithWaitingRule({"--simulated", "--verbose"});
    // The URL is handed to the state right after the start, and the rule's task is on its way at once.
    ASSERT_TRUE(test::eventually([&] { return logSays("url: handling corvane://rule?name=Wait"); }, 20s));
    pauseThroughTheTray();
    // The last row: "Quit Corvane", from the context click (a second left click this soon is a double click).
    std::size_t before = visibleWindows().size();
    test::runProgram({"xdotool", "mousemove", "--window", trayIcon(), "10", "10", "click", "3"});
    ASSERT_TRUE(test::eventually([&] { return visibleWindows().size() > before; }, 10s));
    test::runProgram({"xdotool", "key", "Up", "Return"});
    EXPECT_EQ(waitForExit(15s), 0) << logText();
    EXPECT_EQ(storedEngineEnabled(), false);
}

TEST_F(ProgramSession, AQuitThatWritesNothingDoesNotSayTheConfigurationWasSaved) {
    writeConfiguration([](CVNConfiguration&) {});
    auto before = std::filesystem::last_write_time(configFile());
    start({"--simulated"});
    ASSERT_TRUE(test::eventually([&] { return logSays("start: running"); }, 30s)) << logText();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(15s), 0) << logText();
    EXPECT_EQ(std::filesystem::last_write_time(configFile()), before) << "config.json was written";
    EXPECT_FALSE(logSays("configuration saved")) << logText();
    EXPECT_TRUE(logSays("info  quit: configuration unchanged since its last save"));
}

// As a start from the desktop entry or autostart in a Wayland session finds it: WAYLAND_DISPLAY and XWayland's
// DISPLAY, no platform chosen.
TEST_F(ProgramSession, InAWaylandSessionWithXWaylandItRunsOnX11AndSaysOnceWhatIsOutOfReach) {
    extraEnvironment = {{"WAYLAND_DISPLAY", "wayland-cvn-test"}, {"XDG_SESSION_TYPE", "wayland"},
                        {"QT_QPA_PLATFORM", ""}};
    writeConfiguration([](CVNConfiguration&) {});
    start({});
    ASSERT_TRUE(test::eventually([&] { return logSays("start: running") && !mainWindow().empty(); }, 30s))
        << logText();
    EXPECT_TRUE(logSays("info  start: session: Wayland (WAYLAND_DISPLAY wayland-cvn-test) with XWayland")) << logText();
    EXPECT_TRUE(logSays("info  start: Qt platform xcb"));
    // Asked for xcb itself: Qt never tried its Wayland plugin (which this machine lacks, so Qt fell back to xcb).
    EXPECT_FALSE(logSays("platform plugin \"wayland\"")) << logText();
    EXPECT_EQ(logCount("notice: Wayland session: Input and windows of Wayland-native applications"), 1u) << logText();
    EXPECT_TRUE(logSays("CORVANE_INPUT=evdev"));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(15s), 0);
}

TEST_F(ProgramSession, AnUnreadableConfigurationIsToldWithItsPathReasonAndNameAndKeptAsideAtTheFirstSave) {
    std::filesystem::create_directories(configFile().parent_path());
    const std::string unreadable = R"({"preferences": {"showHUD": "yes"}})";
    std::ofstream(configFile()) << unreadable;
    start({"--simulated", "--verbose"});
    ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty() && !trayIcon().empty(); }, 30s)) << logText();
    const std::string told = "notice: Configuration could not be read: Corvane started with the default "
                             "configuration, as this file could not be read: " +
                             configFile().string() + " (preferences.showHUD: ";
    ASSERT_EQ(logCount(told), 1u) << logText();
    // The name it is kept under, as the line gives it.
    std::string log = logText();
    const std::string keptAs = "The first save keeps it as ";
    std::size_t at = log.find(keptAs, log.find(told));
    ASSERT_NE(at, std::string::npos);
    std::string name = log.substr(at + keptAs.size(), log.find(".json", at) + 5 - at - keptAs.size());
    EXPECT_TRUE(name.starts_with("config.unreadable-")) << name;
    EXPECT_FALSE(std::filesystem::exists(configFile().parent_path() / name));

    pauseThroughTheTray();  // the first edit, saved a quarter second later
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(configFile().parent_path() / name); }, 10s));
    EXPECT_TRUE(test::eventually([&] { return storedEngineEnabled() == false; }, 10s));
    std::ifstream kept(configFile().parent_path() / name);
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), unreadable);
}

TEST_F(ProgramSession, ALinkNamingNothingLogsWhatItNamed) {
    writeConfiguration([](CVNConfiguration&) {});
    start({"--simulated"});
    ASSERT_TRUE(test::eventually([&] { return logSays("instance: listening on"); }, 30s)) << logText();
    for (const char* url : {"corvane://rule?name=Nobody", "corvane://bogus"})
        EXPECT_EQ(test::runProgram({CVN_CORVANE_PROGRAM, url}, environment()), 0);
    EXPECT_TRUE(test::eventually(
        [&] {
            return logSays("url: corvane://rule?name=Nobody: no rule is named \"Nobody\"") &&
                   logSays("url: corvane://bogus: no command \"bogus\"");
        },
        10s))
        << logText();
}

TEST_F(ProgramSession, TheMainWindowCarriesTheProgramsIconAndTheClassItsDesktopEntryNames) {
    writeConfiguration([](CVNConfiguration&) {});
    start({"--simulated"});
    ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty(); }, 30s)) << logText();
    auto opened = linux_backend::XcbConnection::open(Environment::process());
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    linux_backend::XcbConnection& x = **opened;
    auto window = static_cast<linux_backend::XWindow>(std::stoul(mainWindow()));
    // Width, height, then that many ARGB pixels, for each size. The program's icon is a blue tile; a generic
    // stand-in from the icon theme is grey.
    auto icon = x.property32(window, "_NET_WM_ICON", "CARDINAL");
    ASSERT_TRUE(icon) << "no _NET_WM_ICON";
    ASSERT_GE(icon->size(), 2u);
    std::size_t pixels = std::size_t((*icon)[0]) * (*icon)[1];
    ASSERT_GT(pixels, 0u);
    ASSERT_GE(icon->size(), 2 + pixels);
    int bluish = 0;
    for (std::size_t i = 2; i < 2 + pixels; ++i) {
        std::uint32_t argb = (*icon)[i];
        int alpha = int(argb >> 24), red = int(argb >> 16 & 0xff), blue = int(argb & 0xff);
        if (alpha > 200 && blue > red + 80) ++bluish;
    }
    EXPECT_GT(bluish, int(pixels / 4)) << "not the program's own icon";
    // WM_CLASS is "instance\0class\0": the desktop entry's StartupWMClass names the class.
    auto wmClass = x.property8(window, "WM_CLASS", "STRING");
    ASSERT_TRUE(wmClass);
    EXPECT_EQ(wmClass->substr(wmClass->find('\0') + 1), std::string("Corvane") + '\0');
    std::ifstream entry(CVN_DESKTOP_ENTRY);
    std::string line, named;
    while (std::getline(entry, line))
        if (line.rfind("StartupWMClass=", 0) == 0) named = line.substr(15);
    EXPECT_EQ(named, "Corvane");
}

// ---- A desktop without a tray (x-session --no-tray, as stock GNOME has none) ------------------------------

class ProgramWithoutTray : public CorvaneProgram {
protected:
    void startWithoutTray() {
        writeConfiguration([](CVNConfiguration& c) { c.preferences.isEngineEnabled = true; });
        start({});
        ASSERT_TRUE(test::eventually([&] { return logSays("start: running") && !mainWindow().empty(); }, 30s))
            << logText();
        EXPECT_TRUE(trayIcon().empty());
        EXPECT_TRUE(logSays("warn  start: no system tray in this session"));
    }
};

TEST_F(ProgramWithoutTray, ClosingTheMainWindowAsAWindowManagerDoesEndsTheProgramWithZero) {
    startWithoutTray();
    auto opened = linux_backend::XcbConnection::open(Environment::process());
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    linux_backend::XcbConnection& x = **opened;
    // What a title bar's close button sends: the window manager's request, not a destroyed window.
    auto window = static_cast<linux_backend::XWindow>(std::stoul(mainWindow()));
    ASSERT_TRUE(linux_backend::sendClientMessage(x, window, x.atom("_NET_CLOSE_WINDOW"), {0, 2, 0, 0, 0}));
    EXPECT_EQ(waitForExit(15s), 0) << logText();
}

TEST_F(ProgramWithoutTray, CtrlQInTheMainWindowEndsTheProgramWithZero) {
    startWithoutTray();
    test::runProgram({"xdotool", "windowactivate", "--sync", mainWindow()});
    test::runProgram({"xdotool", "key", "--window", mainWindow(), "ctrl+q"});
    EXPECT_EQ(waitForExit(15s), 0) << logText();
}

}  // namespace
}  // namespace cvn
