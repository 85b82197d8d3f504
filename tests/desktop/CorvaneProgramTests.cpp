// The program itself inside a private X session with a tray: it starts, its tray icon appears in trayer, a click
// opens the menu, pausing greys the icon (and, with the session's own input, stops rules firing), and quitting
// right after an edit leaves the edit in config.json. Pictures of the window and the open menu go to artefacts/.
// Then one instance per user: a corvane:// URL opened through the desktop's handler reaches the running program,
// a second start only brings its window forward, a relaunch leaves one instance owning the channel, and another
// user's connection is not heard. And the whole program on the session's input: a chord snaps a window, text
// copied by another client becomes a history row, a link handed over with the main window closed still reaches
// the engines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/securebits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "CVNKit/Configuration/LocalSettings.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Services/Companion/DeckClient.hpp"
#include "Corvane/App/Windows/CommandLineBridge.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CorvaneProgramFixture.hpp"
#include "HeadlessBrowser.hpp"
#include "Platform/Linux/X11/X11Accessibility.hpp"
#include "Platform/Linux/X11/X11Geometry.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "PrivateSoundServer.hpp"
#include "X11WindowFixtures.hpp"
#include "support/ChildProcess.hpp"
#include "support/SpokenCommands.hpp"
#include "support/TestSupport.hpp"

extern char** environ;

namespace cvn {
namespace {

using namespace std::chrono_literals;

using test::artefact;
using test::capture;
using test::CorvaneProgram;
using test::geometry;
using test::lines;
using test::saturation;

TEST_F(CorvaneProgram, OnTheSimulatedDesktopTheTrayPausesAndAQuitRightAfterAnEditKeepsIt) {
    writeConfiguration([](CVNConfiguration& c) { c.preferences.isEngineEnabled = true; });
    start({"--simulated", "--verbose"});
    ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty() && !trayIcon().empty(); }, 30s)) << logText();
    std::string window = mainWindow();
    std::string icon = trayIcon();
    EXPECT_EQ(geometry(window).width, 1080);
    EXPECT_EQ(geometry(window).height, 700);
    EXPECT_NE(logText().find("info  start: ports: the simulated desktop"), std::string::npos);
    EXPECT_NE(logText().find("debug "), std::string::npos);
    ASSERT_TRUE(test::eventually([&] { return logText().find("start: running") != std::string::npos; }, 10s));
    EXPECT_EQ(test::runProgram({"/usr/bin/import", "-window", window, artefact("simulated-main-window.png")}), 0);
    EXPECT_GT(saturation(icon), 100);

    ASSERT_TRUE(openMenu(icon));
    std::this_thread::sleep_for(300ms);  // the menu draws itself once mapped
    EXPECT_EQ(test::runProgram({"/usr/bin/import", "-window", "root", artefact("simulated-menu-open.png")}), 0);
    // The first row: "Pause Corvane".
    test::runProgram({"xdotool", "key", "Down", "Return"});
    EXPECT_TRUE(test::eventually([&] { return saturation(icon) < 20; }, 10s)) << "the icon did not grey";
    EXPECT_TRUE(test::eventually([&] { return storedEngineEnabled() == false; }, 10s));
    EXPECT_EQ(test::runProgram({"/usr/bin/import", "-window", "root", artefact("simulated-paused.png")}), 0);

    // "Resume Corvane", then the quit well inside the store's quarter second.
    ASSERT_TRUE(openMenu(icon));
    test::runProgram({"xdotool", "key", "Down", "Return"});
    auto chosen = [&] {
        std::string text = logText();
        std::size_t first = text.find("tray: chosen: toggleEngine");
        return first != std::string::npos && text.find("tray: chosen: toggleEngine", first + 1) != std::string::npos;
    };
    ASSERT_TRUE(test::eventually(chosen, 5s));
    ASSERT_EQ(storedEngineEnabled(), false) << "saved before the quit: the test came too late";
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(10s), 0);
    EXPECT_EQ(storedEngineEnabled(), true);
    EXPECT_NE(logText().find("info  quit: configuration saved"), std::string::npos);
}

