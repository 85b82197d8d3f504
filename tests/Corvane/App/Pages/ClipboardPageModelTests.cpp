// The clipboard page's twin on a real history file: the query and its pills, the selection, the history actions,
// paste with the focus given back, transforms, the selection bar's pills and the snippet form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"
#include "CVNKit/Services/Text/TextTransforms.hpp"
#include "Corvane/App/Pages/ClipboardPageModel.hpp"
#include "../AppStateTestSupport.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

struct ClipboardPageFixture : test::AppStateTest {
    std::unique_ptr<ClipboardPageModel> page;
    int stored = 0;

    ClipboardEntry add(ClipboardItemKind kind, std::string text, bool pinned = false,
                       std::optional<std::string> colorHex = std::nullopt,
                       std::optional<std::string> imagePath = std::nullopt) {
        ClipboardEntry entry(Uuid::random(), kind, std::move(text), std::nullopt, std::move(imagePath),
                             std::move(colorHex), {}, std::nullopt, std::nullopt,
                             Date{} + std::chrono::seconds(1'000'000 + stored++), pinned, {});
        EXPECT_TRUE(state->clipboardDatabase()->insertOrBump(entry, 0));
        return entry;
    }
    void open() {
        page = std::make_unique<ClipboardPageModel>(*state);
        settle();
    }
    void settle() { ASSERT_TRUE(executor.runUntil([&] { return page->hasLoaded(); }, test::kRealTimeout)); }
    void loadAll() {
        settle();
        while (page->canFetchMore()) {
            const std::size_t before = page->entries().size();
            page->fetchMore();
            ASSERT_TRUE(executor.runUntil([&] { return page->entries().size() > before; }, test::kRealTimeout));
        }
    }
    void TearDown() override {
        page.reset();
        AppStateTest::TearDown();
    }
    ClipboardPageModel::FilterPill pill(std::string_view title) {
        for (auto& p : page->filterPills())
            if (p.title == title) return p;
        ADD_FAILURE() << "no pill " << title;
        return {};
    }
};

using ClipboardPageQuery = ClipboardPageFixture;

TEST_F(ClipboardPageQuery, ThreeHundredEntriesListTwoHundredFiftyPinnedFirst) {
    makeState();
    for (int i = 0; i < 300; ++i) {
        static constexpr std::array kinds = {ClipboardItemKind::text, ClipboardItemKind::rtf, ClipboardItemKind::color,
                                             ClipboardItemKind::files};
        add(kinds[i % 4], "entry " + std::to_string(i) + (i == 7 ? " foo bar" : ""), i % 50 == 0);
    }
    open();
    EXPECT_EQ(page->entries().size(), 50u) << "the first page arrives alone";
    loadAll();
    ASSERT_EQ(page->entries().size(), 250u);
    EXPECT_FALSE(page->canFetchMore());
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(page->entries()[i].isPinned) << i;
    EXPECT_FALSE(page->entries()[6].isPinned);

    page->setSearchQuery("foo ba");
    settle();
    ASSERT_EQ(page->entries().size(), 1u);
    EXPECT_EQ(page->entries()[0].textContent, "entry 7 foo bar");
    page->setSearchQuery("   ");
    loadAll();
    EXPECT_EQ(page->entries().size(), 250u);
}

TEST_F(ClipboardPageQuery, PillsCombineKindAndPinned) {
    makeState();
    add(ClipboardItemKind::image, "pinned picture", true);
    add(ClipboardItemKind::image, "loose picture");
    add(ClipboardItemKind::text, "pinned text", true);
    open();
    page->press(pill("Image"));
    page->press(pill("Pinned"));
    settle();
    ASSERT_EQ(page->entries().size(), 1u);
    EXPECT_EQ(page->entries()[0].textContent, "pinned picture");
    EXPECT_FALSE(pill("All").isActive);
    EXPECT_TRUE(pill("Image").isActive);
    page->press(pill("Image"));
    settle();
    EXPECT_FALSE(page->filterKind());
    EXPECT_TRUE(page->pinnedOnly());
    EXPECT_EQ(page->entries().size(), 2u);
    page->press(pill("Image"));
    page->press(pill("All"));
    settle();
    EXPECT_FALSE(page->filterKind());
    EXPECT_FALSE(page->pinnedOnly());
    EXPECT_TRUE(pill("All").isActive);
    EXPECT_EQ(page->entries().size(), 3u);
}

