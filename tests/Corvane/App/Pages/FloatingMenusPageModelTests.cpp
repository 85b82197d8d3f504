// The floating menus page's twin on the simulated desktop: the sector list's limits and edits by id, the hover
// delay, every way the shortcut recorder stops, the previews and the profiles.
#include "Corvane/App/Pages/FloatingMenusPageModel.hpp"

#include <algorithm>
#include <memory>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Authoring/ShortcutRecorderModel.hpp"
#include "Corvane/App/Panels/ContextualAppBar.hpp"
#include "Corvane/App/Panels/PanelTestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kKeyK = 40, kEscape = 53;

RadialSector sector(const std::string& title) {
    return {Uuid::random(), title, "star", "#10B981", ActionKind::snapWindow(SnapLayout::leftHalf)};
}
std::vector<RadialSector> sectors(std::size_t count) {
    std::vector<RadialSector> made;
    for (std::size_t i = 0; i < count; ++i) made.push_back(sector("S" + std::to_string(i)));
    return made;
}

struct FloatingMenusPageModelTest : test::AppStateTest {
    std::unique_ptr<FloatingMenusPageModel> page;

    void TearDown() override {
        page.reset();
        test::AppStateTest::TearDown();
    }
    FloatingMenusPageModel& makePage() {
        if (!state) {
            makeState();
            state->startServices();
            executor.runUntilIdle();
        }
        page = std::make_unique<FloatingMenusPageModel>(*state);
        return *page;
    }
    const FloatingMenuConfig& menu() const { return store->configuration().floatingMenuConfig; }
};

// ---- sectors ----

TEST_F(FloatingMenusPageModelTest, TheSectorListGrowsToEightAndShrinksToThree) {
    struct Row {
        const char* name;
        std::size_t before;
        enum { add, remove, none } act;
        std::size_t after;
        bool canAdd, canDelete;
    };
    const Row rows[] = {
        {"seven, add", 7, Row::add, 8, false, true},
        {"nine from a file, add", 9, Row::add, 9, false, true},
        {"four, delete", 4, Row::remove, 3, true, false},
        {"two, delete", 2, Row::remove, 2, true, false},
        {"six", 6, Row::none, 6, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeStore();
        edit([&](CVNConfiguration& c) { c.floatingMenuConfig.radialSectors = sectors(row.before); });
        state.reset();
        makePage();
        ASSERT_EQ(page->sectors().size(), row.before);
        if (row.act == Row::add) page->addSector();
        if (row.act == Row::remove) page->deleteSector(page->sectors().front().id);
        EXPECT_EQ(menu().radialSectors.size(), row.after);
        EXPECT_EQ(page->sectors().size(), row.after);
        EXPECT_EQ(page->sectorsHeader(), "Radial Sectors (" + std::to_string(row.after) + ")");
        EXPECT_EQ(page->canAddSector(), row.canAdd);
        EXPECT_EQ(page->canDeleteSector(), row.canDelete);
        page.reset();
    }
}

TEST_F(FloatingMenusPageModelTest, AddOnAnEmptyListAppendsAMaximizeSectorSnappingToAlmostMaximize) {
    makeStore();
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.radialSectors.clear(); });
    makePage();
    EXPECT_EQ(page->sectorsHeader(), "Radial Sectors (0)");
    page->addSector();
    EXPECT_EQ(page->sectorsHeader(), "Radial Sectors (1)");
    ASSERT_EQ(page->sectors().size(), 1u);
    const auto row = page->sectors().front();
    EXPECT_EQ(row.title, "Maximize");
    EXPECT_EQ(row.symbol, "rectangle.inset.filled");
    EXPECT_EQ(row.accentHex, "#6366F1");
    EXPECT_EQ(row.summary, "Snap: Almost Maximize");
    EXPECT_EQ(menu().radialSectors.front().action, ActionKind::snapWindow(SnapLayout::almostMaximize));
    // Twice gives two sectors that differ only in their ids.
    page->addSector();
    ASSERT_EQ(menu().radialSectors.size(), 2u);
    EXPECT_NE(menu().radialSectors[0].id, menu().radialSectors[1].id);
    EXPECT_EQ(menu().radialSectors[1].title, "Maximize");
}

