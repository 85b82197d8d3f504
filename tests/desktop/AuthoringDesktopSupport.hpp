#pragma once
// For the authoring widgets' desktop tests, inside tests/desktop/x-session: the state with every Linux backend (the
// X11 tap among them) on a throwaway home, its services started and no main window; xdotool clicks widgets as a
// person would, and the Qt loop runs until what must happen has happened, with a deadline.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/QuietPanels.hpp"
#include "Corvane/Qt/OwnWindowInput.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "Platform/Linux/Common/LinuxPorts.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

inline std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LinuxAuthoringTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto display = Environment::process().get("DISPLAY");
        ASSERT_TRUE(display) << "run inside tests/desktop/x-session";
        env.set("DISPLAY", *display);
        env.set("HOME", (folder / "home").string());
        env.set("XDG_DATA_HOME", (folder / "data").string());
        env.set("SHELL", "/bin/sh");
        env.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane/system_bus_socket");
        ports = std::make_unique<linux_backend::LinuxPorts>(executor, env);
        ASSERT_EQ(ports->inputBackend(), linux_backend::kX11BackendName) << ports->inputBackendReason();
        store = std::make_unique<PresetStore>(executor, ports->ports().credentialStore, env,
                                              PresetStoreOptions{folder / "config", true, &language});
    }
    void TearDown() override {
        ownInput.reset();
        state.reset();
        runProgram({"setxkbmap", "us"});
    }

    // The rules in the store, then the state with its services, the tap running.
    void startState(std::vector<TriggerRule> rules) {
        store->modify([&](CVNConfiguration& c) { c.rules = std::move(rules); });
        AppStateOptions options;
        options.dataFolder = folder / "data" / "Corvane";
        std::filesystem::create_directories(folder / "cloud");
        options.cloudFolder = folder / "cloud";
        state = AppState::create(*store, ports->ports(), executor, panels, language, std::move(options), env);
        ownInput = OwnWindowInput::install(app, state);
        state->startServices();
        ASSERT_TRUE(processEventsUntil([&] { return state->isEventTapRunning(); })) << "the X11 tap starts";
    }
    static TriggerRule rule(Uuid id, std::string name, TriggerKind trigger, bool enabled) {
        TriggerRule made;
        made.id = id;
        made.name = std::move(name);
        made.isEnabled = enabled;
        made.trigger = std::move(trigger);
        made.context = AppContext::global();
        made.showHUDFeedback = false;
        return made;
    }
    // A click on the middle of a widget, through the X server.
    static void click(QWidget& widget) {
        QWidget& top = *widget.window();
        const QPoint middle = widget.mapTo(&top, widget.rect().center());
        ASSERT_EQ(runProgram({"xdotool", "mousemove", "--window", std::to_string(top.winId()),
                              std::to_string(middle.x()), std::to_string(middle.y()), "click", "1"}),
                  0);
    }
    bool tapHolds(const InterestItem& item) const {
        auto interest = state->eventTapManager().currentInterest();
        return std::find(interest.begin(), interest.end(), item) != interest.end();
    }
    // Lets the loop run for a while: for what must not happen.
    static void idle(std::chrono::milliseconds span) {
        processEventsUntil([] { return false; }, span);
    }

    QApplication& app = qtApp();
    QtMainExecutor executor;
    TemporaryFolder folder;
    MapEnvironment env;
    LanguageManager language{AppLanguage::en};
    QuietPanelFactory panels;
    std::unique_ptr<linux_backend::LinuxPorts> ports;
    std::unique_ptr<PresetStore> store;
    std::shared_ptr<AppState> state;
    std::unique_ptr<QObject> ownInput;
};

}  // namespace cvn::test
