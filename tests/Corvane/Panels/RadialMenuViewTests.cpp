// The radial menu's panel offscreen on two screens, drawn from its twin on the simulated desktop: the square on
// the pointer, a panel that never takes the focus, clicks only where wedges and the button are drawn, hover and
// clicks from the mouse, Escape through the application-wide filter, accessible names, and pictures of six sectors
// with one hovered in both languages and schemes, with a compositor and without (artefacts/panels/radial-…).
#include "Corvane/Panels/RadialMenuView.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/PanelWidgetsSupport.hpp"

namespace cvn {
namespace {

class MadeRadial final : public RadialMenuController {
public:
    MadeRadial(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> state,
               PanelWindowSystem& windowSystem, PanelStack& stack)
        : twin(executor, screens, std::move(state)), view(twin, windowSystem, stack) {}
    void showAtCursor() override { twin.showAtCursor(); }
    bool isPanelVisible() const override { return twin.isPanelVisible(); }
    void removeDismissMonitors() override { twin.removeDismissMonitors(); }
    void orderOut() override { twin.orderOut(); }

    RadialMenu twin;
    RadialMenuView view;
};

std::vector<RadialSector> turkishSectors() {
    std::vector<RadialSector> sectors = FloatingMenuConfig::defaultRadialSectors();
    const char* titles[] = {"Sol Yarı", "Sağ Yarı", "Ortala %70", "Pano", "Metin Tanıma", "Karanlık Mod"};
    for (std::size_t i = 0; i < sectors.size() && i < 6; ++i) sectors[i].title = titles[i];
    return sectors;
}

struct RadialMenuViewTest : test::AppStateTest {
    test::FixedDisplays displays;
    std::unique_ptr<QtScreenProvider> screens;
    test::FakePanelWindowSystem windowSystem;
    PanelStack stack;
    MadeRadial* made = nullptr;
    std::vector<std::string> actions;

