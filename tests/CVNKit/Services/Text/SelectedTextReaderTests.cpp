#include <gtest/gtest.h>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"
#include "CVNKit/Services/Text/SelectedTextReader.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "support/ForwardingAccessibility.hpp"

namespace cvn {
namespace {

using A = TextSelectionActionKind;
using R = SelectionActionResult;

// ---- Reading the selection ---------------------------------------------------------------------

class SelectionReading : public ::testing::Test {
protected:
    SelectionReading() {
        editor = desktop.launch({.identity = {"org.example.Editor", "Editor"}});
        desktop.openWindow(editor, {.title = "Draft", .frame = {{100, 100}, {800, 600}}});
        desktop.bringToFront(editor);
    }

    std::optional<std::string> read(const std::vector<std::string>& excluded = {}) {
        return SelectedTextReader::readFocusedSelection(desktop.workspace(), desktop.accessibility(), excluded);
    }
    AccessibilityElement select(std::string selected, std::string role = std::string(AXNames::textFieldRole)) {
        return desktop.focus(
            editor,
            {.role = std::move(role), .value = "before " + selected + " after", .selectedText = std::move(selected)});
    }

    ManualExecutor executor;
    sim::SimulatedDesktop desktop{executor};
    ProcessId editor = 0;
};

TEST_F(SelectionReading, LengthsAfterTrimmingInUserPerceivedCharacters) {
    struct Case {
        std::string selected;
        std::optional<std::string> expected;
    };
    const std::string thumbs = "👍🏽";  // one character of several code points
    std::vector<Case> cases = {
        {"a", std::nullopt},
        {"  \n a \t", std::nullopt},
        {"", std::nullopt},
        {" ab ", "ab"},
        {thumbs + thumbs, thumbs + thumbs},
        {std::string(2000, 'x'), std::string(2000, 'x')},
        {"\n" + std::string(2000, 'y') + "  ", std::string(2000, 'y')},
        {std::string(2001, 'z'), std::nullopt},
    };
    for (const auto& c : cases) {
        select(c.selected);
        EXPECT_EQ(read(), c.expected) << unicode::graphemeCount(c.selected) << " characters";
    }
}

TEST_F(SelectionReading, NeverFromThisProgramAnExcludedApplicationOrAPasswordField) {
    select("secret words");
    EXPECT_EQ(read({"com.other.app", "ORG.EXAMPLE.EDITOR"}), std::nullopt);
    EXPECT_EQ(read({"org.example.editor.helper"}), "secret words");

    ProcessId own = desktop.launch({.identity = {"com.corvane.app", "Corvane"}});
    desktop.openWindow(own, {.title = "Settings", .frame = {{0, 0}, {400, 300}}});
    desktop.focus(own, {.value = "own text", .selectedText = "own text"});
    desktop.bringToFront(own);
    EXPECT_EQ(read(), std::nullopt);

    desktop.bringToFront(editor);
    select("hunter22", std::string(AXNames::secureTextFieldRole));
    EXPECT_EQ(read(), std::nullopt);

    // A text field that says it is a secure one by its subrole.
    auto field = select("hunter22");
    desktop.overrideAttribute(field, std::string(AXNames::subrole),
                              AccessibilityValue::ofString(std::string(AXNames::secureTextFieldRole)));
    EXPECT_EQ(read(), std::nullopt);
}

TEST_F(SelectionReading, NothingWithoutPermissionAFocusOrAStringSelection) {
    EXPECT_EQ(read(), std::nullopt);  // the editor has no focused element yet

    auto field = select("some words");
    desktop.overrideAttribute(field, std::string(AXNames::selectedText), AccessibilityValue::ofOther("a range"));
    EXPECT_EQ(read(), std::nullopt);

    select("some words");
    desktop.permissions().set({.accessibilityTrusted = false});
    EXPECT_EQ(read(), std::nullopt);
}

// Passes every call through, except that the desktop-wide element reports no focused element.
class WithoutSystemWideFocus final : public test::ForwardingAccessibility {
public:
    using ForwardingAccessibility::ForwardingAccessibility;
    Result<AccessibilityValue> attribute(const AccessibilityElement& e, std::string_view name) override {
        if (e == inner().systemWideElement() && name == AXNames::focusedUIElement) return AccessibilityValue();
        return inner().attribute(e, name);
    }
};

TEST_F(SelectionReading, FallsBackToTheFrontmostApplicationsFocusedElement) {
    select("from the app");
    WithoutSystemWideFocus accessibility(desktop.accessibility());
    EXPECT_EQ(SelectedTextReader::readFocusedSelection(desktop.workspace(), accessibility, {}), "from the app");
}

// ---- Evaluating an action ----------------------------------------------------------------------

TEST(SelectionActions, EachActionsResult) {
    const std::string text = "  Some text ";
    EXPECT_EQ(SelectedTextReader::evaluateAction(A::copy, text, AppLanguage::en), R(R::Copied{text}));
    EXPECT_EQ(SelectedTextReader::evaluateAction(A::aiSummarize, text, AppLanguage::en),
              R(R::RunAITask{AITaskKind::summarize, text}));
    EXPECT_EQ(SelectedTextReader::evaluateAction(A::aiFixGrammar, text, AppLanguage::tr),
              R(R::RunAITask{AITaskKind::fixGrammar, text}));
    EXPECT_EQ(SelectedTextReader::evaluateAction(A::aiExplainCode, text, AppLanguage::en),
              R(R::RunAITask{AITaskKind::explainCode, text}));
    EXPECT_EQ(SelectedTextReader::evaluateAction(A::aiFormalEmail, text, AppLanguage::en),
              R(R::RunAITask{AITaskKind::formalEmail, text}));
    EXPECT_EQ(SelectedTextReader::evaluateAction(A::jsonFormat, R"({"b":1,"a":2})", AppLanguage::en),
              R(R::TransformedText{"{\n  \"a\" : 2,\n  \"b\" : 1\n}"}));
    EXPECT_EQ(SelectedTextReader::evaluateAction(A::jsonFormat, "not json", AppLanguage::en),
              R(R::TransformedText{"not json"}));
    EXPECT_EQ(SelectedTextReader::evaluateAction(A::searchWeb, "a b", AppLanguage::en),
              R(R::OpenURL{"https://www.google.com/search?q=a%20b"}));
}

TEST(SelectionActions, SearchAndTranslationCarryTheSelectionAsOneQueryValue) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    std::vector<Case> cases = {
        {"a b", "a%20b"},
        {"a&b", "a%26b"},
        {"x=1+2#top", "x%3D1%2B2%23top"},
        {"çay?", "%C3%A7ay?"},
    };
    for (const auto& c : cases) {
        std::string search = SelectedTextReader::webSearchURL(c.text);
        EXPECT_EQ(search, "https://www.google.com/search?q=" + c.encoded);
        auto items = UrlComponents::parse(search)->queryItems();
        ASSERT_TRUE(items);
        EXPECT_EQ(*items, (std::vector<UrlQueryItem>{{"q", c.text}})) << c.text;

        std::string translation = SelectedTextReader::translationURL(c.text, AppLanguage::tr);
        EXPECT_EQ(translation, "https://translate.google.com/?sl=auto&tl=tr&text=" + c.encoded + "&op=translate");
        items = UrlComponents::parse(translation)->queryItems();
        ASSERT_TRUE(items);
        ASSERT_EQ(items->size(), 4u) << c.text;
        EXPECT_EQ((*items)[2], (UrlQueryItem{"text", c.text}));
    }
    EXPECT_EQ(SelectedTextReader::evaluateAction(A::translate, "hi", AppLanguage::en),
              R(R::OpenURL{"https://translate.google.com/?sl=auto&tl=en&text=hi&op=translate"}));
    // No URL can carry a NUL: the page itself.
    EXPECT_EQ(SelectedTextReader::webSearchURL(std::string("a\0b", 3)), "https://www.google.com");
    EXPECT_EQ(SelectedTextReader::translationURL(std::string("a\0b", 3), AppLanguage::en),
              "https://translate.google.com");
}

TEST(SelectionActions, ToggleCaseCycles) {
    struct Case {
        std::string text;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"HELLO", "hello"},
        {"hello world", "Hello World"},
        {"Hello", "HELLO"},
        {"123", "123"},
        {"hello 42", "Hello 42"},
        {"ÇAĞ", "çağ"},
        {"straße", "Straße"},
        {"STRASSE", "strasse"},
        {"Hello World", "HELLO WORLD"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectedTextReader::evaluateAction(A::toggleCase, c.text, AppLanguage::en),
                  R(R::TransformedText{c.expected}))
            << c.text;
}

TEST(SelectionActions, SaveSnippetMakesANewSnippet) {
    std::string text = "0123456789\nabcdefghijklmnopqrstuvwxyz012";  // 40 characters, a line feed at position 10
    ASSERT_EQ(text.size(), 40u);
    auto result = SelectedTextReader::evaluateAction(A::saveSnippet, text, AppLanguage::en, "7");
    auto created = result.as<R::CreatedSnippet>();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->snippet.trigger, ";clip7");
    EXPECT_EQ(created->snippet.title, "0123456789 abcdefghijklmnopq");
    EXPECT_EQ(created->snippet.expansion, text);
    EXPECT_TRUE(created->snippet.isEnabled);

    auto again = SelectedTextReader::evaluateAction(A::saveSnippet, text, AppLanguage::en, "7");
    EXPECT_NE(again.as<R::CreatedSnippet>()->snippet.id, created->snippet.id);

    for (int i = 0; i < 50; ++i) {
        auto drawn = SelectedTextReader::evaluateAction(A::saveSnippet, "  ", AppLanguage::en);
        const auto& snippet = drawn.as<R::CreatedSnippet>()->snippet;
        ASSERT_EQ(snippet.trigger.size(), 7u);
        ASSERT_TRUE(snippet.trigger.starts_with(";clip"));
        int suffix = std::stoi(snippet.trigger.substr(5));
        EXPECT_GE(suffix, 10);
        EXPECT_LE(suffix, 99);
        EXPECT_EQ(snippet.title, "  ");
    }
    auto empty = SelectedTextReader::evaluateAction(A::saveSnippet, "", AppLanguage::en, "1");
    EXPECT_EQ(empty.as<R::CreatedSnippet>()->snippet.title, "Snippet");
}

}  // namespace
}  // namespace cvn