TEST_F(ClipboardPageQuery, KindNamesStayEnglishInTurkish) {
    makeState();
    language.setLanguage(AppLanguage::tr);
    open();
    std::vector<std::string> titles;
    for (auto& p : page->filterPills()) titles.push_back(p.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Tümü", "Sabitlenenler", "Text", "Rich Text", "Image", "Color",
                                                "Files"}));
}

using ClipboardPageSelection = ClipboardPageFixture;

TEST_F(ClipboardPageSelection, TheFirstRowStandsInAndDeletesFollowTheList) {
    makeState();
    auto older = add(ClipboardItemKind::text, "older");
    auto newer = add(ClipboardItemKind::text, "newer");
    open();
    ASSERT_TRUE(page->selectedEntry());
    EXPECT_EQ(page->selectedEntry()->id, newer.id);
    EXPECT_FALSE(page->highlightedRow());
    page->select(older.id);
    EXPECT_EQ(page->highlightedRow(), 1u);
    page->deleteShown();
    settle();
    ASSERT_EQ(page->entries().size(), 1u);
    EXPECT_EQ(page->selectedEntry()->id, newer.id);
    EXPECT_FALSE(page->highlightedRow());
    page->deleteShown();
    settle();
    EXPECT_TRUE(page->entries().empty());
    EXPECT_EQ(page->selectedEntry(), nullptr);
}

TEST_F(ClipboardPageSelection, DeleteAndClearRemoveImageFiles) {
    makeState();
    auto firstFile = state->clipboardDatabase()->writeImage("png-one");
    auto secondFile = state->clipboardDatabase()->writeImage("png-two");
    ASSERT_TRUE(firstFile && secondFile);
    add(ClipboardItemKind::image, "one", false, std::nullopt, firstFile->string());
    add(ClipboardItemKind::text, "kept", true);
    add(ClipboardItemKind::color, "#FF0000", false, "#FF0000");
    add(ClipboardItemKind::image, "two", false, std::nullopt, secondFile->string());
    open();
    page->press(pill("Image"));
    settle();
    page->deleteShown();  // the newest image: "two"
    settle();
    EXPECT_FALSE(std::filesystem::exists(*secondFile));
    EXPECT_TRUE(std::filesystem::exists(*firstFile));
    page->press(pill("Text"));
    page->clearUnpinned();
    settle();
    EXPECT_FALSE(std::filesystem::exists(*firstFile));
    page->press(pill("All"));
    settle();
    ASSERT_EQ(page->entries().size(), 1u);
    EXPECT_EQ(page->entries()[0].textContent, "kept");
}

TEST_F(ClipboardPageSelection, PinMovesTheRowIntoThePinnedGroup) {
    makeState();
    auto older = add(ClipboardItemKind::text, "older");
    add(ClipboardItemKind::text, "newer");
    open();
    page->select(older.id);
    page->togglePin();
    settle();
    EXPECT_EQ(page->entries()[0].id, older.id);
    EXPECT_TRUE(page->entries()[0].isPinned);
    EXPECT_TRUE(page->selectedEntry()->isPinned);
}

TEST_F(ClipboardPageSelection, ANewCaptureShowsAtOnce) {
    makeState();
    open();
    add(ClipboardItemKind::text, "fresh");
    state->reloadClipboardEntries();
    ASSERT_TRUE(executor.runUntil([&] { return page->entries().size() == 1; }, test::kRealTimeout));
}

using ClipboardPageTransform = ClipboardPageFixture;