    void SetUp() override {
        test::qtApp();
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "runs on the two-screen offscreen configuration";
        screens = std::make_unique<QtScreenProvider>(displays);
        panels.radialMaker = [this](std::weak_ptr<AppState> state) {
            auto radial = std::make_unique<MadeRadial>(executor, *screens, std::move(state), windowSystem, stack);
            made = radial.get();
            return radial;
        };
        makeStore();
        edit([](CVNConfiguration& c) {
            c.rules.clear();
            c.floatingMenuConfig.radialSectors = FloatingMenuConfig::defaultRadialSectors();
            for (RadialSector& sector : c.floatingMenuConfig.radialSectors)
                sector.action = ActionKind::typeText(sector.title);
        });
        makeState();
        executor.runUntilIdle();
        ActionExecutionHooks hooks = state->actionExecutor().hooks();
        hooks.onActionExecuted = [this](const ActionKind& action) { actions.push_back(action.summaryTitle()); };
        state->actionExecutor().setHooks(std::move(hooks));
        QCursor::setPos(700, 400);
    }
    void TearDown() override {
        if (made) made->twin.orderOut();
        executor.runUntilIdle();
        test::AppStateTest::TearDown();
    }
    RadialMenu& twin() { return made->twin; }
    RadialMenuView& view() { return made->view; }
    void show() {
        twin().showAtCursor();
        executor.advance(RadialMenu::kFadeIn);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
    }
    // Where the panel takes clicks, as the window system was last told.
    bool takesClickAt(QPoint point) {
        for (auto it = windowSystem.inputShapes.rbegin(); it != windowSystem.inputShapes.rend(); ++it) {
            if (it->first != view().internalWinId()) continue;
            if (!it->second) return true;
            for (const Rect& r : *it->second)
                if (point.x() >= r.minX() && point.x() < r.maxX() && point.y() >= r.minY() && point.y() < r.maxY())
                    return true;
            return false;
        }
        return false;
    }
};

TEST_F(RadialMenuViewTest, ItOpensOnThePointerAtThePopUpLevelWithoutTakingTheFocus) {
    show();
    EXPECT_EQ(view().geometry(), QRect(530, 230, 340, 340));
    EXPECT_TRUE(view().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(view().testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(view().windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(twin().panel().level(), PanelLevel::popUpMenu);
    ASSERT_FALSE(windowSystem.prepared.empty());
    EXPECT_EQ(windowSystem.prepared.back().hints,
              (PanelWindowHints{.type = PanelWindowType::utility, .aboveOthers = true, .allDesktops = true}));
    EXPECT_DOUBLE_EQ(view().windowOpacity(), 1);
}

TEST_F(RadialMenuViewTest, ItTakesClicksOnlyOnTheWedgesAndTheButton) {
    show();
    struct Case {
        const char* name;
        QPoint point;
        bool takes;
    };
    const Case cases[] = {
        {"a wedge", {170, 70}, true},          {"the centre button", {170, 175}, true},
        {"the square's corner", {4, 4}, false}, {"the ring between", {170, 216}, false},
        {"past the wedges", {170, 18}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(takesClickAt(c.point), c.takes);
    }
    // Hovered, wedge 0 reaches 154 and takes the clicks there too.
    QTest::mouseMove(&view(), QPoint(170, 70));
    ASSERT_EQ(twin().hoveredIndex(), 0u);
    EXPECT_TRUE(takesClickAt({170, 20}));
}

TEST_F(RadialMenuViewTest, TheMouseHoversAndAClickOnASectorHidesTheMenuThenRunsIt) {
    show();
    QTest::mouseMove(&view(), QPoint(170, 300));  // sector 3 of 6, straight down
    EXPECT_EQ(twin().hoveredIndex(), 3u);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_TRUE(view().isVisible()) << "the corner keeps it open";
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 300));
    EXPECT_FALSE(view().isVisible());
    EXPECT_TRUE(actions.empty());
    executor.runUntilIdle();
    EXPECT_EQ(actions, std::vector<std::string>{ActionKind::typeText("Clipboard").summaryTitle()});
    // The centre button closes it and runs nothing.
    show();
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 170));
    executor.runUntilIdle();
    EXPECT_FALSE(view().isVisible());
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(RadialMenuViewTest, EscapeReachingTheProgramClosesItWhateverIsHeld) {
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        show();
        EXPECT_EQ(view().dismissFilter().watcherCount(), 1u);
        QTest::keyClick(&view(), Qt::Key_Escape, held);
        EXPECT_FALSE(view().isVisible());
        EXPECT_EQ(view().dismissFilter().watcherCount(), 0u);
    }
    show();
    QTest::keyClick(&view(), Qt::Key_A);
    EXPECT_TRUE(view().isVisible()) << "any other key passes";
}

TEST_F(RadialMenuViewTest, EverySectorAndTheButtonHaveAnAccessibleNameAndEverySymbolShows) {
    show();
    const std::vector<QAbstractButton*>& buttons = view().accessibleButtons();
    ASSERT_EQ(buttons.size(), 7u);
    EXPECT_EQ(buttons[0]->accessibleName(), "Left Half");
    EXPECT_EQ(buttons[5]->accessibleName(), "Dark Mode");
    EXPECT_EQ(buttons[6]->accessibleName(), "Close the menu");
    EXPECT_EQ(view().accessibleName(), "Radial menu");
    for (const RadialSector& sector : twin().sectors())
        EXPECT_NE(SymbolIcons::resolve(sector.sfSymbol).source, SymbolIcons::Source::missing) << sector.sfSymbol;
    for (const char* symbol : {"xmark", "sparkles"})
        EXPECT_NE(SymbolIcons::resolve(symbol).source, SymbolIcons::Source::missing) << symbol;
    // An assistive tool's press runs the sector.
    buttons[1]->click();
    executor.runUntilIdle();
    EXPECT_FALSE(view().isVisible());
    EXPECT_EQ(actions, std::vector<std::string>{ActionKind::typeText("Right Half").summaryTitle()});
    language.setLanguage(AppLanguage::tr);
    show();
    EXPECT_EQ(view().accessibleButtons().back()->accessibleName(), "Menüyü kapat");
}

TEST_F(RadialMenuViewTest, WithoutACompositorItIsOpaqueWedgesCutToTheirShape) {
    show();
    const QImage plain = view().render({.translucent = false, .scheme = ColorScheme::dark});
    EXPECT_TRUE(test::onlyOpaqueOrClear(plain));
    EXPECT_EQ(qAlpha(plain.pixel(4, 4)), 0);
    EXPECT_EQ(qAlpha(plain.pixel(170, 40)), 255);
    windowSystem.setCompositing(false);
    EXPECT_TRUE(view().isShaped());
    EXPECT_FALSE(view().mask().contains(QPoint(4, 4)));
    EXPECT_TRUE(view().mask().contains(QPoint(170, 40)));
    windowSystem.setCompositing(true);
}

TEST_F(RadialMenuViewTest, Pictures) {
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::tr}) {
        language.setLanguage(lang);
        edit([lang](CVNConfiguration& c) {
            c.floatingMenuConfig.radialSectors =
                lang == AppLanguage::tr ? turkishSectors() : FloatingMenuConfig::defaultRadialSectors();
        });
        executor.runUntilIdle();
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            test::applyPanelScheme(view(), scheme);
            for (bool composited : {true, false}) {
                windowSystem.setCompositing(composited);
                show();
                QTest::mouseMove(&view(), QPoint(270, 110));  // sector 1, up and right
                ASSERT_EQ(twin().hoveredIndex(), 1u);
                const std::string suffix = std::string(lang == AppLanguage::tr ? "tr" : "en") + "-" +
                                           test::schemeName(scheme) + "-" + (composited ? "composited" : "plain");
                const QImage picture = view().grab().toImage();
                EXPECT_EQ(picture.size(), QSize(340, 340));
                test::saveImage(picture, "radial-" + suffix);
                test::saveImage(test::over(picture, test::backdrop(picture.size(), scheme)), "radial-" + suffix + "-over");
                twin().orderOut();
            }
        }
    }
    windowSystem.setCompositing(true);
}

}  // namespace
}  // namespace cvn