TEST_F(FloatingMenusPageModelTest, RenameAndDeleteActOnTheSectorWithTheIdWhereverItIsNow) {
    makeStore();
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.radialSectors = sectors(5); });
    makePage();
    const Uuid third = page->sectors()[2].id;
    // Something else takes the first sector out after the rows were drawn.
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.radialSectors.erase(c.floatingMenuConfig.radialSectors.begin()); });
    EXPECT_TRUE(page->renameSector(third, "Third"));
    EXPECT_EQ(menu().radialSectors[1].title, "Third");
    EXPECT_TRUE(page->renameSector(third, ""));
    EXPECT_EQ(menu().radialSectors[1].title, "") << "an empty title is stored";
    EXPECT_FALSE(page->renameSector(Uuid::random(), "Nobody"));
    EXPECT_TRUE(page->deleteSector(third));
    EXPECT_EQ(menu().radialSectors.size(), 3u);
    EXPECT_TRUE(std::none_of(menu().radialSectors.begin(), menu().radialSectors.end(),
                             [&](const RadialSector& s) { return s.id == third; }));
    EXPECT_FALSE(page->deleteSector(third)) << "gone already";
}

// ---- the hover delay ----

TEST_F(FloatingMenusPageModelTest, TheHoverDelayShowsTheStoredNumberAndStoresWholeMilliseconds) {
    makePage();
    EXPECT_EQ(page->hoverDelayText(), "220 ms");
    page->setHoverDelay(80);
    EXPECT_EQ(menu().notchHoverDelayMs, 80);
    page->setHoverDelay(600);
    EXPECT_EQ(menu().notchHoverDelayMs, 600);
    page->setHoverDelay(339.9);
    EXPECT_EQ(menu().notchHoverDelayMs, 339) << "the fraction is cut off";
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.notchHoverDelayMs = 230; });
    EXPECT_EQ(page->hoverDelayText(), "230 ms") << "the stored value, not a slider stop";
    EXPECT_EQ(page->hoverDelayMs(), 230);
}

// ---- the shortcut recorder ----

struct ExitRow {
    const char* name;
    std::function<void(FloatingMenusPageModelTest&)> out;
    std::optional<KeyboardShortcutSpec> stored;  // none: as before
};

TEST_F(FloatingMenusPageModelTest, EveryWayOutOfRecordingStoresTheChordOrNothingAndEndsRecording) {
    const KeyboardShortcutSpec before{5, CVNModifierFlags::command | CVNModifierFlags::option, "G",
                                      KeyPressMode::doubleTap};
    const KeyboardShortcutSpec chord{kKeyK, CVNModifierFlags::command | CVNModifierFlags::option, "K",
                                     KeyPressMode::doubleTap};
    const ExitRow rows[] = {
        {"the chord, press mode kept", [&](auto& t) { t.press(kKeyK, chord.modifiers); }, chord},
        {"bare Escape", [](auto& t) { t.press(kEscape); }, std::nullopt},
        {"a second click", [](auto& t) { t.page->recorder()->click(); }, std::nullopt},
        {"the page left", [](auto& t) { t.page.reset(); }, std::nullopt},
        {"the window closed", [](auto& t) { t.page->recorder()->disappear(); }, std::nullopt},
        {"the program quitting", [](auto& t) { t.state->endShortcutCaptures(); }, std::nullopt},
    };
    // A rule on the chord: recording it must not run it.
    TriggerRule mark;
    mark.id = Uuid::random();
    mark.name = "Mark";
    mark.trigger = TriggerKind::keyboardShortcut({kKeyK, chord.modifiers, "K", KeyPressMode::singlePress});
    mark.context = AppContext::global();
    mark.showHUDFeedback = false;
    mark.steps.push_back({Uuid::random(), true, ActionKind::setVariable("ran", "yes")});
    makeStore();
    edit([&](CVNConfiguration& c) { c.rules = {mark}; });
    for (const ExitRow& row : rows) {
        SCOPED_TRACE(row.name);
        edit([&](CVNConfiguration& c) { c.floatingMenuConfig.radialMenuShortcut = before; });
        makePage();
        EXPECT_FALSE(tapRecords());
        page->recorder()->click();
        EXPECT_TRUE(tapRecords()) << "recording on";
        EXPECT_TRUE(state->shortcutCaptures().isCapturing());
        row.out(*this);
        executor.advance(1s);
        executor.runUntilIdle();
        EXPECT_FALSE(tapRecords()) << "recording off again";
        EXPECT_FALSE(state->shortcutCaptures().isCapturing());
        EXPECT_EQ(menu().radialMenuShortcut, row.stored.value_or(before));
        if (page) {
            EXPECT_FALSE(page->recorder()->isRecording());
        }
        EXPECT_TRUE(state->actionExecutor().variables().empty()) << "a bound chord fired its rule";
        page.reset();
    }
}

