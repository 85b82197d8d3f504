// Row controls act on their element by id at the moment of the click: a list changed between drawing the row and
// the click (an element inserted before it, one removed before it, the element itself removed or moved, the list
// emptied) never makes the control edit, move or delete another element, nor run out of range. The drawn position
// the rows once acted on is checked beside it: in every changed case it names another element or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Pages/ListElementEdits.hpp"

namespace cvn {
namespace {

SnippetItem snippet(const std::string& title) {
    return SnippetItem{Uuid::random(), ";" + title, title, title + " text", true};
}

std::vector<std::string> titles(const std::vector<SnippetItem>& list) {
    std::vector<std::string> out;
    for (const SnippetItem& item : list) out.push_back(item.title);
    return out;
}

struct ListElementEditsTest : test::AppStateTest {
    SnippetItem a = snippet("A"), b = snippet("B"), c = snippet("C");
    int notices = 0;
    ScopedObserver watching;

    void SetUp() override {
        makeStore();
        edit([&](CVNConfiguration& config) { config.snippets = {a, b, c}; });
        watching = store->addScopedObserver([this] { ++notices; });
    }
    const std::vector<SnippetItem>& snippets() const { return store->configuration().snippets; }
};

// What happened to the list between drawing B's row (at position 1) and the click.
struct Change {
    const char* name;
    std::function<void(std::vector<SnippetItem>&, const SnippetItem& x)> apply;
    bool bRemains;
};

const std::vector<Change>& changes() {
    static const std::vector<Change> all = {
        {"nothing", [](auto&, const auto&) {}, true},
        {"X inserted before B", [](auto& l, const auto& x) { l.insert(l.begin() + 1, x); }, true},
        {"A removed", [](auto& l, const auto&) { l.erase(l.begin()); }, true},
        {"B moved to the end", [](auto& l, const auto&) { std::rotate(l.begin() + 1, l.begin() + 2, l.end()); }, true},
        {"B removed", [](auto& l, const auto&) { l.erase(l.begin() + 1); }, false},
        {"B and C removed", [](auto& l, const auto&) { l.resize(1); }, false},
        {"the list emptied", [](auto& l, const auto&) { l.clear(); }, false},
    };
    return all;
}

// The document as it stands at the click: A, B, C changed by `change`.
struct ListElementEditsOnAChangedList : ListElementEditsTest {
    std::vector<SnippetItem> arrange(const Change& change) {
        SnippetItem x = snippet("X");
        edit([&](CVNConfiguration& config) {
            config.snippets = {a, b, c};
            change.apply(config.snippets, x);
        });
        return snippets();
    }
};

TEST_F(ListElementEditsOnAChangedList, ASwitchFlippedAfterTheListChangedFlipsOnlyItsOwnElementOrNothing) {
    const std::size_t drawnAt = 1;  // B's row as drawn
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.name);
        const std::vector<SnippetItem> before = arrange(change);
        // The drawn position holds another element, or none, whenever the list changed.
        const bool positionStillB = drawnAt < before.size() && before[drawnAt].id == b.id;
        EXPECT_EQ(positionStillB, std::string(change.name) == "nothing");

        ListElementEdits<SnippetItem> edits(*store, ConfigurationLists::snippets);
        const int noticesBefore = notices;
        const bool done = edits.edit(b.id, [](SnippetItem& s) { s.isEnabled = !s.isEnabled; });
        EXPECT_EQ(done, change.bRemains);
        for (const SnippetItem& item : snippets()) {
            const auto was = std::find_if(before.begin(), before.end(), [&](auto& s) { return s.id == item.id; });
            ASSERT_NE(was, before.end());
            EXPECT_EQ(item.isEnabled, item.id == b.id ? !was->isEnabled : was->isEnabled) << item.title;
        }
        EXPECT_EQ(titles(snippets()), titles(before));
        // A write with nothing to act on is no write at all.
        EXPECT_EQ(notices - noticesBefore, change.bRemains ? 1 : 0);
    }
}

