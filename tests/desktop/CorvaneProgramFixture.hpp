#pragma once
// The program itself, started as a user starts it, inside the session a desktop test runs in: a fixture that starts
// it with a throwaway home and data folders, reads its log and config.json, finds its windows (the main window, the
// tray icon) and waits for it to end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

using namespace std::chrono_literals;

inline std::string capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the window's own area is on the screen, as xwininfo reads it (xdotool's geometry of a framed window counts
// the frame's offset twice).
inline Geometry geometry(const std::string& window) {
    Geometry g;
    for (const std::string& line : lines(capture("xwininfo -id " + window + " 2>/dev/null"))) {
        auto value = [&](const char* key) -> std::optional<int> {
            const auto at = line.find(key);
            if (at == std::string::npos) return std::nullopt;
            return std::stoi(line.substr(at + std::string(key).size()));
        };
        if (auto v = value("Absolute upper-left X:")) g.x = *v;
        if (auto v = value("Absolute upper-left Y:")) g.y = *v;
        if (auto v = value("Width:")) g.width = *v;
        if (auto v = value("Height:")) g.height = *v;
    }
    return g;
}

inline std::string artefact(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(CVN_ARTEFACT_DIR) / "program";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// The most saturated visible pixel of a window's picture (0 for grey).
inline int saturation(const std::string& window) {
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
        std::vector<std::pair<std::string, std::string>> all{
            {"HOME", (folder / "home").string()},
            {"XDG_DATA_HOME", (folder / "data").string()},
            {"XDG_CONFIG_HOME", (folder / "config").string()},
            {"XDG_RUNTIME_DIR", withoutRuntimeDir ? std::string() : (folder / "runtime").string()},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-desktop-tests/bus"},
            {"QT_QPA_PLATFORM", "xcb"},
            {"LANG", "en_US.UTF-8"},
            // Qt and fontconfig keep caches to the end of the process; libxkbcommon-x11 copies atom names
            // with strndup from unterminated buffers.
            {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:strict_string_checks=0"}};
        // An added variable replaces the fixture's of the same name (an empty value: set, but empty).
        for (const auto& [name, value] : extraEnvironment) {
            std::erase_if(all, [&](const auto& entry) { return entry.first == name; });
            all.emplace_back(name, value);
        }
        return all;
    }
    std::filesystem::path configFile() const { return folder / "data" / "Corvane" / "config.json"; }
    std::filesystem::path socketFile() const { return folder / "runtime" / "corvane" / "instance.socket"; }
    std::vector<pid_t> others;  // instances this test did not start itself (a relaunch's)
    std::vector<std::pair<std::string, std::string>> extraEnvironment;  // added to the fixture\'s
    bool withoutRuntimeDir = false;                                     // XDG_RUNTIME_DIR empty, as good as unset

    void SetUp() override {
        for (const char* sub : {"home", "data", "config", "runtime"}) std::filesystem::create_directories(folder / sub);
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        for (pid_t other : others) ::kill(other, SIGKILL);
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
        std::vector<std::string> envStrings = test::mergedEnvironment(environment());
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
    // The program's processes that run in this test's session (its runtime folder), zombies left out.
    std::vector<pid_t> runningInstances() const {
        std::vector<pid_t> found;
        const std::string mark = "XDG_RUNTIME_DIR=" + (folder / "runtime").string();
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code ignored;
            if (std::filesystem::read_symlink(entry.path() / "exe", ignored) != CVN_CORVANE_PROGRAM) continue;
            std::ifstream in(entry.path() / "environ", std::ios::binary);
            std::string variable;
            bool ours = false;
            while (std::getline(in, variable, '\0')) ours = ours || variable == mark;
            if (ours) found.push_back(static_cast<pid_t>(std::stoi(name)));
        }
        return found;
    }
    bool logSays(const std::string& text) const { return logText().find(text) != std::string::npos; }
    std::size_t logCount(const std::string& text) const {
        std::string all = logText();
        std::size_t count = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
        return count;
    }
    // A rule without a trigger of its own, run by its name through corvane://rule?name=…, that touches a file.
    static TriggerRule touchRule(const std::string& name, const std::filesystem::path& file) {
        TriggerRule rule;
        rule.id = Uuid::random();
        rule.name = name;
        rule.trigger = TriggerKind::keyboardShortcut(
            KeyboardShortcutSpec{15, CVNModifierFlags::command | CVNModifierFlags::option | CVNModifierFlags::shift,
                                 "R", KeyPressMode::singlePress});
        rule.context = AppContext::global();
        rule.showHUDFeedback = false;
        rule.steps.push_back(ActionStep{Uuid::random(), true, ActionKind::shellScript("touch " + file.string(), "")});
        return rule;
    }
    // touchRule on the chord stored ⌘⌥R, which is Control+Alt+R here.
    static TriggerRule chordRule(const std::string& name, const std::filesystem::path& file) {
        TriggerRule rule = touchRule(name, file);
        rule.trigger = TriggerKind::keyboardShortcut(KeyboardShortcutSpec{
            15, CVNModifierFlags::command | CVNModifierFlags::option, "R", KeyPressMode::singlePress});
        return rule;
    }
    // Presses the chord of chordRule; true when its file appeared within a second.
    static bool chordFires(const std::filesystem::path& file) {
        std::filesystem::remove(file);
        test::runProgram({"xdotool", "key", "ctrl+alt+r"});
        return test::eventually([&] { return std::filesystem::exists(file); }, 1s);
    }
    int waitForExit(std::chrono::milliseconds deadline) {
        int status = 0;
        bool ended = test::eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, deadline);
        if (!ended) return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

}  // namespace cvn::test