TEST_F(ClipboardPageTransform, NonJSONIsCopiedUnchangedAndOnlyTextOffersTheMenu) {
    makeState();
    add(ClipboardItemKind::text, "not json {");
    open();
    page->transformAndCopy(TextTransformKind::jsonPrettyPrint);
    EXPECT_EQ(desktop.pasteboard().string(), "not json {");
    ASSERT_FALSE(panels.hud->shows.empty());
    EXPECT_EQ(panels.hud->shows.back(), (test::HUDShow{"JSON Pretty Print", "Copied", "wand.and.stars"}));
    ClipboardEntry entry;
    for (auto kind : {ClipboardItemKind::image, ClipboardItemKind::color, ClipboardItemKind::files}) {
        entry.kind = kind;
        EXPECT_FALSE(ClipboardPageModel::offersTransforms(entry));
    }
    entry.kind = ClipboardItemKind::rtf;
    EXPECT_TRUE(ClipboardPageModel::offersTransforms(entry));
}

TEST_F(ClipboardPageTransform, TheDrawnRowsAndTheMenuFollowTheShownEntry) {
    makeState();
    add(ClipboardItemKind::color, "#FF0000", false, std::string("#FF0000"));
    ClipboardEntry text = add(ClipboardItemKind::text, "hello");
    open();
    ASSERT_EQ(page->entries().size(), 2u);
    auto shown = page->shownRow();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->id, text.id.string());
    EXPECT_EQ(shown->text, "hello");
    EXPECT_TRUE(shown->offersTransforms);
    auto menu = page->transformMenu();
    ASSERT_EQ(menu.size(), 13u);
    EXPECT_EQ(menu[1].title, "JSON Pretty Print");

    auto colour = page->historyRow(1);
    EXPECT_TRUE(colour.isColor);
    EXPECT_EQ(colour.swatchHex, "#FF0000");
    page->select(page->entries()[1].id);
    EXPECT_TRUE(page->transformMenu().empty());
}

TEST_F(ClipboardPageTransform, ColourSwatchesReadOnlyWholeHex) {
    makeState();
    for (const char* bad : {"nonsense", "#12345", "#GG0000", ""}) add(ClipboardItemKind::color, bad, false, std::string(bad));
    add(ClipboardItemKind::color, "#abcdef80", false, std::string("#abcdef80"));
    open();
    ASSERT_EQ(page->entryCount(), 5u);
    EXPECT_EQ(page->historyRow(0).swatchHex, "#ABCDEF");
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(page->historyRow(i).swatchHex, "#6366F1") << i;
}

TEST_F(ClipboardPageTransform, PasteWithNowhereToGoOnlyCopies) {
    makeState();
    add(ClipboardItemKind::text, "hello");
    open();
    page->paste(false);
    executor.runUntilIdle();
    EXPECT_EQ(desktop.pasteboard().string(), "hello");
    ASSERT_FALSE(panels.hud->shows.empty());
    EXPECT_EQ(panels.hud->shows.back().title, "Copied: press Ctrl+V where it goes");
}

TEST_F(ClipboardPageTransform, PasteGivesTheFocusBackToTheOutsideWindowFirst) {
    ProcessId editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
    AccessibilityElement notes = desktop.openWindow(editor, {"Notes", {{100, 100}, {600, 400}}});
    ApplicationIdentity own = desktop.workspace().ownIdentity();
    ProcessId corvane = desktop.launch({own});
    desktop.openWindow(corvane, {"Corvane", {{300, 200}, {800, 600}}});
    makeState();
    state->startServices();
    desktop.bringToFront(editor);
    executor.runUntilIdle();
    desktop.bringToFront(corvane);
    executor.runUntilIdle();
    add(ClipboardItemKind::text, "hello");
    open();
    const std::size_t postedBefore = desktop.input().postedEvents().size();
    page->paste(false);
    executor.runUntilIdle();
    auto front = desktop.workspace().frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processIdentifier, editor);
    EXPECT_EQ(state->externalWindowFocus().remembered(), notes);
    EXPECT_EQ(desktop.pasteboard().string(), "hello");
    EXPECT_GT(desktop.input().postedEvents().size(), postedBefore) << "the paste chord went out";
    for (const auto& show : panels.hud->shows) EXPECT_NE(show.title, "Copied: press Ctrl+V where it goes");
}

using SelectionBarCardPills = ClipboardPageFixture;

