#include <gtest/gtest.h>

#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Panels/ContextualAppBar.hpp"
#include "Corvane/App/Panels/PanelTestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

ContextualBarButton button(const std::string& title, const std::string& url) {
    return ContextualBarButton{Uuid::random(), title, title + " TR", "globe", "#22D3EE", ActionKind::openURL(url)};
}

struct ContextualBarTest : test::AppStateTest {
    test::FakeScreens screens = test::twoScreens();
    ContextualAppBar* bar = nullptr;
    ProcessId browser = 0, tool = 0, own = 0, empty = 0;

    void SetUp() override {
        screens.main = test::screenA();
        panels.contextualBarMaker = [this](std::weak_ptr<AppState> state) {
            auto made = std::make_unique<ContextualAppBar>(executor, screens, std::move(state));
            bar = made.get();
            return made;
        };
        browser = desktop.launch({ApplicationIdentity{"org.example.browser", "Browser"}});
        tool = desktop.launch({ApplicationIdentity{"org.example.Tool", "Tool"}});
        empty = desktop.launch({ApplicationIdentity{"org.example.Empty", "Empty"}});
        own = desktop.launch({ApplicationIdentity{"com.corvane.app", "Corvane"}});
        for (ProcessId pid : {browser, tool, empty, own}) desktop.openWindow(pid, {"W", {{200, 200}, {400, 300}}});
        makeStore();
        edit([](CVNConfiguration& c) {
            c.contextualBarConfig.isEnabled = true;
            c.contextualBarConfig.profiles = {
                AppBarProfile{Uuid::random(),
                              "Browsers",
                              {"org.Example.Browser"},
                              {button("Back", "https://example.org/back"), button("Forward", "https://example.org/f"),
                               button("Reload everything now", "https://example.org/r")}},
                AppBarProfile{Uuid::random(), "Empty", {"org.example.Empty"}, {}},
                AppBarProfile{Uuid::random(), "Everywhere", {}, {button("Note", "https://example.org/note")}},
            };
        });
        makeState();
        state->startServices();
        executor.runUntilIdle();
    }
    void front(ProcessId pid) {
        desktop.bringToFront(pid);
        executor.runUntilIdle();
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> all;
        for (const ContextualAppBar::Button& b : bar->buttons()) all.push_back(b.title);
        return all;
    }
};

TEST_F(ContextualBarTest, ItFollowsTheFrontApplicationButNeverTheProgramsOwnWindows) {
    front(browser);
    EXPECT_EQ(bar->appName(), "Browser");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Back", "Forward", "Reload everything now"})) << "case differs";
    front(own);
    EXPECT_EQ(bar->appName(), "Browser") << "the program's own window keeps the previous application";
    EXPECT_EQ(titles().size(), 3u);
    front(tool);
    EXPECT_EQ(bar->appName(), "Tool");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Note"})) << "the catch-all";
    language.setLanguage(AppLanguage::tr);
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    executor.runUntilIdle();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Note TR"}));
}

TEST_F(ContextualBarTest, WithoutACatchAllTheBuiltInLastProfileServes) {
    edit([](CVNConfiguration& c) { c.contextualBarConfig.profiles.pop_back(); });
    front(tool);
    EXPECT_EQ(bar->buttons().size(), ContextualBarConfig::defaultProfiles().back().buttons.size());
}

TEST_F(ContextualBarTest, FirstShowIsCentred14AboveTheUsableBottomAndRebuildsKeepTheDraggedCentre) {
    front(empty);
    const Rect first = bar->panel().frame();
    EXPECT_GE(first.width(), 280);
    EXPECT_GE(first.height(), 44);
    EXPECT_DOUBLE_EQ(first.minX() + first.width() / 2, 720);
    EXPECT_DOUBLE_EQ(first.maxY(), 900 - 14);

    const Rect dragged{{300, 600}, first.size};
    bar->userMoved(dragged);
    front(browser);
    const Rect wider = bar->panel().frame();
    EXPECT_GT(wider.width(), first.width());
    EXPECT_DOUBLE_EQ(wider.minX() + wider.width() / 2, 300 + first.width() / 2);
    EXPECT_DOUBLE_EQ(wider.maxY(), dragged.maxY());
}

TEST(ContextualBar, SizeIsAtLeast280By44AndNoWiderThanTheUsableFrame) {
    const Rect usable{{0, 0}, {1440, 875}};
    EXPECT_EQ(ContextualAppBar::size({100, 20}, usable), (Size{280, 44}));
    EXPECT_EQ(ContextualAppBar::size({500, 40}, usable), (Size{512, 46}));
    EXPECT_EQ(ContextualAppBar::size({4000, 40}, usable).width, 1440);
}

TEST_F(ContextualBarTest, CloseSwitchesItOffAndItStaysHiddenOnLaterSwitches) {
    front(browser);
    ASSERT_TRUE(bar->panel().isVisible());
    bar->close();
    executor.runUntilIdle();
    EXPECT_FALSE(store->configuration().contextualBarConfig.isEnabled);
    EXPECT_FALSE(bar->panel().isVisible());
    front(tool);
    front(browser);
    EXPECT_FALSE(bar->panel().isVisible());
    bar->togglePreview();
    EXPECT_TRUE(store->configuration().contextualBarConfig.isEnabled);
    EXPECT_TRUE(bar->panel().isVisible());
    bar->togglePreview();
    EXPECT_FALSE(store->configuration().contextualBarConfig.isEnabled);
    EXPECT_FALSE(bar->panel().isVisible());
}

TEST_F(ContextualBarTest, AButtonBringsTheApplicationBackWaits40msRunsAndCountsOneUse) {
    front(browser);
    front(own);
    desktop.takeLog();
    const std::size_t opened = desktop.openedURLs().size();
    bar->trigger(0);
    auto front = desktop.workspace().frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processIdentifier, browser);
    executor.advance(ContextualAppBar::kActivationWait - 1ms);
    EXPECT_EQ(desktop.openedURLs().size(), opened);
    executor.advance(1ms);
    executor.runUntilIdle();
    ASSERT_EQ(desktop.openedURLs().size(), opened + 1);
    EXPECT_EQ(desktop.openedURLs().back(), "https://example.org/back");
    EXPECT_EQ(state->usageAnalyticsStore().snapshot().categoryCounts.at("floatingUI"), 1);
    EXPECT_TRUE(bar->panel().isVisible()) << "the bar stays after a press";
}

}  // namespace
}  // namespace cvn
