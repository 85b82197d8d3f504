// The selection bar's panel offscreen, drawn from its twin on the simulated desktop: its buttons in the
// configured order with titles, symbols and accessible names, presses that run the twin's actions, the shape
// without a compositor, and pictures of all ten actions in both languages and schemes, with a compositor and
// without (artefacts/panels/selection-bar-…).
#include <gtest/gtest.h>

#include <QTest>

#include "CVNKit/Configuration/Localization.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/PanelWidgetsSupport.hpp"
#include "Corvane/Panels/SelectionBarView.hpp"

namespace cvn {
namespace {

constexpr std::array kAllActions = {
    TextSelectionActionKind::copy,          TextSelectionActionKind::searchWeb,
    TextSelectionActionKind::translate,     TextSelectionActionKind::aiSummarize,
    TextSelectionActionKind::aiFixGrammar,  TextSelectionActionKind::aiExplainCode,
    TextSelectionActionKind::aiFormalEmail, TextSelectionActionKind::jsonFormat,
    TextSelectionActionKind::toggleCase,    TextSelectionActionKind::saveSnippet,
};

struct SelectionBarViewTest : test::AppStateTest {
    test::FixedDisplays displays;
    std::unique_ptr<QtScreenProvider> screens;
    test::FakePanelWindowSystem windowSystem;
    PanelStack stack;
    std::unique_ptr<SelectionActionBar> bar;
    std::unique_ptr<SelectionBarView> view;
    ProcessId editor = 0;

    void SetUp() override {
        test::qtApp();
        screens = std::make_unique<QtScreenProvider>(displays);
        editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
        desktop.openWindow(editor, {"Notes", {{100, 100}, {800, 600}}});
        desktop.bringToFront(editor);
        makeStore();
        edit([](CVNConfiguration& c) {
            c.textSelectionBarConfig.isEnabled = true;
            c.textSelectionBarConfig.enabledActions.assign(kAllActions.begin(), kAllActions.end());
        });
        makeState();
        bar = std::make_unique<SelectionActionBar>(executor, *screens, state);
        view = std::make_unique<SelectionBarView>(*bar, windowSystem, stack);
        executor.runUntilIdle();
    }
    void TearDown() override {
        bar->hide();
        view.reset();
        bar.reset();
        test::AppStateTest::TearDown();
    }
    void show(const std::string& text = "hello world") {
        desktop.focus(editor, sim::SimulatedFocus{std::string(AXNames::textFieldRole), text, text});
        executor.runUntilIdle();
        bar->handleMouseDown({600, 500});
        bar->handleMouseUp({700, 500});
        executor.advance(SelectionActionBar::kLookupDelay);
        executor.runUntilIdle();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
};

TEST_F(SelectionBarViewTest, EveryActionIsAButtonWithItsTitleAndSymbolAndPressingOneRunsIt) {
    show();
    ASSERT_EQ(view->actionButtons().size(), kAllActions.size());
    for (std::size_t i = 0; i < kAllActions.size(); ++i) {
        SCOPED_TRACE(i);
        QToolButton* button = view->actionButtons()[i];
        EXPECT_EQ(button->text().toStdString(), localizedTitle(kAllActions[i], AppLanguage::en));
        EXPECT_EQ(button->accessibleName(), button->text());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_TRUE(SymbolIcons::has(sfSymbol(kAllActions[i])));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(SymbolIcons::has("xmark"));
    EXPECT_EQ(view->closeButton().accessibleName(), "Close the bar");
    EXPECT_GE(view->width(), 180);
    EXPECT_EQ(view->geometry().bottom() + 1, 476) << "24 above the release";

    QTest::mouseClick(view->actionButtons()[0], Qt::LeftButton);
    executor.runUntilIdle();
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("hello world"));
    EXPECT_FALSE(view->isVisible());

    // Shown again with other actions: the new buttons show.
    show();
    edit([](CVNConfiguration& c) {
        c.textSelectionBarConfig.enabledActions = {TextSelectionActionKind::toggleCase, TextSelectionActionKind::copy};
    });
    bar->handleMouseDown({600, 300});
    bar->handleMouseUp({700, 300});
    executor.advance(SelectionActionBar::kLookupDelay);
    ASSERT_EQ(view->actionButtons().size(), 2u);
    EXPECT_TRUE(view->actionButtons()[0]->isVisible());
    EXPECT_EQ(view->actionButtons()[0]->text(), "Case");
    QTest::mouseClick(&view->closeButton(), Qt::LeftButton);
    executor.runUntilIdle();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(SelectionBarViewTest, TurkishTitlesAndNamesFollowTheLanguage) {
    language.setLanguage(AppLanguage::tr);
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    show();
    EXPECT_EQ(view->actionButtons()[0]->text(), "Kopyala");
    EXPECT_EQ(view->actionButtons()[8]->text(), QString::fromUtf8("Büyük/Küçük"));
    EXPECT_EQ(view->closeButton().accessibleName(), QString::fromUtf8("Çubuğu kapat"));
}

TEST_F(SelectionBarViewTest, WithoutACompositorItIsAnOpaqueCapsule) {
    show();
    const QImage plain = view->render({.translucent = false, .scheme = ColorScheme::dark});
    EXPECT_TRUE(test::onlyOpaqueOrClear(plain));
    EXPECT_EQ(qAlpha(plain.pixel(0, 0)), 0) << "the capsule's end stays out";
    EXPECT_EQ(qAlpha(plain.pixel(plain.width() / 2, plain.height() / 2)), 255);
}

TEST_F(SelectionBarViewTest, Pictures) {
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::tr}) {
        language.setLanguage(lang);
        edit([lang](CVNConfiguration& c) { c.preferences.language = lang; });
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            test::applyPanelScheme(*view, scheme);
            for (bool composited : {true, false}) {
                windowSystem.setCompositing(composited);
                show();
                const std::string name = std::string("selection-bar-") + (lang == AppLanguage::tr ? "tr" : "en") + "-" +
                                         test::schemeName(scheme) + "-" + (composited ? "composited" : "plain");
                const QImage picture = view->grab().toImage();
                test::saveImage(picture, name);
                test::saveImage(test::over(picture, test::backdrop(picture.size(), scheme)), name + "-over");
                bar->hide();
                executor.runUntilIdle();
            }
        }
    }
    windowSystem.setCompositing(true);
}

}  // namespace
}  // namespace cvn
