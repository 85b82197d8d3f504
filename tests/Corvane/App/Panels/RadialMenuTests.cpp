#include "Corvane/App/Panels/RadialMenu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Panels/PanelTestSupport.hpp"

namespace cvn {
namespace {

using RadialGeometry::Hit;
using RadialGeometry::HitKind;

RadialSector radialSector(std::string title, ActionKind action, std::string accent = "#6366F1") {
    return {Uuid::random(), std::move(title), "rectangle.lefthalf.filled", std::move(accent), std::move(action)};
}

std::vector<RadialSector> fourSectors() {
    return {radialSector("Up", ActionKind::typeText("zero")), radialSector("Right", ActionKind::typeText("one")),
            radialSector("Down", ActionKind::typeText("two")), radialSector("Left", ActionKind::typeText("three"))};
}

// The pointer at (700, 400) of the desktop: window-system (700, 500) on A, 900 high.
struct RadialMenuTest : test::AppStateTest {
    test::FakeScreens screens = test::twoScreens();
    test::FakeLocalEvents local;
    RadialMenu* menu = nullptr;
    // What the action executor was handed, and whether the menu was out at that moment.
    std::vector<std::string> actions;  // their summaries
    std::vector<bool> outWhenRun;

    void SetUp() override {
        screens.pointer = {700, 500};
        panels.radialMaker = [this](std::weak_ptr<AppState> state) {
            auto made = std::make_unique<RadialMenu>(executor, screens, std::move(state));
            menu = made.get();
            menu->setLocalEvents(&local);
            return made;
        };
        makeStore();
        edit([](CVNConfiguration& c) {
            c.rules.clear();
            c.floatingMenuConfig.radialSectors = fourSectors();
        });
        makeState();
        executor.runUntilIdle();
        ActionExecutionHooks hooks = state->actionExecutor().hooks();
        hooks.onActionExecuted = [this](const ActionKind& action) {
            actions.push_back(action.summaryTitle());
            outWhenRun.push_back(menu->isPanelVisible());
        };
        state->actionExecutor().setHooks(std::move(hooks));
    }
    void toggle() {
        state->actionExecutor().hooks().onShowRadialMenu();
        executor.runUntilIdle();
    }
    std::int64_t floatingUses() const {
        const auto& counts = state->usageAnalyticsStore().snapshot().categoryCounts;
        auto found = counts.find(std::string(rawValue(AnalyticsEventCategory::floatingUI)));
        return found == counts.end() ? 0 : found->second;
    }
    std::size_t watchers() const { return state->pressWatchers().count() + local.count(); }
    Hit at(Point desktop) const { return menu->hitTestDesktop(desktop); }
};

TEST_F(RadialMenuTest, ItCentresOnThePointerAndHitsWhatIsDrawnThere) {
    menu->showAtCursor();
    test::expectRect(menu->panel().frame(), {{530, 230}, {340, 340}});
    EXPECT_TRUE(menu->isPanelVisible());
    EXPECT_EQ(menu->panel().level(), PanelLevel::popUpMenu);
    EXPECT_EQ(at({700, 300}), (Hit{HitKind::sector, 0}));
    EXPECT_EQ(at({800, 400}), (Hit{HitKind::sector, 1}));
    EXPECT_EQ(at({700, 430}), (Hit{HitKind::centreButton, 0}));
    EXPECT_EQ(at({700, 445}), (Hit{}));
    EXPECT_EQ(at({700, 250}), (Hit{})) << "150 straight up";

    // The ring between the button and the wedges takes the click and keeps the menu open.
    menu->click({170, 215});
    EXPECT_TRUE(menu->isPanelVisible());
    // Hovering sector 0 reaches out to 154, so 150 up keeps it.
    menu->pointerMoved({170, 70});
    EXPECT_EQ(menu->hoveredIndex(), 0u);
    menu->pointerMoved({170, 20});
    EXPECT_EQ(menu->hoveredIndex(), 0u);
    EXPECT_EQ(at({700, 250}), (Hit{HitKind::sector, 0}));
    menu->pointerMoved({170, 12});
    EXPECT_EQ(menu->hoveredIndex(), std::nullopt) << "past 154";
    // Near a screen's corner the square is not moved to fit.
    screens.pointer = {5, 895};
    menu->showAtCursor();
    test::expectRect(menu->panel().frame(), {{-165, -165}, {340, 340}});
}

TEST_F(RadialMenuTest, ItFadesInOverASeventhOfASecondAtEveryShow) {
    menu->showAtCursor();
    EXPECT_DOUBLE_EQ(menu->panel().alpha(), 0);
    executor.advance(std::chrono::milliseconds(70));
    EXPECT_NEAR(menu->panel().alpha(), 0.5, 1e-6);
    executor.advance(std::chrono::milliseconds(70));
    EXPECT_DOUBLE_EQ(menu->panel().alpha(), 1);
    menu->showAtCursor();
    EXPECT_DOUBLE_EQ(menu->panel().alpha(), 0) << "again from transparent";
}

TEST_F(RadialMenuTest, HoverFollowsThePointerAndALateLeaveKeepsTheNeighbour) {
    menu->showAtCursor();
    menu->pointerMoved({170, 270});  // wedge 2
    EXPECT_EQ(menu->hoveredIndex(), 2u);
    menu->pointerMoved({70, 170});  // straight onto wedge 3
    EXPECT_EQ(menu->hoveredIndex(), 3u);
    menu->pointerMoved({70, 168});
    EXPECT_EQ(menu->hoveredIndex(), 3u);
    menu->pointerMoved({170, 215});  // the ring: no wedge
    EXPECT_EQ(menu->hoveredIndex(), std::nullopt);
    menu->pointerMoved({270, 170});
    menu->pointerLeft();
    EXPECT_EQ(menu->hoveredIndex(), std::nullopt);
}

TEST_F(RadialMenuTest, ASectorClickHidesTheMenuBeforeTheExecutorGetsItsAction) {
    menu->showAtCursor();
    menu->click({170, 270});
    EXPECT_FALSE(menu->isPanelVisible());
    EXPECT_EQ(watchers(), 0u);
    EXPECT_TRUE(actions.empty()) << "the action starts in its own turn";
    executor.runUntilIdle();
    EXPECT_EQ(actions, std::vector<std::string>{ActionKind::typeText("two").summaryTitle()});
    EXPECT_EQ(outWhenRun, std::vector<bool>{false});
    // The centre button closes and runs nothing.
    menu->showAtCursor();
    menu->click({170, 175});
    executor.runUntilIdle();
    EXPECT_FALSE(menu->isPanelVisible());
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(RadialMenuTest, WithoutSectorsTheHookCountsAUseAndShowsNothing) {
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.radialSectors.clear(); });
    executor.runUntilIdle();
    toggle();
    EXPECT_FALSE(menu->panel().exists());
    EXPECT_FALSE(menu->isPanelVisible());
    EXPECT_EQ(watchers(), 0u);
    EXPECT_EQ(floatingUses(), 1);
}

TEST_F(RadialMenuTest, TheHookTogglesWhileShowingAtTheCursorOpensAgainRecentred) {
    toggle();
    EXPECT_TRUE(menu->isPanelVisible());
    toggle();
    EXPECT_FALSE(menu->isPanelVisible());
    EXPECT_EQ(watchers(), 0u);
    EXPECT_EQ(floatingUses(), 2);

    menu->showAtCursor();
    menu->pointerMoved({170, 70});
    ASSERT_EQ(menu->hoveredIndex(), 0u);
    screens.pointer = {1000, 500};
    menu->showAtCursor();
    EXPECT_TRUE(menu->isPanelVisible());
    test::expectRect(menu->panel().frame(), {{830, 230}, {340, 340}});
    EXPECT_EQ(menu->hoveredIndex(), std::nullopt);
    EXPECT_EQ(state->pressWatchers().count(), 1u) << "one set of watchers";
    EXPECT_EQ(local.count(), 1u);
    EXPECT_EQ(floatingUses(), 2) << "the menu counts nothing itself";
}

TEST_F(RadialMenuTest, PressesOutsideTheSquareCloseItInsideItKeepItOpen) {
    struct Case {
        const char* name;
        Point eventPoint;  // the tap's presses, event space
        bool staysOpen;
    };
    const Case cases[] = {
        {"the square's transparent corner", {532, 232}, true},
        {"its last point", {869, 569}, true},
        {"one point outside", {870, 400}, false},
        {"on the other screen", {2000, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu->showAtCursor();
        state->pressWatchers().deliver(c.eventPoint, PressButton::left);
        EXPECT_EQ(menu->isPanelVisible(), c.staysOpen);
        menu->orderOut();
    }
    // The program's own windows: Escape and a press elsewhere close it; its never being active says nothing.
    for (DismissCause cause : {DismissCause::escape, DismissCause::pressOutside}) {
        menu->showAtCursor();
        local.send(cause);
        EXPECT_FALSE(menu->isPanelVisible());
        EXPECT_EQ(watchers(), 0u);
    }
    menu->showAtCursor();
    local.send(DismissCause::resign);
    EXPECT_TRUE(menu->isPanelVisible());
}

TEST_F(RadialMenuTest, TooManySectorsShowNoWedgeAndAClickRunsNothing) {
    edit([](CVNConfiguration& c) {
        c.floatingMenuConfig.radialSectors.clear();
        for (int i = 0; i < 130; ++i)
            c.floatingMenuConfig.radialSectors.push_back(radialSector("S", ActionKind::typeText("s"), "not a colour"));
    });
    executor.runUntilIdle();
    menu->showAtCursor();
    EXPECT_TRUE(menu->isPanelVisible());
    menu->click({170, 70});
    menu->select(0);
    executor.runUntilIdle();
    EXPECT_TRUE(menu->isPanelVisible());
    EXPECT_TRUE(actions.empty());
}

TEST_F(RadialMenuTest, TheTextsFollowTheLanguage) {
    EXPECT_EQ(menu->texts(), (RadialMenu::Texts{"Radial menu", "Close the menu"}));
    language.setLanguage(AppLanguage::tr);
    EXPECT_EQ(menu->texts(), (RadialMenu::Texts{"Radyal menü", "Menüyü kapat"}));
}

}  // namespace
}  // namespace cvn
