#pragma once
// What the dimmer's and the pins' tests share: the application state on the simulated desktop and virtual time
// with the real dimmer and pins (screens and a compositor the test sets), and pictures that are a size in text.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Panels/FocusDimmer.hpp"
#include "Corvane/App/Panels/PanelTestSupport.hpp"
#include "Corvane/App/Panels/PinCapture.hpp"
#include "Corvane/App/Panels/PinSet.hpp"
#include "Corvane/Panels/FakePanelWindowSystem.hpp"

namespace cvn::test {

// A picture of a size, as the capture's bytes say it: "picture 1040x840". Anything else does not decode.
class SizedPicture final : public PinPicture {
public:
    explicit SizedPicture(Size size) : size_(size) {}
    Size size() const override { return size_; }

private:
    Size size_;
};

inline std::string pictureBytes(double width, double height) {
    return "picture " + std::to_string(static_cast<int>(width)) + "x" + std::to_string(static_cast<int>(height));
}

inline std::shared_ptr<const PinPicture> decodeSized(const std::string& bytes) {
    int width = 0, height = 0;
    if (std::sscanf(bytes.c_str(), "picture %dx%d", &width, &height) != 2) return nullptr;
    return std::make_shared<SizedPicture>(Size{static_cast<double>(width), static_cast<double>(height)});
}

// The real dimmer and pins; the rest records or stays quiet.
class DimmerAndPinPanels final : public QuietPanelFactory {
public:
    DimmerAndPinPanels(Executor& executor, const ScreenProvider& screens, PanelWindowSystem& windowSystem,
                       const LanguageManager& language, const Environment& environment)
        : executor_(executor),
          screens_(screens),
          windowSystem_(windowSystem),
          language_(language),
          environment_(environment) {}

    std::unique_ptr<HUDController> makeHUD() override {
        auto made = std::make_unique<RecordingHUD>();
        hud = made.get();
        return made;
    }
    std::unique_ptr<FocusDimmerController> makeFocusDimmer(AXWindowManager& windowManager) override {
        auto made = std::make_unique<FocusDimmer>(executor_, screens_, windowSystem_, windowManager);
        dimmer = made.get();
        return made;
    }
    std::unique_ptr<PinnedReferenceController> makePinnedReferences(ScreenCapture& screenCapture) override {
        auto capture = std::make_unique<PinCapture>(executor_, screenCapture, environment_, decodeSized);
        auto made = std::make_unique<PinSet>(executor_, screens_, windowSystem_, language_, std::move(capture));
        pins = made.get();
        return made;
    }

    RecordingHUD* hud = nullptr;
    FocusDimmer* dimmer = nullptr;
    PinSet* pins = nullptr;

private:
    Executor& executor_;
    const ScreenProvider& screens_;
    PanelWindowSystem& windowSystem_;
    const LanguageManager& language_;
    const Environment& environment_;
};

// The state with those panels, on two screens with a compositor, the log kept.
struct PanelStateTest : ::testing::Test {
    TemporaryFolder folder;
    PanelTime time;
    sim::SimulatedDesktop desktop{time.executor};
    LanguageManager language{AppLanguage::en};
    MapEnvironment environment{{"HOME", (folder / "home").string()},
                               {"XDG_DATA_HOME", (folder / "data").string()},
                               {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
                               {"LANG", "en_US.UTF-8"}};
    FakeScreens screens = twoScreens();
    FakePanelWindowSystem windowSystem;
    DimmerAndPinPanels panels{time.executor, screens, windowSystem, language, environment};
    std::unique_ptr<PresetStore> store;
    std::shared_ptr<AppState> state;
    std::vector<std::string> logLines;

    void SetUp() override { std::filesystem::create_directories(folder / "runtime"); }
    void TearDown() override {
        state.reset();
        time.executor.runUntilIdle();
    }
    AppState& makeState() {
        store = std::make_unique<PresetStore>(time.executor, desktop.credentialStore(), environment,
                                              PresetStoreOptions{folder / "config", true, &language});
        AppStateOptions options;
        options.dataFolder = folder / "data" / "Corvane";
        options.cloudFolder = folder / "cloud";
        options.log = [this](std::string_view component, std::string_view line) {
            logLines.push_back(std::string(component) + ": " + std::string(line));
        };
        state = AppState::create(*store, desktop.ports(), time.executor, panels, language, std::move(options),
                                 environment, time.executor.clock());
        return *state;
    }
    std::size_t logCount(std::string_view component) const {
        std::size_t count = 0;
        for (const std::string& line : logLines)
            if (line.rfind(std::string(component) + ": ", 0) == 0) ++count;
        return count;
    }
};

}  // namespace cvn::test