TEST_F(CorvaneProgram, OnTheSessionsOwnInputPausingStopsRulesAndTheQuitRowEndsIt) {
    std::filesystem::path fired = folder / "fired";
    writeConfiguration([&](CVNConfiguration& c) {
        TriggerRule rule;
        rule.id = Uuid::random();
        rule.name = "Touch a file";
        rule.trigger = TriggerKind::keyboardShortcut(KeyboardShortcutSpec{
            15, CVNModifierFlags::command | CVNModifierFlags::option, "R", KeyPressMode::singlePress});
        rule.context = AppContext::global();
        rule.showHUDFeedback = false;
        rule.steps.push_back(ActionStep{Uuid::random(), true, ActionKind::shellScript("touch " + fired.string(), "")});
        c.rules = {rule};
    });
    start({});
    ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty() && !trayIcon().empty(); }, 30s)) << logText();
    EXPECT_NE(logText().find("info  ports: Input backend: X11 ("), std::string::npos);
    EXPECT_EQ(logText().find("debug "), std::string::npos);
    std::string icon = trayIcon();

    // Stored ⌘⌥R is Control+Alt+R here. The tap starts once the services run: press until the rule fires.
    ASSERT_TRUE(test::eventually(
        [&] {
            test::runProgram({"xdotool", "key", "ctrl+alt+r"});
            return test::eventually([&] { return std::filesystem::exists(fired); }, 1s);
        },
        20s));

    ASSERT_TRUE(openMenu(icon));
    test::runProgram({"xdotool", "key", "Down", "Return"});
    ASSERT_TRUE(test::eventually([&] { return saturation(icon) < 20; }, 10s));
    std::filesystem::remove(fired);
    test::runProgram({"xdotool", "key", "ctrl+alt+r"});
    // A rule that would fire does so well inside this.
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(std::filesystem::exists(fired));

    // The last row: "Quit Corvane".
    ASSERT_TRUE(openMenu(icon));
    test::runProgram({"xdotool", "key", "Up", "Return"});
    EXPECT_EQ(waitForExit(10s), 0);
    EXPECT_EQ(storedEngineEnabled(), false);
}

// ---- One instance per user --------------------------------------------------------------------------------

class ProgramInstance : public CorvaneProgram {
protected:
    std::filesystem::path fired = folder / "fired";
    std::filesystem::path other = folder / "other";

    void startListening() {
        writeConfiguration([&](CVNConfiguration& c) {
            c.rules.push_back(touchRule("Test", fired));
            c.rules.push_back(touchRule("Other", other));
        });
        start({});
        ASSERT_TRUE(
            test::eventually([&] { return logSays("info  instance: listening on " + socketFile().string()); }, 30s))
            << logText();
        ASSERT_TRUE(test::eventually([&] { return logSays("start: running"); }, 30s));
    }
    // A later start of the program in the same session; its exit code.
    int startAgain(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{CVN_CORVANE_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return test::runProgram(command, environment());
    }
};

TEST_F(ProgramInstance, AUrlOpenedThroughTheDesktopsHandlerReachesTheRunningInstanceAndRunsTheRule) {
    startListening();
    // The entry as scripts/run installs it, naming this build's program, and the default xdg-mime writes.
    std::filesystem::create_directories(folder / "data" / "applications");
    {
        std::ifstream in(CVN_DESKTOP_ENTRY);
        std::ofstream out(folder / "data" / "applications" / "com.corvane.app.desktop");
        for (std::string line; std::getline(in, line);)
            out << (line.rfind("Exec=", 0) == 0 ? std::string("Exec=") + CVN_CORVANE_PROGRAM + " %u" : line) << "\n";
    }
    {
        std::ofstream out(folder / "config" / "mimeapps.list");
        out << "[Default Applications]\nx-scheme-handler/corvane=com.corvane.app.desktop\n";
    }
    auto handlerEnvironment = environment();
    handlerEnvironment.emplace_back("XDG_DATA_DIRS", "/usr/share");
    EXPECT_EQ(test::runProgram({"xdg-open", "corvane://rule?name=Test"}, handlerEnvironment), 0);
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(fired); }, 15s)) << logText();
    EXPECT_TRUE(logSays("info  instance: URL from another start"));
    // The start xdg-open made handed the URL over and ended.
    EXPECT_TRUE(test::eventually([&] { return runningInstances() == std::vector<pid_t>{pid}; }, 10s));
}

