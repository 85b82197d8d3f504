#include <gtest/gtest.h>

#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"
#include "Corvane/App/Panels/SelectionActionBar.hpp"
#include "Corvane/App/Panels/SelectionBarFixture.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

struct SelectionBarResultsTest : test::SelectionBarTest {
    // Shows the bar on the text and presses one button.
    void press(const std::string& text, TextSelectionActionKind kind) {
        showBar(text);
        ASSERT_TRUE(bar->panel().isVisible());
        bar->perform(kind);
        executor.runUntilIdle();
        EXPECT_FALSE(bar->panel().isVisible()) << "every action hides the bar";
    }
    test::HUDShow lastNotice() const { return panels.hud->shows.empty() ? test::HUDShow{} : panels.hud->shows.back(); }
    std::optional<std::string> queryValue(const std::string& url, const std::string& name) {
        std::optional<UrlComponents> parts = UrlComponents::parse(url);
        std::optional<std::vector<UrlQueryItem>> items = parts ? parts->queryItems() : std::nullopt;
        if (!items) return std::nullopt;
        for (const UrlQueryItem& item : *items)
            if (item.name == name) return item.value;
        return std::nullopt;
    }
};

TEST_F(SelectionBarResultsTest, CopyPutsTheTextOnThePasteboardAndCountsItsCharacters) {
    press("hello world", TextSelectionActionKind::copy);
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("hello world"));
    EXPECT_EQ(lastNotice(), (test::HUDShow{"Copied", "11 ch", "doc.on.doc"}));
    EXPECT_EQ(state->usageAnalyticsStore().snapshot().categoryCounts.at("clipboardOrSnippet"), 1);
}

TEST_F(SelectionBarResultsTest, CaseCyclesUpperLowerCapitalisedAndLeavesDigitsAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"HELLO WORLD", "hello world"}, {"hello world", "Hello World"}, {"Hello World", "HELLO WORLD"}, {"123", "123"}};
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        press(in, TextSelectionActionKind::toggleCase);
        EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>(out));
        EXPECT_EQ(lastNotice(), (test::HUDShow{"Case", "Copied", "textformat.size"}));
        executor.advance(1s);
    }
}

TEST_F(SelectionBarResultsTest, ASavedSnippetTakesTheOneFreeTrigger) {
    edit([](CVNConfiguration& c) {
        for (int n = 10; n <= 98; ++n)
            c.snippets.push_back(SnippetItem{Uuid::random(), ";clip" + std::to_string(n), "t", "e", true});
    });
    press("first line\nsecond line of the snippet text", TextSelectionActionKind::saveSnippet);
    const SnippetItem& saved = store->configuration().snippets.back();
    EXPECT_EQ(saved.trigger, ";clip99");
    EXPECT_EQ(saved.title, "first line second line of th");
    EXPECT_EQ(saved.expansion, "first line\nsecond line of the snippet text");
    EXPECT_EQ(lastNotice(), (test::HUDShow{"Snippet Saved", ";clip99", "plus.square.on.square"}));
}

TEST(SelectionBarResults, FreeSuffixesComeFrom10To99ThenFrom100To999) {
    std::mt19937 random(7);
    std::vector<SnippetItem> snippets;
    for (int i = 0; i < 50; ++i) {
        const int n = std::stoi(SelectionActionBar::freeTriggerSuffix(snippets, random));
        EXPECT_GE(n, 10);
        EXPECT_LE(n, 99);
        for (const SnippetItem& s : snippets) EXPECT_NE(s.trigger, ";clip" + std::to_string(n));
        snippets.push_back(SnippetItem{Uuid::random(), ";clip" + std::to_string(n), "", "", true});
    }
    for (int n = 10; n <= 99; ++n)
        snippets.push_back(SnippetItem{Uuid::random(), ";clip" + std::to_string(n), "", "", true});
    const int wide = std::stoi(SelectionActionBar::freeTriggerSuffix(snippets, random));
    EXPECT_GE(wide, 100);
    EXPECT_LE(wide, 999);
}

TEST_F(SelectionBarResultsTest, InvalidJsonSaysSoAndLeavesThePasteboardAsItWas) {
    ASSERT_TRUE(desktop.pasteboard().writeString("kept"));
    press("{bad", TextSelectionActionKind::jsonFormat);
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("kept"));
    EXPECT_EQ(lastNotice(), (test::HUDShow{"JSON", "Not valid JSON", "curlybraces"}));

    language.setLanguage(AppLanguage::tr);
    press("{bad", TextSelectionActionKind::jsonFormat);
    EXPECT_EQ(lastNotice().subtitle, std::optional<std::string>("Geçerli JSON değil"));
    language.setLanguage(AppLanguage::en);

    // Valid text is done even where it prints as itself.
    press("12", TextSelectionActionKind::jsonFormat);
    EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("12"));
    EXPECT_EQ(lastNotice().subtitle, std::optional<std::string>("Copied"));
    press("{\"b\":1}", TextSelectionActionKind::jsonFormat);
    EXPECT_NE(desktop.pasteboard().string(), std::optional<std::string>("{\"b\":1}"));
    EXPECT_NE(desktop.pasteboard().string()->find('\n'), std::string::npos);
}

TEST_F(SelectionBarResultsTest, SearchAndTranslateCarryTheTextAsOneExactQueryValue) {
    for (const std::string text : {"a&b", "C++", "x&tl=de"}) {
        SCOPED_TRACE(text);
        const std::size_t before = desktop.openedURLs().size();
        press(text, TextSelectionActionKind::searchWeb);
        press(text, TextSelectionActionKind::translate);
        const std::vector<std::string> opened = desktop.openedURLs();
        ASSERT_EQ(opened.size(), before + 2);
        EXPECT_EQ(queryValue(opened[before], "q"), std::optional<std::string>(text));
        EXPECT_EQ(queryValue(opened[before + 1], "text"), std::optional<std::string>(text));
        EXPECT_EQ(queryValue(opened[before + 1], "tl"), std::optional<std::string>("en"));
        EXPECT_EQ(lastNotice(), (test::HUDShow{"Translate", text, "character.book.closed"}));
        executor.advance(1s);
    }
}

TEST_F(SelectionBarResultsTest, NothingReachesTheBarFromAPasswordField) {
    desktop.focus(editor, sim::SimulatedFocus{std::string(AXNames::secureTextFieldRole), "secret", "secret"});
    drag({600, 500}, {700, 500});
    executor.advance(SelectionActionBar::kLookupDelay);
    EXPECT_FALSE(bar->panel().isVisible());
}

}  // namespace
}  // namespace cvn
