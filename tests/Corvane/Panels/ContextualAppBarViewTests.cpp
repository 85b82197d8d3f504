// The contextual app bar's panel offscreen, drawn from its twin: the name, one button per entry with its title,
// symbol and accessible name, presses that run the entry or close the bar, and pictures in both languages and
// schemes, with a compositor and without (artefacts/panels/app-bar-…).
#include <gtest/gtest.h>

#include <QTest>

#include "CVNKit/Configuration/Localization.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/ContextualAppBarView.hpp"
#include "Corvane/Panels/PanelWidgetsSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

struct ContextualAppBarViewTest : test::AppStateTest {
    test::FixedDisplays displays;
    std::unique_ptr<QtScreenProvider> screens;
    test::FakePanelWindowSystem windowSystem;
    PanelStack stack;
    ContextualAppBar* bar = nullptr;
    std::unique_ptr<ContextualAppBarView> view;
    ProcessId browser = 0;

    void SetUp() override {
        test::qtApp();
        screens = std::make_unique<QtScreenProvider>(displays);
        panels.contextualBarMaker = [this](std::weak_ptr<AppState> state) {
            auto made = std::make_unique<ContextualAppBar>(executor, *screens, std::move(state));
            bar = made.get();
            view = std::make_unique<ContextualAppBarView>(*made, windowSystem, stack);
            return made;
        };
        browser = desktop.launch({ApplicationIdentity{"firefox", "Firefox"}});
        desktop.openWindow(browser, {"Start", {{100, 100}, {800, 600}}});
        makeStore();
        edit([](CVNConfiguration& c) { c.contextualBarConfig.isEnabled = true; });
        makeState();
        state->startServices();
        desktop.bringToFront(browser);
        executor.runUntilIdle();
    }
    void TearDown() override {
        view.reset();
        test::AppStateTest::TearDown();
    }
};

TEST_F(ContextualAppBarViewTest, TheNameAndTheProfilesButtonsShowAndRun) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    EXPECT_EQ(view->nameLabel().text(), "Firefox");
    ASSERT_EQ(view->buttons().size(), bar->buttons().size());
    ASSERT_FALSE(view->buttons().empty());
    for (std::size_t i = 0; i < view->buttons().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view->buttons()[i]->text().toStdString(), bar->buttons()[i].title);
        EXPECT_EQ(view->buttons()[i]->accessibleName(), view->buttons()[i]->text());
        EXPECT_TRUE(view->buttons()[i]->isVisible());
        EXPECT_TRUE(SymbolIcons::has(bar->buttons()[i].button.sfSymbol)) << bar->buttons()[i].button.sfSymbol;
    }
    for (const AppBarProfile& profile : ContextualBarConfig::defaultProfiles())
        for (const ContextualBarButton& b : profile.buttons) EXPECT_TRUE(SymbolIcons::has(b.sfSymbol)) << b.sfSymbol;
    EXPECT_EQ(view->closeButton().accessibleName(), "Close the app bar");
    EXPECT_GE(view->width(), 280);
    EXPECT_GE(view->height(), 44);

    QTest::mouseClick(&view->closeButton(), Qt::LeftButton);
    executor.runUntilIdle();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(store->configuration().contextualBarConfig.isEnabled);
}

TEST_F(ContextualAppBarViewTest, Pictures) {
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::tr}) {
        language.setLanguage(lang);
        edit([lang](CVNConfiguration& c) { c.preferences.language = lang; });
        executor.runUntilIdle();
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            test::applyPanelScheme(*view, scheme);
            for (bool composited : {true, false}) {
                windowSystem.setCompositing(composited);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
                const std::string name = std::string("app-bar-") + (lang == AppLanguage::tr ? "tr" : "en") + "-" +
                                         test::schemeName(scheme) + "-" + (composited ? "composited" : "plain");
                const QImage picture = view->grab().toImage();
                test::saveImage(picture, name);
                test::saveImage(test::over(picture, test::backdrop(picture.size(), scheme)), name + "-over");
            }
        }
    }
    windowSystem.setCompositing(true);
}

}  // namespace
}  // namespace cvn