TEST_F(ProgramInstance, ASecondPlainStartOnlyBringsTheWindowForwardAndEnds) {
    startListening();
    ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty(); }, 30s));
    test::runProgram({"xdotool", "windowminimize", "--sync", mainWindow()});
    ASSERT_TRUE(test::eventually([&] { return mainWindow().empty(); }, 10s)) << "the window did not go";

    EXPECT_EQ(startAgain({}), 0);
    EXPECT_TRUE(test::eventually([&] { return logSays("another start asked for the main window"); }, 10s));
    EXPECT_TRUE(test::eventually([&] { return !mainWindow().empty(); }, 10s)) << "the window did not come back";
    EXPECT_EQ(runningInstances(), std::vector<pid_t>{pid});
    EXPECT_EQ(logCount("start: running"), 1u);

    // A URL on the command line goes the same way, and the start that handed it over exits 0.
    EXPECT_EQ(startAgain({"corvane://rule?name=Test"}), 0);
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(fired); }, 10s));
    EXPECT_EQ(runningInstances(), std::vector<pid_t>{pid});
}

TEST_F(ProgramInstance, ARelaunchLeavesExactlyOneInstanceThatOwnsTheChannel) {
    startListening();
    ::kill(pid, SIGHUP);  // the relaunch, as the onboarding's button makes it
    EXPECT_EQ(waitForExit(15s), 0) << logText();
    std::vector<pid_t> now;
    ASSERT_TRUE(test::eventually(
        [&] {
            now = runningInstances();
            return now.size() == 1 && logCount("instance: listening on") == 2;
        },
        20s))
        << logText();
    others = now;
    // The old instance left through the quit path; nothing was edited, so nothing was written.
    EXPECT_TRUE(logSays("info  quit: configuration unchanged since its last save"));
    EXPECT_TRUE(std::filesystem::exists(socketFile()));

    // The new instance is the one later starts reach.
    EXPECT_EQ(startAgain({"corvane://rule?name=Test"}), 0);
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(fired); }, 10s)) << logText();
    EXPECT_EQ(runningInstances(), now);
    EXPECT_EQ(logCount("start: running"), 2u);
}

// The connection of another user reaches the socket (it keeps the right to pass the folder) and is not heard.
TEST_F(ProgramInstance, AnotherUsersConnectionIsNotHeard) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as a second user (uid 65534)";
    startListening();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Keep the capabilities across the uid change, so only the peer check stands in the way.
        if (::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP, 0, 0, 0) != 0) ::_exit(10);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(11);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = socketFile().string();
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(12);
        const char request[] = "open corvane://rule?name=Test\n";
        // The program may close the connection before the request is written: that is not being heard either
        // (MSG_NOSIGNAL, so it does not end the child with SIGPIPE).
        ssize_t sent = ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) ::_exit(0);
        if (sent != static_cast<ssize_t>(sizeof request - 1)) ::_exit(13);
        char answer[64];
        ssize_t got = ::read(fd, answer, sizeof answer);
        ::_exit(got <= 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it was answered; 1x: the second user's set-up failed";

    // Requests are handled in order: once the next one of our own has run, the other user's would have too.
    EXPECT_EQ(startAgain({"corvane://rule?name=Other"}), 0);
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(other); }, 10s)) << logText();
    EXPECT_FALSE(std::filesystem::exists(fired)) << "the other user's URL ran";
}

