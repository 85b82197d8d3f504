#include "Corvane/App/Panels/FloatingWidget.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Panels/PanelTestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

// The screens of the two-screen offscreen configuration: A 1440 × 900 at the origin, all of it usable, and B
// 1920 × 1080 to its right.
test::FakeScreens offscreenScreens() {
    test::FakeScreens screens;
    const PanelScreen a{{{0, 0}, {1440, 900}}, {{0, 0}, {1440, 900}}, true};
    screens.list = {a, test::screenB()};
    screens.main = a;
    return screens;
}

struct FloatingWidgetTest : test::AppStateTest {
    test::FakeScreens screens = offscreenScreens();
    FloatingWidget* widget = nullptr;
    QuietRadialMenu* radial = nullptr;

    void SetUp() override {
        panels.widgetMaker = [this](std::weak_ptr<AppState> state) {
            auto made = std::make_unique<FloatingWidget>(executor, screens, std::move(state));
            widget = made.get();
            return made;
        };
        makeStore();
        edit([](CVNConfiguration& c) { c.rules.clear(); });
        makeState();
        // Every change of the configuration reaches the widget through the sync, without a main window.
        state->startServices();
        executor.runUntilIdle();
    }
    void enable(bool on = true) {
        edit([on](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetEnabled = on; });
        executor.runUntilIdle();
    }
    std::optional<Point> saved() const { return store->configuration().floatingMenuConfig.floatingWidgetPosition; }
};

TEST_F(FloatingWidgetTest, EnabledItShowsTwentyFourInsideTheTopRightOfTheMainUsableFrame) {
    EXPECT_FALSE(widget->panel().exists());
    EXPECT_EQ(widget->cpuText(), "0%");
    EXPECT_EQ(widget->memoryText(), "0.0 / 16 GB");
    enable();
    EXPECT_TRUE(widget->panel().isVisible());
    test::expectRect(widget->panel().frame(), {{1188, 24}, {228, 158}});
    EXPECT_EQ(widget->panel().level(), PanelLevel::floating);

    // Without a screen the fixed origin, window-system (948, 618), stands in.
    enable(false);
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetPosition.reset(); });
    screens.list.clear();
    screens.main.reset();
    enable();
    test::expectRect(widget->panel().frame(), {{948, 900 - 618 - 158}, {228, 158}});
}

TEST_F(FloatingWidgetTest, ItSamplesAtOnceThenOnceASecondAndTwoShowsRunOneLoop) {
    enable();
    EXPECT_EQ(widget->samples(), 1u);
    EXPECT_EQ(widget->memoryText(), "4.0 / 16 GB") << "the simulated machine's quarter in use";
    executor.advance(999ms);
    EXPECT_EQ(widget->samples(), 1u);
    executor.advance(1ms);
    EXPECT_EQ(widget->samples(), 2u);
    executor.advance(500ms);
    widget->show();
    widget->show();
    executor.runUntilIdle();
    EXPECT_EQ(widget->samples(), 4u) << "each show samples at once";
    executor.advance(3s);
    EXPECT_EQ(widget->samples(), 7u) << "one loop, once a second";

    desktop.hostStatistics().addTicks({.user = 30, .system = 10, .idle = 60, .nice = 0});
    executor.advance(1s);
    EXPECT_EQ(widget->cpuText(), "40%");
}

TEST_F(FloatingWidgetTest, AMemoryTotalOfZeroLeavesTheBarEmpty) {
    desktop.hostStatistics().setPhysicalMemory(0);
    enable();
    EXPECT_EQ(widget->memoryRatio(), 0);
    EXPECT_EQ(widget->memoryText(), "0.0 / 0 GB");
    desktop.hostStatistics().setPhysicalMemory(16ull << 30);
    executor.advance(1s);
    EXPECT_DOUBLE_EQ(widget->memoryRatio(), 0.25);
}

TEST_F(FloatingWidgetTest, DraggedItStaysWhereItWasPutThroughLaterSyncs) {
    enable();
    const Rect dragged{{100, 300}, {228, 158}};
    widget->userMoved({{90, 290}, {228, 158}});
    executor.advance(100ms);
    widget->userMoved(dragged);
    executor.advance(299ms);
    EXPECT_EQ(saved(), std::nullopt) << "still being dragged";
    executor.advance(1ms);
    // Window-system space: 900 − 300 − 158.
    EXPECT_EQ(saved(), (Point{100, 442}));

    edit([](CVNConfiguration& c) { c.floatingMenuConfig.notchHoverDelayMs = 400; });
    executor.runUntilIdle();
    test::expectRect(widget->panel().frame(), dragged);
    // Hidden and shown again: back where it was left.
    enable(false);
    EXPECT_FALSE(widget->panel().isVisible());
    enable();
    test::expectRect(widget->panel().frame(), dragged);
}

TEST_F(FloatingWidgetTest, ASavedOriginComesBackOntoAScreenAttachedNow) {
    struct Case {
        const char* name;
        Point saved;       // window-system space
        Rect desktopFrame;
    };
    const Case cases[] = {
        {"on a display no longer attached", {5000, 2000}, {{1212, 0}, {228, 158}}},
        {"inside A", {100, 442}, {{100, 300}, {228, 158}}},
        {"inside B", {2000, 0}, {{2000, 742}, {228, 158}}},
        {"half off A's left edge", {-100, 442}, {{0, 300}, {228, 158}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enable(false);
        edit([&](CVNConfiguration& config) { config.floatingMenuConfig.floatingWidgetPosition = c.saved; });
        enable();
        test::expectRect(widget->panel().frame(), c.desktopFrame);
    }
}

TEST_F(FloatingWidgetTest, TheCloseButtonHidesItAtThatTurnsSyncAndItsPlaceIsStored) {
    enable();
    widget->close();
    EXPECT_TRUE(widget->panel().isVisible()) << "only the switch changed so far";
    executor.runUntilIdle();
    EXPECT_FALSE(store->configuration().floatingMenuConfig.floatingWidgetEnabled);
    EXPECT_FALSE(widget->panel().isVisible());
    EXPECT_FALSE(widget->isRefreshing());
    EXPECT_EQ(saved(), (Point{1188, 718}));
    const std::uint64_t samples = widget->samples();
    executor.advance(3s);
    EXPECT_EQ(widget->samples(), samples);
}

TEST_F(FloatingWidgetTest, ItsButtonsRunTheMediaCommandsAndToggleTheRadialMenu) {
    enable();
    desktop.systemControls().takePerformed();
    widget->press(FloatingWidget::Button::volumeDown);
    widget->press(FloatingWidget::Button::volumeUp);
    widget->press(FloatingWidget::Button::playPause);
    executor.runUntilIdle();
    EXPECT_EQ(desktop.systemControls().takePerformed(),
              (std::vector<SystemControl>{SystemControl::volumeDown, SystemControl::volumeUp,
                                          SystemControl::playPause}));
    widget->press(FloatingWidget::Button::radialMenu);
    EXPECT_TRUE(panels.radial->isPanelVisible());
    widget->press(FloatingWidget::Button::radialMenu);
    EXPECT_FALSE(panels.radial->isPanelVisible());
}

TEST_F(FloatingWidgetTest, TheTextsFollowTheLanguage) {
    EXPECT_EQ(widget->texts().title, "CVN Widget");
    EXPECT_EQ(widget->texts().volumeUpName, "Volume up");
    language.setLanguage(AppLanguage::tr);
    EXPECT_EQ(widget->texts().title, "CVN Widget");
    EXPECT_EQ(widget->texts().volumeUpName, "Sesi aç");
}

}  // namespace
}  // namespace cvn
