// The main window of the program itself inside a private X session with openbox and trayer, driven as a user
// drives it: xdotool clicks the language button, and the window and the tray menu then read in Turkish (read back
// from their pictures by text recognition); it clicks the engine button, and the tray icon greys and a chord rule
// stops firing. It runs with and without xcompmgr; pictures go to artefacts/program, named for the case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "CVNKit/Foundation/Environment.hpp"
#include "Corvane/App/Windows/MainWindowModel.hpp"
#include "CorvaneProgramFixture.hpp"
#include "Platform/Linux/Media/TesseractRecognizer.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::artefact;
using test::geometry;
using test::saturation;

// The pictures' names tell the session with a compositing manager from the one without.
std::string picture(const std::string& name) {
    auto pid = Environment::process().get("CVN_COMPOSITOR_PID");
    return name + (pid && !pid->empty() ? "-composited" : "");
}

std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The text of a window's picture (a part of it when `crop` is given as ImageMagick geometry), enlarged three times
// first: interface text is small for the recogniser.
std::string readWindow(const std::string& window, const std::string& name, const std::string& crop = {}) {
    const std::string shot = artefact(picture(name) + ".png");
    const std::string large = artefact(picture(name) + "-read.png");
    if (test::runProgram({"/usr/bin/import", "-window", window, shot}) != 0) return {};
    std::vector<std::string> convert{"/usr/bin/convert", shot};
    if (!crop.empty()) convert.insert(convert.end(), {"-crop", crop, "+repage"});
    convert.insert(convert.end(), {"-resize", "300%", large});
    if (test::runProgram(convert) != 0) return {};
    // Shared with the completion, which a recognition cut short by the deadline still calls after the return.
    struct Outcome {
        std::mutex mutex;
        std::optional<TextRecognitionResult> result;
    };
    auto outcome = std::make_shared<Outcome>();
    TesseractRecognizer recognizer;
    auto recognition =
        recognizer.recognize({bytesOf(large), {"tr-TR", "en-US"}}, [outcome](TextRecognitionResult r) {
            std::lock_guard lock(outcome->mutex);
            outcome->result = std::move(r);
        });
    // The recogniser is slow on a loaded machine.
    test::eventually(
        [&] {
            std::lock_guard lock(outcome->mutex);
            return outcome->result.has_value();
        },
        60s);
    std::lock_guard lock(outcome->mutex);
    if (!outcome->result || !*outcome->result) return {};
    std::string text;
    for (const std::string& line : **outcome->result) text += line + "\n";
    return text;
}

class ProgramMainWindow : public test::CorvaneProgram {
protected:
    std::filesystem::path fired = folder / "fired";

    std::optional<std::string> storedLanguage() const {
        std::ifstream in(configFile());
        nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_discarded()) return std::nullopt;
        return json["preferences"].value("language", "");
    }
    // Clicks the window at a point of its own, as the user does.
    void clickAt(const std::string& window, int x, int y) {
        test::runProgram(
            {"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
    }
    bool chordFires() { return CorvaneProgram::chordFires(fired); }
};

TEST_F(ProgramMainWindow, TheLanguageButtonTurnsTheWindowAndTheTrayTurkishAndTheEngineButtonPausesTheRules) {
    writeConfiguration([&](CVNConfiguration& c) {
        c.rules = {chordRule("Touch a file", fired)};
        c.preferences.language = AppLanguage::en;
        c.preferences.hasCompletedOnboarding = true;
    });
    start({"--verbose"});
    ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty() && !trayIcon().empty(); }, 30s)) << logText();
    ASSERT_TRUE(test::eventually([&] { return logSays("start: running"); }, 10s));
    const std::string window = mainWindow();
    const std::string icon = trayIcon();
    // The tap starts once the services run: press until the rule fires.
    ASSERT_TRUE(test::eventually([&] { return chordFires(); }, 20s)) << logText();
    EXPECT_GT(saturation(icon), 100);

    // The top row's controls stand at fixed places from the window's right edge.
    using M = MainWindowModel;
    const int width = geometry(window).width;
    const int row = M::kTopRowHeight / 2;
    const int engineX = width - M::kTopRowInset - M::kEngineButtonWidth / 2;
    const int languageX = width - M::kTopRowInset - M::kEngineButtonWidth - M::kTopRowSpacing - M::kModePickerWidth -
                          M::kTopRowSpacing - M::kLanguageButtonWidth / 2;
    ASSERT_TRUE(test::eventually(
        [&] {
            return readWindow(window, "main-window-english", "235x300+0+50").find("Dashboard") != std::string::npos;
        },
        60s));

    clickAt(window, languageX, row);
    EXPECT_TRUE(test::eventually([&] { return storedLanguage() == "tr"; }, 10s)) << logText();
    std::string sidebar;
    EXPECT_TRUE(test::eventually(
        [&] {
            sidebar = readWindow(window, "main-window-turkish", "235x300+0+50");
            return sidebar.find("Genel Bak") != std::string::npos && sidebar.find("Ayarlar") != std::string::npos;
        },
        60s))
        << "the sidebar read: " << sidebar;

    // The tray's menu, rebuilt by the sync that the change ended in.
    const std::size_t before = visibleWindows().size();
    ASSERT_TRUE(openMenu(icon));
    std::string menuWindow;
    for (const std::string& candidate : visibleWindows())
        if (candidate != window && candidate != icon) menuWindow = candidate;
    ASSERT_FALSE(menuWindow.empty());
    std::this_thread::sleep_for(300ms);  // the menu draws itself once mapped
    std::string menu;
    EXPECT_TRUE(test::eventually(
        [&] {
            menu = readWindow(menuWindow, "tray-menu-turkish");
            return menu.find("Duraklat") != std::string::npos;
        },
        60s))
        << "the menu read: " << menu;
    test::runProgram({"xdotool", "key", "Escape"});
    ASSERT_TRUE(test::eventually([&] { return visibleWindows().size() == before; }, 10s));

    // The engine button: the icon greys, the chord fires nothing, and the switch is saved.
    clickAt(window, engineX, row);
    EXPECT_TRUE(test::eventually([&] { return saturation(icon) < 20; }, 10s)) << "the icon did not grey";
    EXPECT_TRUE(test::eventually([&] { return storedEngineEnabled() == false; }, 10s));
    std::filesystem::remove(fired);
    test::runProgram({"xdotool", "key", "ctrl+alt+r"});
    std::this_thread::sleep_for(1500ms);  // a rule that would fire does so well inside this
    EXPECT_FALSE(std::filesystem::exists(fired));
    EXPECT_EQ(test::runProgram({"/usr/bin/import", "-window", "root", artefact(picture("main-window-paused") + ".png")}), 0);

    // On again: the rule fires.
    clickAt(window, engineX, row);
    EXPECT_TRUE(test::eventually([&] { return saturation(icon) > 100; }, 10s));
    EXPECT_TRUE(test::eventually([&] { return chordFires(); }, 10s));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(10s), 0);
}

}  // namespace
}  // namespace cvn