TEST_F(ProgramInstance, WithoutARuntimeFolderItRunsWithoutTheChannelAndSaysWhy) {
    withoutRuntimeDir = true;
    writeConfiguration([](CVNConfiguration&) {});
    start({});
    ASSERT_TRUE(test::eventually([&] { return logSays("start: running"); }, 30s)) << logText();
    EXPECT_TRUE(logSays("warn  instance: no XDG_RUNTIME_DIR: running without the single-instance channel"))
        << logText();
    EXPECT_FALSE(std::filesystem::exists(socketFile()));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(10s), 0);
}

// ---- The whole program on the session's input -------------------------------------------------------------

class ProgramEndToEnd : public CorvaneProgram {
protected:
    std::unique_ptr<linux_backend::XcbConnection> x;

    void SetUp() override {
        CorvaneProgram::SetUp();
        auto opened = linux_backend::XcbConnection::open(Environment::process());
        ASSERT_TRUE(opened.ok()) << opened.error().description;
        x = std::move(*opened);
    }
    void startProgram(std::vector<std::string> arguments = {}) {
        start(std::move(arguments));
        ASSERT_TRUE(test::eventually([&] { return logSays("start: running") && !mainWindow().empty(); }, 30s))
            << logText();
    }
    // The frame with the window manager's decoration, in root coordinates.
    Rect frame(linux_backend::XWindow w) {
        auto extents = linux_backend::X11Geometry::frameExtents(
            x->property32(w, "_NET_FRAME_EXTENTS", "CARDINAL").value_or(std::vector<std::uint32_t>{}));
        return linux_backend::X11Geometry::outerFrame(linux_backend::readClientArea(*x, w).value_or(Rect{}), extents);
    }
    linux_backend::XWindow testWindow(const Rect& client) {
        linux_backend::XWindow w = test::makePlainWindow(*x, test::PlainWindowSpec{client, "snap me", {}, {}, std::nullopt, false});
        EXPECT_TRUE(test::waitManaged(*x, w));
        test::runProgram({"xdotool", "windowactivate", "--sync", std::to_string(w)});
        EXPECT_TRUE(test::eventually([&] { return x->activeWindow() == w; }, 5s));
        return w;
    }
};

TEST_F(ProgramEndToEnd, TheStarterChordSnapsTheActiveWindowToTheLeftHalf) {
    writeConfiguration([](CVNConfiguration&) {});  // the starter rules: ⌃⌥← is Super+Alt+Left here
    startProgram();
    linux_backend::XWindow w = testWindow({{500, 300}, {600, 400}});
    // LEFT's usable frame above trayer (1920 × 1052), 8 points inside its edges and 8 between the halves: the
    // default paddings.
    const Rect leftHalf{{8, 8}, {(1920 - 8 - 8 - 8) / 2, 1080 - 28 - 8 - 8}};
    // The tap starts once the services run: press until the window moves.
    EXPECT_TRUE(test::eventually(
        [&] {
            test::runProgram({"xdotool", "key", "super+alt+Left"});
            return test::eventually([&] { return frame(w) == leftHalf; }, 1s);
        },
        20s))
        << "frame now " << frame(w).minX() << "," << frame(w).minY() << " " << frame(w).width() << "x"
        << frame(w).height() << "\n"
        << logText();
    EXPECT_EQ(test::runProgram({"/usr/bin/import", "-window", "root", artefact("chord-snapped.png")}), 0);
}

