#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Corvane/App/Panels/PaletteFixtures.hpp"
#include "Corvane/App/Panels/PaletteItemBuilder.hpp"

namespace cvn {
namespace {

using Category = QuickPaletteItem::Category;
using test::paletteEntry;
using test::paletteRule;
using test::paletteSnippet;
using test::paletteWorkspace;

const KeyboardShortcutSpec kCtrlAltK{40, CVNModifierFlags::command | CVNModifierFlags::option, "K",
                                     KeyPressMode::singlePress};

struct Row {
    std::string id;
    std::string title;
    std::string subtitle;
    std::string symbol;
    Category category;
    std::optional<std::string> badge;
};

void expectRow(const QuickPaletteItem& item, const Row& row) {
    EXPECT_EQ(item.id, row.id);
    EXPECT_EQ(item.title, row.title) << row.id;
    EXPECT_EQ(item.subtitle, row.subtitle) << row.id;
    EXPECT_EQ(item.sfSymbol, row.symbol) << row.id;
    EXPECT_EQ(item.category, row.category) << row.id;
    EXPECT_EQ(item.badge, row.badge) << row.id;
    EXPECT_TRUE(item.target) << row.id;
}

TEST(PaletteItems, WithoutRulesSnippetsWorkspacesOrHistoryTheLayoutsThenTheCommands) {
    const std::vector<QuickPaletteItem> items = test::PaletteFixture{}.items();
    ASSERT_EQ(items.size(), 19u + 23u);
    expectRow(items.front(), {"snap-leftHalf", "Left Half", "Snap Focused Window", "rectangle.lefthalf.filled",
                              Category::snap, "Window"});
    expectRow(items[18], {"snap-restorePrevious", "Restore Window Size", "Snap Focused Window",
                          "arrow.uturn.backward.square", Category::snap, "Window"});
    expectRow(items[19], {"sys-volumeUp", "Volume Up", "System Command", "speaker.wave.3.fill", Category::system,
                          "System"});
    expectRow(items[19 + 16], {"sys-openQuickPalette", "Open Quick Palette", "System Command", "command",
                               Category::system, "System"});
    expectRow(items.back(), {"sys-toggleVoiceCommand", "Voice Command / Dictation", "System Command", "mic.fill",
                             Category::system, "System"});
    std::set<std::string> ids;
    for (const QuickPaletteItem& item : items) EXPECT_TRUE(ids.insert(item.id).second) << item.id;
}

TEST(PaletteItems, SixGroupsInOrderEachInItsSourcesOrder) {
    test::PaletteFixture fixture;
    fixture.rules = {paletteRule("Snap Left", TriggerKind::keyboardShortcut(kCtrlAltK),
                                 {ActionKind::snapWindow(SnapLayout::leftHalf)}),
                     paletteRule("Off", TriggerKind::keySequence(";off"), {}, false),
                     paletteRule("Nothing", TriggerKind::keySequence(";n"))};
    fixture.workspaces = {paletteWorkspace("Desk", 3), paletteWorkspace("One", 1)};
    fixture.snippets = {paletteSnippet(";sig", "Signature", "Best,\n{{date}}"),
                        paletteSnippet(";off", "Off", "x", false)};
    fixture.clipboard = {paletteEntry("line one\nline two", ClipboardItemKind::text, "Editor", true),
                         paletteEntry("#FF0000", ClipboardItemKind::color)};
    const std::vector<QuickPaletteItem> items = fixture.items();
    ASSERT_EQ(items.size(), 2u + 19u + 2u + 1u + 2u + 23u);

    const TriggerRule& snap = fixture.rules[0];
    expectRow(items[0], {"rule-" + snap.id.string(), "Snap Left", "Ctrl+Alt+K", "rectangle.lefthalf.filled",
                         Category::rule, "Ctrl+Alt+K"});
    // A rule without steps shows the bolt; a disabled one is not listed.
    expectRow(items[1], {"rule-" + fixture.rules[2].id.string(), "Nothing", "Sequence: ;n", "bolt.fill",
                         Category::rule, "Sequence: ;n"});
    expectRow(items[2], {"snap-leftHalf", "Left Half", "Snap Focused Window", "rectangle.lefthalf.filled",
                         Category::snap, "Window"});
    expectRow(items[21], {"ws-" + fixture.workspaces[0].id.string(), "Restore Workspace: Desk", "3 windows",
                          "rectangle.3.group.fill", Category::workspace, "Workspace"});
    expectRow(items[22], {"ws-" + fixture.workspaces[1].id.string(), "Restore Workspace: One", "1 windows",
                          "rectangle.3.group.fill", Category::workspace, "Workspace"});
    // The expansion as stored, placeholders and all; the trigger as the badge.
    expectRow(items[23], {"snip-" + fixture.snippets[0].id.string(), "Signature", "Best,\n{{date}}", "text.quote",
                          Category::snippet, ";sig"});
    // The text on one line; the source application, else the kind; pinned, else the kind.
    expectRow(items[24], {"clip-" + fixture.clipboard[0].id.string(), "line one line two", "Editor", "doc.plaintext",
                          Category::clipboard, "Pinned"});
    expectRow(items[25], {"clip-" + fixture.clipboard[1].id.string(), "#FF0000", "Color", "paintpalette",
                          Category::clipboard, "Color"});
    expectRow(items[26], {"sys-volumeUp", "Volume Up", "System Command", "speaker.wave.3.fill", Category::system,
                          "System"});
}

TEST(PaletteItems, TheFirstStepGivesTheSymbolEnabledOrNot) {
    test::PaletteFixture fixture;
    TriggerRule rule = paletteRule("Dim", TriggerKind::keySequence(";d"),
                                   {ActionKind::systemCommand(SystemCommand::toggleFocusDimmer),
                                    ActionKind::snapWindow(SnapLayout::maximize)});
    rule.steps[0].isEnabled = false;
    fixture.rules = {rule};
    EXPECT_EQ(fixture.items().front().sfSymbol, "circle.lefthalf.filled.righthalf.striped.horizontal");
}

TEST(PaletteItems, EachHistoryKindHasItsNameAndSymbol) {
    struct Case {
        ClipboardItemKind kind;
        const char* name;
        const char* symbol;
    };
    const Case cases[] = {
        {ClipboardItemKind::text, "Text", "doc.plaintext"},   {ClipboardItemKind::rtf, "Rich Text", "doc.richtext"},
        {ClipboardItemKind::image, "Image", "photo"},         {ClipboardItemKind::color, "Color", "paintpalette"},
        {ClipboardItemKind::files, "Files", "folder"},
    };
    for (const Case& c : cases) {
        test::PaletteFixture fixture;
        fixture.clipboard = {paletteEntry("x", c.kind)};
        const QuickPaletteItem item = fixture.items()[19];
        EXPECT_EQ(item.subtitle, c.name);
        EXPECT_EQ(item.badge, std::optional<std::string>(c.name));
        EXPECT_EQ(item.sfSymbol, c.symbol);
    }
}

TEST(PaletteItems, OnlyTheFirstFiftyHistoryEntriesAreListed) {
    test::PaletteFixture fixture;
    for (int i = 0; i < 60; ++i) fixture.clipboard.push_back(paletteEntry("entry " + std::to_string(i)));
    const std::vector<QuickPaletteItem> items = fixture.items();
    ASSERT_EQ(items.size(), 19u + 50u + 23u);
    EXPECT_EQ(items[19].title, "entry 0");
    EXPECT_EQ(items[19 + 49].title, "entry 49");
    for (const QuickPaletteItem& item : items) EXPECT_NE(item.title, "entry 50");
}

TEST(PaletteItems, OnlyLineFeedsBecomeSpacesAndNothingIsShortened) {
    const std::string long_(900, 'a');
    const struct {
        std::string text;
        std::string title;
    } cases[] = {
        {"a\nb", "a b"}, {"a\n\nb", "a  b"}, {"\n", " "}, {"tab\there", "tab\there"}, {long_, long_},
    };
    for (const auto& c : cases) EXPECT_EQ(PaletteItemBuilder::clipboardTitle(c.text), c.title);
}

TEST(PaletteItems, CategoriesHaveTheirTextValuesAndNoOther) {
    const std::pair<Category, const char*> cases[] = {
        {Category::rule, "Rule"},           {Category::snap, "Window"},     {Category::workspace, "Workspace"},
        {Category::clipboard, "Clipboard"}, {Category::snippet, "Snippet"}, {Category::system, "System"},
    };
    for (const auto& [category, raw] : cases) {
        EXPECT_EQ(rawValue(category), raw);
        EXPECT_EQ(fromRawValue<Category>(std::string_view(raw)), category);
    }
    EXPECT_EQ(fromRawValue<Category>(std::string_view("Layout")), std::nullopt);
    EXPECT_EQ(fromRawValue<Category>(std::string_view("rule")), std::nullopt);
}

}  // namespace
}  // namespace cvn