TEST_F(FloatingMenusPageModelTest, TheRecorderReadsTheStoredShortcutWithLinuxNames) {
    makeStore();
    edit([](CVNConfiguration& c) {
        c.floatingMenuConfig.radialMenuShortcut = {kKeyK, CVNModifierFlags::command | CVNModifierFlags::option, "K",
                                                   KeyPressMode::singlePress};
    });
    makePage();
    EXPECT_EQ(page->recorder()->text(), "Ctrl+Alt+K");
}

// ---- switches, previews, profiles ----

TEST_F(FloatingMenusPageModelTest, SwitchesWriteTheirFieldsAndOnlyThem) {
    makePage();
    using T = FloatingMenusPageModel::Toggle;
    for (T toggle : {T::radialMenu, T::notchDrawer, T::floatingWidget, T::contextualBar}) {
        const bool was = page->isOn(toggle);
        CVNConfiguration expected = store->configuration();
        page->setOn(toggle, !was);
        EXPECT_EQ(page->isOn(toggle), !was);
        page->setOn(toggle, was);
        EXPECT_EQ(store->configuration(), expected);
    }
}

TEST_F(FloatingMenusPageModelTest, PreviewsReachTheirControllersWithTheSwitchesOff) {
    test::FakeScreens screens = test::twoScreens();
    screens.main = test::screenA();
    ContextualAppBar* bar = nullptr;
    panels.contextualBarMaker = [&](std::weak_ptr<AppState> weak) {
        auto made = std::make_unique<ContextualAppBar>(executor, screens, std::move(weak));
        bar = made.get();
        return made;
    };
    makeStore();
    edit([](CVNConfiguration& c) {
        c.floatingMenuConfig.radialMenuEnabled = false;
        c.floatingMenuConfig.notchDrawerEnabled = false;
        c.contextualBarConfig.isEnabled = false;
    });
    makePage();
    page->previewRadialMenu();
    EXPECT_TRUE(panels.radial->isPanelVisible());
    page->previewDrawer();
    EXPECT_TRUE(panels.notch->isDrawerOpen());
    page->previewDrawer();
    EXPECT_FALSE(panels.notch->isDrawerOpen());
    ASSERT_NE(bar, nullptr);
    page->previewAppBar();
    executor.runUntilIdle();
    EXPECT_TRUE(store->configuration().contextualBarConfig.isEnabled) << "showing the bar turns its switch on";
    EXPECT_TRUE(page->isOn(FloatingMenusPageModel::Toggle::contextualBar));
    page->previewAppBar();
    executor.runUntilIdle();
    EXPECT_FALSE(store->configuration().contextualBarConfig.isEnabled);
}

TEST_F(FloatingMenusPageModelTest, PreviewsWithoutTheirControllersDoNothing) {
    panels.radialMaker = [](std::weak_ptr<AppState>) { return std::unique_ptr<RadialMenuController>(); };
    panels.makeDrawer = [](std::weak_ptr<AppState>) { return std::unique_ptr<NotchDrawerController>(); };
    panels.contextualBarMaker = [](std::weak_ptr<AppState>) { return std::unique_ptr<ContextualAppBarController>(); };
    makePage();
    ASSERT_EQ(state->radialMenuController(), nullptr);
    const CVNConfiguration before = store->configuration();
    page->previewRadialMenu();
    page->previewDrawer();
    page->previewAppBar();
    executor.runUntilIdle();
    EXPECT_EQ(store->configuration(), before);
}

TEST_F(FloatingMenusPageModelTest, ProfilesComeInStoredOrderWithChipsInTheInterfaceLanguage) {
    auto button = [](const char* en, const char* tr) {
        return ContextualBarButton{Uuid::random(), en, tr, "star", "#06B6D4", ActionKind::snapWindow(SnapLayout::maximize)};
    };
    makeStore();
    edit([&](CVNConfiguration& c) {
        c.contextualBarConfig.profiles = {
            AppBarProfile{Uuid::random(), "Zed", {"org.example.Zed"}, {button("Back", "Geri"), button("Go", "Git")}},
            AppBarProfile{Uuid::random(), "Everywhere", {}, {button("Note", "Not")}},
            AppBarProfile{Uuid::random(), "Alpha", {"org.example.Alpha"}, {}},
        };
    });
    makePage();
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& profile : page->profiles()) out.push_back(profile.appName);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Zed", "Everywhere", "Alpha"}));
    EXPECT_EQ(page->profiles()[0].chips[0].title, "Back");
    EXPECT_TRUE(page->profiles()[2].chips.empty());
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_EQ(page->profiles()[0].chips[1].title, "Git");
    EXPECT_EQ(page->profiles()[1].chips[0].title, "Not");
}

}  // namespace
}  // namespace cvn