TEST_F(ProgramEndToEnd, TextCopiedByAnotherClientBecomesAHistoryRow) {
    writeConfiguration([](CVNConfiguration& c) { c.clipboardConfig.isEnabled = true; });
    startProgram();
    const std::filesystem::path database = folder / "data" / "Corvane" / "clipboard.sqlite";
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(database); }, 10s)) << logText();
    const std::string text = "copied by xclip " + std::to_string(::getpid());
    std::filesystem::path source = folder / "clip.txt";
    std::ofstream(source) << text;
    // -quiet keeps xclip in the foreground as the owner, so the test ends it.
    test::BackgroundProgram owner({"sh", "-c", "exec xclip -quiet -selection clipboard -i " + source.string()});
    auto rows = [&] {
        return capture("sqlite3 -readonly " + database.string() +
                       " \"SELECT kind || '|' || textContent FROM clips\" 2>&1");
    };
    EXPECT_TRUE(test::eventually([&] { return rows().find("|" + text) != std::string::npos; }, 15s))
        << "rows: " << rows() << "\n"
        << logText();
}

TEST_F(ProgramEndToEnd, ACircleDrawnWithTheRightButtonFiresItsDrawingRule) {
    std::filesystem::path fired = folder / "fired";
    writeConfiguration([&](CVNConfiguration& c) {
        TriggerRule rule = touchRule("Circle drawn", fired);
        rule.trigger = TriggerKind::drawingGesture("circle");
        c.rules.push_back(rule);
    });
    startProgram({"--verbose"});
    // A circle of radius 150 around (700, 450) in 32 XTest moves (a warp makes no motion events), button 3 held.
    std::vector<std::string> stroke{"xdotool", "mousemove", "850", "450", "mousedown", "3"};
    const double pi = std::acos(-1.0);
    int x0 = 850, y0 = 450;
    for (int step = 1; step <= 32; ++step) {
        int x1 = static_cast<int>(std::lround(700 + 150 * std::cos(2 * pi * step / 32)));
        int y1 = static_cast<int>(std::lround(450 + 150 * std::sin(2 * pi * step / 32)));
        // Paced as a hand draws: the tap takes a burst of motions as one move to where it ended.
        stroke.insert(stroke.end(),
                      {"mousemove_relative", "--", std::to_string(x1 - x0), std::to_string(y1 - y0), "sleep", "0.015"});
        x0 = x1;
        y0 = y1;
    }
    stroke.insert(stroke.end(), {"mouseup", "3"});
    // The tap starts once the services run: draw until the rule fires.
    EXPECT_TRUE(test::eventually(
        [&] {
            test::runProgram(stroke);
            return test::eventually([&] { return std::filesystem::exists(fired); }, 1s);
        },
        20s))
        << logText();
}

TEST_F(ProgramEndToEnd, ATileOfTheDeckPageTheProgramServesFiresItsRuleFromChromium) {
    ASSERT_TRUE(std::filesystem::exists(test::kChromium)) << "chromium is not installed";
    std::filesystem::path fired = folder / "fired";
    const std::uint16_t port = test::freeLoopbackPort();
    writeConfiguration([&](CVNConfiguration& c) {
        c.rules.push_back(touchRule("Deck rule", fired));
        c.companionDeckConfig.isEnabled = true;
        c.companionDeckConfig.port = port;
    });
    // The code as an older document holds it: with no keyring in this session the program reads it from there.
    const std::string code = "482913";
    {
        std::ifstream in(configFile());
        nlohmann::json document = nlohmann::json::parse(in);
        document["companionDeckConfig"]["accessToken"] = code;
        std::ofstream(configFile()) << document.dump(2);
    }
    startProgram();

    test::TemporaryFolder profile;
    test::Browser browser(profile.path());
    ASSERT_TRUE(browser.started());
    auto targets = browser.call("Target.getTargets");
    ASSERT_TRUE(targets);
    std::string targetId;
    for (const auto& t : (*targets)["result"]["targetInfos"])
        if (t.value("type", "") == "page") targetId = t.value("targetId", "");
    auto attached = browser.call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}});
    ASSERT_TRUE(attached);
    const std::string session = (*attached)["result"].value("sessionId", "");
    ASSERT_FALSE(session.empty());
    ASSERT_TRUE(browser.call("Page.enable", nlohmann::json::object(), session));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/?token=" + code;
    const std::string tile =
        "[...document.querySelectorAll('.tile.rule')].find(t => t.querySelector('.lb').textContent === 'Deck rule')";
    // The server starts with the services: load until the page shows the rule's tile.
    ASSERT_TRUE(test::eventually(
        [&] {
            if (!browser.call("Page.navigate", {{"url", url}}, session)) return false;
            return browser.evaluate(session, "!!" + tile) == nlohmann::json(true);
        },
        20s))
        << logText();
    ASSERT_TRUE(browser.evaluate(session, tile + ".click(), true"));
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(fired); }, 10s)) << logText();
    EXPECT_TRUE(test::eventually(
        [&] { return browser.evaluate(session, "document.getElementById('st').textContent") == "✓ Sent"; }, 5s));
    auto shot = browser.call("Page.captureScreenshot", {{"format", "png"}}, session);
    ASSERT_TRUE(shot && (*shot)["result"].contains("data"));
    std::ofstream(artefact("deck-page.png"), std::ios::binary)
        << test::base64Decoded((*shot)["result"]["data"].get<std::string>());
    browser.call("Browser.close");
}