TEST_F(SelectionBarCardPills, DefaultsToggleOrderAndLanguage) {
    makeState();
    open();
    std::vector<TextSelectionActionKind> on;
    for (auto& p : page->actionPills())
        if (p.isOn) on.push_back(p.action);
    using K = TextSelectionActionKind;
    EXPECT_EQ(on, (std::vector<K>{K::copy, K::searchWeb, K::translate, K::aiSummarize, K::aiFixGrammar,
                                  K::jsonFormat, K::saveSnippet}));
    page->toggleAction(K::translate);
    page->toggleAction(K::translate);
    EXPECT_EQ(store->configuration().textSelectionBarConfig.enabledActions.back(), K::translate);
    EXPECT_EQ(page->actionPills()[2].action, K::translate);
    page->setBarEnabled(false);
    EXPECT_FALSE(page->barEnabled());
    EXPECT_EQ(store->configuration().textSelectionBarConfig.enabledActions.size(), 7u);
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_EQ(page->actionPills()[0].title, "Kopyala");
}

using SnippetsTabForm = ClipboardPageFixture;

TEST_F(SnippetsTabForm, AddRefusesShortTriggersAndKeepsTheForm) {
    makeState();
    open();
    const std::size_t before = page->snippets().size();
    struct Case {
        std::string trigger, expansion;
    };
    for (const Case& c : {Case{";", "x"}, Case{"  ", "x"}, Case{" ; ", "x"}, Case{"ş", "x"}, Case{";ok", ""}}) {
        page->newSnippetTrigger = c.trigger;
        page->newSnippetTitle = "kept";
        page->newSnippetExpansion = c.expansion;
        EXPECT_FALSE(page->addSnippet()) << c.trigger;
        EXPECT_EQ(page->newSnippetTrigger, c.trigger);
        EXPECT_EQ(page->newSnippetTitle, "kept");
    }
    EXPECT_EQ(page->snippets().size(), before);
    page->newSnippetTrigger = ";x";  // the empty-expansion case kept the reason of the one before
    page->newSnippetTitle.clear();
    page->newSnippetExpansion = "expanded";
    ASSERT_TRUE(page->addSnippet());
    EXPECT_FALSE(page->formReason());
    ASSERT_EQ(page->snippets().size(), before + 1);
    EXPECT_EQ(page->snippets().back().title, ";x");
    EXPECT_TRUE(page->snippets().back().isEnabled);
    EXPECT_EQ(page->newSnippetTrigger, ";");
    page->newSnippetTrigger = ";x";
    page->newSnippetExpansion = "again";
    ASSERT_TRUE(page->addSnippet());
    EXPECT_EQ(page->snippets().size(), before + 2);
}

TEST_F(SnippetsTabForm, TheRefusalSaysWhy) {
    makeState();
    open();
    page->newSnippetTrigger = ";";
    page->newSnippetExpansion = "x";
    EXPECT_FALSE(page->addSnippet());
    EXPECT_EQ(page->formReason(), "A trigger needs at least two characters besides blanks.");
    // It reads in the language shown, also when that changes after the refusal.
    language.setLanguage(AppLanguage::tr);
    EXPECT_EQ(page->formReason(), "Tetikleyici, boşluklar dışında en az iki karakter içermeli.");
    EXPECT_TRUE(ClipboardPageModel::isTooShortTrigger(";"));
    EXPECT_FALSE(ClipboardPageModel::isTooShortTrigger(";d"));
}

TEST_F(SnippetsTabForm, RowEditsActById) {
    makeState();
    SnippetItem a{Uuid::random(), ";a", "a", "A", true};
    SnippetItem b{Uuid::random(), ";b", "b", "B", true};
    edit([&](CVNConfiguration& c) { c.snippets = {a, b}; });
    open();
    // Another part of the program takes the first away; the row of the second still deletes the second.
    edit([&](CVNConfiguration& c) { c.snippets.erase(c.snippets.begin()); });
    EXPECT_FALSE(page->removeSnippet(a.id));
    EXPECT_TRUE(page->setSnippetEnabled(b.id, false));
    EXPECT_FALSE(store->configuration().snippets[0].isEnabled);
    EXPECT_TRUE(page->removeSnippet(b.id));
    EXPECT_TRUE(store->configuration().snippets.empty());
}

}  // namespace
}  // namespace cvn
