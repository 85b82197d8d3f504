// The AI card's panel offscreen, drawn from its twin: the progress line while loading with Paste and Copy off, the
// answer selectable and scrolling, presses on its buttons, accessible names, and pictures loading and done in both
// languages and schemes, with a compositor and without (artefacts/panels/ai-card-…).
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Services/Text/AITextService.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/AiResultCardView.hpp"
#include "Corvane/Panels/PanelWidgetsSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

Task<std::string> slowAnswer(Duration delay, std::string text) {
    bool slept = co_await sleepFor(delay, ClockKind::continuous);
    static_cast<void>(slept);
    co_return text;
}

struct AiResultCardTest : test::AppStateTest {
    test::FixedDisplays displays;
    std::unique_ptr<QtScreenProvider> screens;
    test::FakePanelWindowSystem windowSystem;
    PanelStack stack;
    std::unique_ptr<AIResultPanel> card;
    std::unique_ptr<AiResultCardView> view;
    std::string answer = "Corvane turns the user's input into actions.";

    void SetUp() override {
        test::qtApp();
        screens = std::make_unique<QtScreenProvider>(displays);
        makeState();
        card = std::make_unique<AIResultPanel>(
            executor, *screens, state,
            [this](AITaskKind, std::string, AIConfig, AppLanguage) { return slowAnswer(1s, answer); });
        view = std::make_unique<AiResultCardView>(*card, windowSystem, stack);
        executor.runUntilIdle();
    }
    void TearDown() override {
        card->close();
        view.reset();
        card.reset();
        test::AppStateTest::TearDown();
    }
    void run() {
        card->run(AITaskKind::fixGrammar, "text", std::nullopt, {});
        executor.runUntilIdle();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
};

TEST_F(AiResultCardTest, LoadingShowsTheProgressLineThenTheAnswerWithItsButtonsOn) {
    run();
    EXPECT_EQ(view->size(), QSize(420, 250));
    EXPECT_EQ(view->titleLabel().text(), "AI Fix Grammar");
    EXPECT_TRUE(view->showsLoading());
    EXPECT_EQ(view->loadingLabel().text(), "AI...");
    EXPECT_FALSE(view->pasteButton().isEnabled());
    EXPECT_FALSE(view->copyButton().isEnabled());
    executor.advance(1s);
    EXPECT_FALSE(view->showsLoading());
    EXPECT_EQ(view->resultText().toPlainText().toStdString(), answer);
    EXPECT_TRUE(view->pasteButton().isEnabled());
    EXPECT_TRUE(view->resultText().textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(view->pasteButton().text(), "Paste");
    EXPECT_EQ(view->copyButton().text(), "Copied");
    EXPECT_EQ(view->closeButton().accessibleName(), "Close the card");
    EXPECT_EQ(view->resultText().accessibleName(), "AI answer");
    EXPECT_TRUE(SymbolIcons::has("sparkles"));
    EXPECT_TRUE(SymbolIcons::has("xmark.circle.fill"));

    QTest::mouseClick(&view->copyButton(), Qt::LeftButton);
    executor.runUntilIdle();
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>(answer));
    EXPECT_FALSE(view->isVisible());
}

TEST_F(AiResultCardTest, ALongAnswerScrolls) {
    answer.clear();
    for (int i = 0; i < 80; ++i) answer += "Line " + std::to_string(i) + " of a long answer.\n";
    run();
    executor.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_GT(view->resultText().verticalScrollBar()->maximum(), 0);
}

TEST_F(AiResultCardTest, Pictures) {
    answer = "Hello Ayşe,\n\nThank you for your message. I will send the figures on Friday.\n\nBest regards";
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::tr}) {
        language.setLanguage(lang);
        edit([lang](CVNConfiguration& c) { c.preferences.language = lang; });
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            test::applyPanelScheme(*view, scheme);
            for (bool composited : {true, false}) {
                windowSystem.setCompositing(composited);
                run();
                const std::string suffix = std::string(lang == AppLanguage::tr ? "tr" : "en") + "-" +
                                           test::schemeName(scheme) + "-" + (composited ? "composited" : "plain");
                for (const char* stage : {"loading", "done"}) {
                    if (std::string(stage) == "done") executor.advance(1s);
                    const QImage picture = view->grab().toImage();
                    const std::string name = std::string("ai-card-") + stage + "-" + suffix;
                    test::saveImage(picture, name);
                    test::saveImage(test::over(picture, test::backdrop(picture.size(), scheme)), name + "-over");
                }
                card->close();
                executor.runUntilIdle();
            }
        }
    }
    windowSystem.setCompositing(true);
}

}  // namespace
}  // namespace cvn