// With the main window closed, a link handed over by a second start changes the tiling mode; the sync that change
// ends in schedules the push, so the synced copy follows.
TEST_F(ProgramEndToEnd, ATileLinkWithAClosedMainWindowReachesTheSyncedCopy) {
    // A sync folder is chosen (in the machine's own settings beside config.json) and there, and folder sync is on.
    const std::filesystem::path syncFolder = folder / "sync";
    const std::filesystem::path syncedCopy = syncFolder / "Corvane-Sync.cvnpreset";
    std::filesystem::create_directories(syncFolder);
    ASSERT_TRUE(LocalSettings(folder / "data" / "Corvane" / LocalSettings::kFileName)
                    .save(LocalSettingsValues{syncFolder.string()})
                    .ok());
    writeConfiguration([](CVNConfiguration& c) {
        c.preferences.iCloudSyncEnabled = true;
        c.autoTilingConfig.mode = TilingLayoutMode::masterStack;
    });
    auto syncedMode = [&]() -> std::string {
        std::ifstream in(syncedCopy);
        nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_discarded()) return {};
        return json["autoTilingConfig"].value("mode", "");
    };
    auto inode = [&]() -> ino_t {
        struct stat info {};
        return ::stat(syncedCopy.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    startProgram({"--verbose"});
    // The start pushes the copy as it stands, and its first sync pushes once more 2 s later (each push a new
    // file): a link within those 2 s would ride on that push, so the test waits it out. A start slow enough for
    // the copy to count as newer makes no second push, and none that could be mistaken for the link's.
    ASSERT_TRUE(test::eventually([&] { return syncedMode() == "masterStack"; }, 15s)) << logText();
    const ino_t first = inode();
    (void)test::eventually([&] { return inode() != first; }, 6s);
    ASSERT_EQ(syncedMode(), "masterStack");

    // Closed by its title bar's close button (openbox's rightmost, 10 pixels in from the corner), as the user does.
    const auto window = static_cast<linux_backend::XWindow>(std::stoul(mainWindow()));
    std::optional<Rect> client = linux_backend::readClientArea(*x, window);
    ASSERT_TRUE(client);
    test::runProgram({"xdotool", "mousemove", std::to_string(static_cast<int>(client->maxX()) - 10),
                      std::to_string(static_cast<int>(client->minY()) - 10), "click", "1"});
    ASSERT_TRUE(test::eventually([&] { return mainWindow().empty(); }, 10s)) << "the window did not close";
    ASSERT_NE(::waitpid(pid, nullptr, WNOHANG), pid) << "closing the window ended the program";

    EXPECT_EQ(test::runProgram({CVN_CORVANE_PROGRAM, "corvane://tile?mode=grid"}, environment()), 0);
    EXPECT_TRUE(test::eventually([&] { return logSays("info  instance: URL from another start"); }, 10s));
    EXPECT_TRUE(test::eventually([&] { return syncedMode() == "grid"; }, 10s))
        << "synced copy holds " << syncedMode() << "\n"
        << logText();
    EXPECT_TRUE(mainWindow().empty());
}

// PulseAudio of the test's own whose default source is its null sink's monitor: what paplay plays there is what
// the program hears, as a microphone's sound would be.
TEST_F(ProgramEndToEnd, ASpokenLeftHalfSnapsTheActiveWindow) {
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.ready());
    ASSERT_EQ(sound.pactl({"set-default-source", "test.monitor"}), 0);
    const auto wav = test::speakToWav(folder, "left half");
    extraEnvironment = {{"PULSE_SERVER", sound.address()}};
    writeConfiguration([](CVNConfiguration& c) {
        c.voiceConfig.isEnabled = true;
        c.voiceConfig.localeIdentifier = "en-US";
    });
    startProgram({"--verbose"});
    linux_backend::XWindow w = testWindow({{500, 300}, {600, 400}});
    const Rect leftHalf{{8, 8}, {(1920 - 8 - 8 - 8) / 2, 1080 - 28 - 8 - 8}};
    // A record stream on the server: the program listens.
    auto recording = [&] {
        return !lines(capture("pactl --server=" + sound.address() + " list short source-outputs 2>/dev/null")).empty();
    };
    // The push-to-talk chord ⌥⇧V is Alt+Shift+V here; the tap starts once the services run: press until the
    // program records.
    ASSERT_TRUE(test::eventually(
        [&] {
            test::runProgram({"xdotool", "key", "alt+shift+v"});
            return test::eventually(recording, 2s);
        },
        20s))
        << logText();
    EXPECT_EQ(sound.play(wav), 0);
    // The recogniser ends the utterance at the silence after it.
    EXPECT_TRUE(test::eventually([&] { return frame(w) == leftHalf; }, 20s)) << logText();
}


