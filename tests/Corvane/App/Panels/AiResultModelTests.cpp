#include <gtest/gtest.h>

#include "CVNKit/Platform/InputEvent.hpp"
#include "Corvane/App/Panels/AiResultModel.hpp"
#include "Corvane/App/Panels/CardPlacement.hpp"
#include "Corvane/App/Panels/SelectionBarFixture.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

TEST(AiResultModel, OnlyTheNewestRunsAnswerCountsAndUnchangedSetsNotifyNoOne) {
    AiResultModel model;
    int notes = 0;
    ScopedObserver observer = model.observe([&] { ++notes; });
    const std::uint64_t first = model.begin("AI Summarize");
    const std::uint64_t second = model.begin("AI Fix Grammar");
    EXPECT_EQ(notes, 2);
    EXPECT_FALSE(model.finish(first, "old answer"));
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(model.resultText(), "");
    EXPECT_FALSE(model.hasResult());
    EXPECT_TRUE(model.finish(second, "new answer"));
    EXPECT_EQ(model.title(), "AI Fix Grammar");
    EXPECT_EQ(model.resultText(), "new answer");
    EXPECT_TRUE(model.hasResult());
    EXPECT_EQ(notes, 3);
    EXPECT_TRUE(model.finish(second, "new answer"));
    EXPECT_EQ(notes, 3) << "the same answer again";
    model.begin("AI Fix Grammar");
    EXPECT_FALSE(model.hasResult());
    EXPECT_TRUE(model.finish(model.generation(), ""));
    EXPECT_FALSE(model.hasResult()) << "an empty answer leaves paste and copy off";
}

struct AiResultModelCardTest : test::SelectionBarTest {
    std::vector<InputEvent> postedKeys() {
        std::vector<InputEvent> keys;
        for (const InputEvent& e : desktop.input().postedEvents())
            if (e.type == InputEventType::keyDown) keys.push_back(e);
        return keys;
    }
};

TEST_F(AiResultModelCardTest, OverlappingRunsKeepTheSecondTitleAndTextAndPasteWaitsForIt) {
    answers = {{1s, "slow first answer"}, {100ms, "fast second answer"}};
    card->run(AITaskKind::summarize, "one", std::nullopt, {});
    card->run(AITaskKind::fixGrammar, "two", std::nullopt, {});
    EXPECT_EQ(card->model().title(), "AI Fix Grammar");
    card->paste();
    EXPECT_TRUE(card->panel().isVisible()) << "paste is off while loading";
    executor.advance(100ms);
    EXPECT_EQ(card->model().resultText(), "fast second answer");
    EXPECT_FALSE(card->model().isLoading());
    executor.advance(1s);
    EXPECT_EQ(card->model().title(), "AI Fix Grammar");
    EXPECT_EQ(card->model().resultText(), "fast second answer") << "the older answer arrived last";
    EXPECT_EQ(asked, (std::vector<std::string>{"one", "two"}));
}

TEST_F(AiResultModelCardTest, PasteWritesTheAnswerHidesTheCardAndPostsCommandV80msLater) {
    answers = {{10ms, "fixed text"}};
    select("fixd txt");
    drag({600, 500}, {700, 500});
    executor.advance(SelectionActionBar::kLookupDelay);
    ASSERT_TRUE(bar->panel().isVisible());
    bar->perform(TextSelectionActionKind::aiFixGrammar);
    ASSERT_TRUE(card->panel().isVisible());
    EXPECT_EQ(asked, (std::vector<std::string>{"fixd txt"}));
    executor.advance(10ms);
    ASSERT_TRUE(card->model().hasResult());

    const std::size_t before = postedKeys().size();
    card->paste();
    executor.runUntilIdle();
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("fixed text"));
    EXPECT_FALSE(card->panel().isVisible());
    executor.advance(AIResultPanel::kPasteDelay - 1ms);
    EXPECT_EQ(postedKeys().size(), before);
    executor.advance(1ms);
    const std::vector<InputEvent> keys = postedKeys();
    ASSERT_EQ(keys.size(), before + 1);
    EXPECT_EQ(keys.back().keyCode, 9);
    EXPECT_EQ(keys.back().modifiers, CVNModifierFlags::command);
}

TEST_F(AiResultModelCardTest, PasteSendsNothingWhenTheSelectionsWindowHasClosed) {
    answers = {{0ms, "answer"}};
    card->run(AITaskKind::summarize, "text here", std::nullopt, window);
    executor.runUntilIdle();
    desktop.closeWindow(window);
    executor.runUntilIdle();
    const std::size_t before = postedKeys().size();
    card->paste();
    executor.advance(1s);
    EXPECT_EQ(postedKeys().size(), before);
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("answer")) << "the answer stays to paste";
}

TEST_F(AiResultModelCardTest, CopyTellsTheTaskAndHidesTheCard) {
    card->run(AITaskKind::explainCode, "int x;", std::nullopt, {});
    executor.runUntilIdle();
    card->copy();
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("answer"));
    EXPECT_EQ(panels.hud->shows.back(), (test::HUDShow{"Copied", "AI Explain Code", "sparkles"}));
    EXPECT_FALSE(card->panel().isVisible());
}

TEST_F(AiResultModelCardTest, TheCardOpensByItsPointsScreen) {
    // A with all of it usable.
    PanelScreen fullA = test::screenA();
    fullA.usableFrame = fullA.frame;
    screens.list = {fullA, test::screenB()};
    screens.main = fullA;
    card->run(AITaskKind::summarize, "text here", std::nullopt, {});
    test::expectRect(card->panel().frame(), {{510, 172}, {420, 250}});

    // The shared A leaves 25 out at the top: its usable middle is lower.
    screens.list = {test::screenA(), test::screenB()};
    screens.main = test::screenA();
    card->run(AITaskKind::summarize, "text here", std::nullopt, {});
    test::expectRect(card->panel().frame(), {{510, 184.5}, {420, 250}});

    // A point on B: inside B's usable frame, not A's.
    const Rect onB = CardPlacement::frame(screens.list, screens.main, Point{2000, 300});
    EXPECT_GE(onB.minX(), 1440 + 12);
    EXPECT_EQ(onB, (Rect{{1790, 328}, {420, 250}}));
    // Near B's right edge the card stays 12 inside it.
    EXPECT_DOUBLE_EQ(CardPlacement::frame(screens.list, screens.main, Point{3260, 300}).maxX(), 3360 - 12);
    // A point on no screen: the main one, clamped.
    EXPECT_DOUBLE_EQ(CardPlacement::frame(screens.list, screens.main, Point{-500, 3000}).minX(), 12);
}

TEST_F(AiResultModelCardTest, TheBarsAIButtonOpensTheCardOnTheBarsScreen) {
    select("some text on B");
    drag({1900, 400}, {2000, 400});
    executor.advance(SelectionActionBar::kLookupDelay);
    ASSERT_TRUE(bar->panel().isVisible());
    bar->perform(TextSelectionActionKind::aiSummarize);
    const Rect frame = card->panel().frame();
    EXPECT_GE(frame.minX(), 1440);
    EXPECT_EQ(state->usageAnalyticsStore().snapshot().categoryCounts.at("clipboardOrSnippet"), 1);
}

}  // namespace
}  // namespace cvn
