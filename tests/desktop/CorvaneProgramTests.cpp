// The program itself inside a private X session with a tray: it starts, its tray icon appears in trayer, a click
// opens the menu, pausing greys the icon (and, with the session's own input, stops rules firing), and quitting
// right after an edit leaves the edit in config.json. Pictures of the window and the open menu go to artefacts/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

extern char** environ;

namespace cvn {
namespace {

using namespace std::chrono_literals;

std::string capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry geometry(const std::string& window) {
    Geometry g;
    for (const std::string& line : lines(capture("xdotool getwindowgeometry --shell " + window))) {
        auto value = [&](const char* key) { return std::stoi(line.substr(std::string(key).size())); };
        if (line.rfind("X=", 0) == 0) g.x = value("X=");
        if (line.rfind("Y=", 0) == 0) g.y = value("Y=");
        if (line.rfind("WIDTH=", 0) == 0) g.width = value("WIDTH=");
        if (line.rfind("HEIGHT=", 0) == 0) g.height = value("HEIGHT=");
    }
    return g;
}

std::string artefact(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(CVN_ARTEFACT_DIR) / "program";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// The most saturated visible pixel of a window's picture (0 for grey).
int saturation(const std::string& window) {
    std::string file = artefact("icon-probe.png");
    if (test::runProgram({"/usr/bin/import", "-window", window, file}) != 0) return -1;
    QImage image(QString::fromStdString(file));
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) most = std::max(most, image.pixelColor(x, y).hsvSaturation());
    return most;
}

class CorvaneProgram : public ::testing::Test {
protected:
    test::TemporaryFolder folder;
    pid_t pid = -1;
    std::filesystem::path log = folder / "corvane.log";

    std::vector<std::pair<std::string, std::string>> environment() const {
        return {{"HOME", (folder / "home").string()},
                {"XDG_DATA_HOME", (folder / "data").string()},
                {"XDG_CONFIG_HOME", (folder / "config").string()},
                {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-desktop-tests/bus"},
                {"QT_QPA_PLATFORM", "xcb"},
                {"LANG", "en_US.UTF-8"},
                // Qt and fontconfig keep caches to the end of the process; libxkbcommon-x11 copies atom names
                // with strndup from unterminated buffers.
                {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:strict_string_checks=0"}};
    }
    std::filesystem::path configFile() const { return folder / "data" / "Corvane" / "config.json"; }

    void SetUp() override {
        for (const char* sub : {"home", "data", "config", "runtime"}) std::filesystem::create_directories(folder / sub);
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        std::printf("--- program log ---\n%s-------------------\n", text.str().c_str());
    }

    // Writes the configuration the program starts with, through the store itself.
    void writeConfiguration(const std::function<void(CVNConfiguration&)>& change) {
        ManualExecutor executor;
        sim::SimulatedCredentialStore credentials;
        MapEnvironment env{{"HOME", (folder / "home").string()}, {"XDG_DATA_HOME", (folder / "data").string()}};
        LanguageManager language{AppLanguage::en};
        PresetStore store(executor, credentials, env, PresetStoreOptions{std::nullopt, true, &language});
        store.modify(change);
        ASSERT_TRUE(store.saveNow().ok());
    }

    void start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), CVN_CORVANE_PROGRAM);
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
        for (const auto& [key, value] : environment()) envStrings.push_back(key + "=" + value);
        std::vector<char*> argv, envp;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    std::string logText() const {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The program's windows that are mapped now (Qt names its windows' class after the program).
    std::vector<std::string> visibleWindows() const {
        return lines(capture("xdotool search --onlyvisible --classname '^Corvane$' 2>/dev/null"));
    }
    std::string mainWindow() const {
        for (const std::string& window : visibleWindows())
            if (geometry(window).width >= 940 && capture("xdotool getwindowname " + window) == "Corvane\n")
                return window;
        return {};
    }
    // The icon trayer embeds at the bottom edge of the screen, 28 pixels high.
    std::string trayIcon() const {
        for (const std::string& window : visibleWindows()) {
            Geometry g = geometry(window);
            if (g.height > 0 && g.height <= 28 && g.y >= 1080 - 28) return window;
        }
        return {};
    }
    // Clicks the icon and waits for the menu window; true when it opened.
    bool openMenu(const std::string& icon) {
        std::size_t before = visibleWindows().size();
        test::runProgram({"xdotool", "mousemove", "--window", icon, "10", "10", "click", "1"});
        return test::eventually([&] { return visibleWindows().size() > before; }, 10s);
    }
    std::optional<bool> storedEngineEnabled() const {
        std::ifstream in(configFile());
        if (!in) return std::nullopt;
        nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_discarded()) return std::nullopt;
        return json["preferences"]["isEngineEnabled"].get<bool>();
    }
    int waitForExit(std::chrono::milliseconds deadline) {
        int status = 0;
        bool ended = test::eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, deadline);
        if (!ended) return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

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

}  // namespace
}  // namespace cvn