// ---- The cvn script -----------------------------------------------------------------------------------------

class ProgramCommandLine : public ProgramEndToEnd {
protected:
    std::filesystem::path script() const { return folder / "home" / ".local" / "bin" / "cvn"; }
    // The user's shell: the installed script's folder and this build's program on PATH, the session's variables.
    int inShell(const std::string& line, std::string* errors = nullptr) {
        const std::filesystem::path errorFile = folder / "cvn.err";
        auto shellEnvironment = environment();
        shellEnvironment.emplace_back("PATH", script().parent_path().string() + ":" +
                                                  std::filesystem::path(CVN_CORVANE_PROGRAM).parent_path().string() +
                                                  ":/usr/bin:/bin");
        const int status = test::runProgram({"/bin/sh", "-c", line + " 2>" + errorFile.string()}, shellEnvironment);
        if (errors) *errors = readFile(errorFile).valueOr("");
        return status;
    }
    // The window's picture, and the first and last column right of the sidebar of each row's pixels near `colour`.
    struct Runs {
        std::vector<std::pair<int, int>> rows;  // (-1, -1) where none
    };
    static Runs colourRuns(const std::string& window, const std::string& name, QColor colour) {
        Runs runs;
        const std::string file = artefact(name);
        if (test::runProgram({"/usr/bin/import", "-window", window, file}) != 0) return runs;
        const QImage image(QString::fromStdString(file));
        for (int y = 0; y < image.height(); ++y) {
            int first = -1, last = -1;
            for (int x = 300; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
                    std::abs(c.blue() - colour.blue()) < 8) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
            runs.rows.emplace_back(first, last);
        }
        return runs;
    }
    // The lowest patch of the brand's indigo: the install button, the page scrolled to its end. A button's fill row
    // is wide; a switch's thumb or an icon's stroke is not.
    static std::optional<std::pair<int, int>> lowestIndigo(const std::string& window) {
        const Runs runs = colourRuns(window, "cli-page.png", QColor(0x63, 0x66, 0xF1));
        for (int y = static_cast<int>(runs.rows.size()) - 1; y >= 0; --y) {
            const auto [first, last] = runs.rows[static_cast<std::size_t>(y)];
            if (last - first > 80) return std::pair{(first + last) / 2, y - 8};
        }
        return std::nullopt;
    }
    // Emerald text (the success line) below the row `y`.
    static bool emeraldBelow(const std::string& window, int y) {
        const Runs runs = colourRuns(window, "cli-installed.png", QColor(0x10, 0xB9, 0x81));
        for (std::size_t row = static_cast<std::size_t>(std::max(y, 0)); row < runs.rows.size(); ++row)
            if (runs.rows[row].first >= 0) return true;
        return false;
    }
};