TEST_F(ListElementEditsOnAChangedList, ADeleteAfterTheListChangedRemovesOnlyItsOwnElementOrNothing) {
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.name);
        std::vector<std::string> expected = titles(arrange(change));
        std::erase(expected, "B");
        ListElementEdits<SnippetItem> edits(*store, ConfigurationLists::snippets);
        EXPECT_EQ(edits.remove(b.id), change.bRemains);
        EXPECT_EQ(titles(snippets()), expected);
        EXPECT_FALSE(edits.position(b.id));
    }
}

TEST_F(ListElementEditsTest, MovesGoByIdAndStopAtEitherEnd) {
    struct Case {
        int offset;
        std::vector<std::string> after;
        bool moved;
    };
    for (Case m : {Case{-1, {"X", "B", "A", "C"}, true}, Case{1, {"X", "A", "C", "B"}, true},
                   Case{-5, {"B", "X", "A", "C"}, true}, Case{2, {"X", "A", "C", "B"}, true}, Case{0, {}, false}}) {
        SCOPED_TRACE(m.offset);
        SnippetItem x = snippet("X");
        // B drawn at 1; X then came in at the start, so B is at 2 when the button acts.
        edit([&](CVNConfiguration& config) { config.snippets = {x, a, b, c}; });
        std::vector<std::string> before = titles(snippets());
        ListElementEdits<SnippetItem> edits(*store, ConfigurationLists::snippets);
        EXPECT_EQ(edits.move(b.id, m.offset), m.moved);
        EXPECT_EQ(titles(snippets()), m.moved ? m.after : before);
    }
    // At the end already, and gone: nothing moves.
    ListElementEdits<SnippetItem> edits(*store, ConfigurationLists::snippets);
    edit([&](CVNConfiguration& config) { config.snippets = {a, c, b}; });
    EXPECT_FALSE(edits.move(b.id, 1));
    EXPECT_FALSE(edits.move(Uuid::random(), -1));
    EXPECT_EQ(titles(snippets()), (std::vector<std::string>{"A", "C", "B"}));
}

TEST_F(ListElementEditsTest, AnEditThatChangesNothingWritesNothing) {
    ListElementEdits<SnippetItem> edits(*store, ConfigurationLists::snippets);
    const int before = notices;
    EXPECT_FALSE(edits.edit(b.id, [](SnippetItem& s) { s.isEnabled = true; }));
    EXPECT_FALSE(edits.edit(b.id, nullptr));
    EXPECT_EQ(notices, before);
    ASSERT_NE(edits.find(b.id), nullptr);
    EXPECT_EQ(edits.find(b.id)->title, "B");
    EXPECT_EQ(edits.position(c.id), 2u);
    EXPECT_EQ(edits.find(Uuid::random()), nullptr);
}

// The nested lists are reached the same way: a sector renamed after another was removed before it.
TEST_F(ListElementEditsTest, ANestedListIsAddressedTheSameWay) {
    const std::vector<RadialSector> sectors = store->configuration().floatingMenuConfig.radialSectors;
    ASSERT_GE(sectors.size(), 3u);
    const Uuid second = sectors[1].id;
    edit([](CVNConfiguration& config) {
        auto& list = config.floatingMenuConfig.radialSectors;
        list.erase(list.begin());
    });
    ListElementEdits<RadialSector> edits(*store, ConfigurationLists::radialSectors);
    EXPECT_TRUE(edits.edit(second, [](RadialSector& s) { s.title = "Renamed"; }));
    const auto& now = store->configuration().floatingMenuConfig.radialSectors;
    EXPECT_EQ(now[0].title, "Renamed");
    for (std::size_t i = 1; i < now.size(); ++i) EXPECT_EQ(now[i], sectors[i + 1]);
}

// The edit is in config.json after the store's quarter second, like any other write.
TEST_F(ListElementEditsTest, TheWriteIsSavedLikeAnyOther) {
    ListElementEdits<SnippetItem> edits(*store, ConfigurationLists::snippets);
    ASSERT_TRUE(edits.remove(a.id));
    executor.advance(PresetStore::kSaveDelay);
    Result<std::string> saved = readFile(store->configFile());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->find(a.id.string()), std::string::npos);
    EXPECT_NE(saved->find(b.id.string()), std::string::npos);
}

}  // namespace
}  // namespace cvn