TEST_F(ProgramCommandLine, TheInstalledScriptSnapsTheActiveWindowAndAfterQuitSaysNoneRuns) {
    writeConfiguration([](CVNConfiguration& c) {
        c.preferences.hasCompletedOnboarding = true;
        c.preferences.language = AppLanguage::en;
    });
    startProgram();
    const std::string window = mainWindow();
    test::runProgram({"xdotool", "windowsize", "--sync", window, "1080", "1000"});
    // The sidebar takes keys once clicked: the last row is Settings, the one above it the AI, voice and deck page.
    test::runProgram({"xdotool", "mousemove", "--window", window, "100", "200", "click", "1"});
    test::runProgram({"xdotool", "key", "End", "Up"});
    // Scrolled to its end, the page's lowest indigo button is "Install ~/.local/bin/cvn".
    test::runProgram({"xdotool", "mousemove", "--window", window, "700", "500", "click", "--repeat", "20", "5"});
    std::optional<std::pair<int, int>> button;
    ASSERT_TRUE(test::eventually(
        [&] {
            button = lowestIndigo(window);
            if (!button) return false;
            test::runProgram({"xdotool", "mousemove", "--window", window, std::to_string(button->first),
                              std::to_string(button->second), "click", "1"});
            return test::eventually([&] { return std::filesystem::exists(script()); }, 1s);
        },
        20s))
        << logText();
    // The status line under the button, in green (the last picture stays in artefacts/program).
    EXPECT_TRUE(test::eventually([&] { return emeraldBelow(window, button->second + 12); }, 10s));
    EXPECT_EQ(readFile(script()).valueOr(""), CommandLineBridge::scriptText());
    EXPECT_EQ(std::filesystem::status(script()).permissions() & std::filesystem::perms::all,
              static_cast<std::filesystem::perms>(0755));

    linux_backend::XWindow w = testWindow({{500, 300}, {600, 400}});
    const Rect leftHalf{{8, 8}, {(1920 - 8 - 8 - 8) / 2, 1080 - 28 - 8 - 8}};
    std::string errors;
    EXPECT_EQ(inShell("cvn snap left", &errors), 0) << errors;
    EXPECT_TRUE(test::eventually([&] { return frame(w) == leftHalf; }, 2s))
        << "frame now " << frame(w).minX() << "," << frame(w).minY() << " " << frame(w).width() << "x"
        << frame(w).height() << "\n"
        << logText();
    EXPECT_TRUE(logSays("info  instance: URL from another start"));

    // The tray menu's last row quits; then the script finds no instance and starts none.
    ASSERT_TRUE(openMenu(trayIcon()));
    test::runProgram({"xdotool", "key", "Up", "Return"});
    EXPECT_EQ(waitForExit(10s), 0);
    EXPECT_EQ(inShell("cvn snap left", &errors), 3);
    EXPECT_NE(errors.find("not running"), std::string::npos) << errors;
    EXPECT_TRUE(runningInstances().empty());
}

}  // namespace
}  // namespace cvn
