// The drawer's shelf: file URLs parked once each in their order, removed by equality, every change told once, the
// chips' names, and the header's figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane/App/Panels/ShelfStore.hpp"

namespace cvn {
namespace {

const std::string a = "file:///home/ada/a.txt";
const std::string b = "file:///home/ada/b.png";
const std::string c = "file:///home/ada/Reports";

struct Recorded {
    explicit Recorded(ShelfStore& store)
        : observer(store.observe([this](ShelfChange change) { changes.push_back(change); })),
          rows(store.files().observeChanges([this](ListChanges::Phase phase, const ListChange& change) {
              if (phase == ListChanges::Phase::after) listChanges.push_back(change);
          })) {}
    std::vector<ShelfChange> changes;
    std::vector<ListChange> listChanges;
    ScopedObserver observer;
    ScopedObserver rows;
};

TEST(ShelfStore, ADropParksEachFileOnceInItsOrderAsOneChange) {
    ShelfStore store;
    Recorded recorded(store);
    EXPECT_TRUE(store.drop({a, a, b}));
    EXPECT_EQ(store.files().rows(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(recorded.changes, std::vector<ShelfChange>{ShelfChange::files});
    EXPECT_EQ(recorded.listChanges, (std::vector<ListChange>{{ListChange::Kind::inserted, 0, 2}}));

    // Already parked: nothing changes and nothing is told.
    EXPECT_FALSE(store.drop({b, a}));
    EXPECT_EQ(recorded.changes.size(), 1u);
    // A new file after parked ones goes to the end.
    EXPECT_TRUE(store.drop({a, c}));
    EXPECT_EQ(store.files().rows(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(recorded.listChanges.back(), (ListChange{ListChange::Kind::inserted, 2, 1}));
    EXPECT_EQ(recorded.changes.size(), 2u);
}

TEST(ShelfStore, RemovingTakesTheEqualEntryAndKeepsTheOrderOfTheRest) {
    ShelfStore store;
    store.drop({a, b, c});
    Recorded recorded(store);
    EXPECT_TRUE(store.remove(b));
    EXPECT_EQ(store.files().rows(), (std::vector<std::string>{a, c}));
    EXPECT_EQ(recorded.changes, std::vector<ShelfChange>{ShelfChange::files});
    EXPECT_EQ(recorded.listChanges, (std::vector<ListChange>{{ListChange::Kind::removed, 1, 1}}));
    EXPECT_FALSE(store.remove(b));
    EXPECT_FALSE(store.remove("file:///home/ada/A.TXT")) << "by equality, not ignoring case";
    EXPECT_EQ(recorded.changes.size(), 1u);
    EXPECT_TRUE(store.remove(a));
    EXPECT_TRUE(store.remove(c));
    EXPECT_EQ(store.files().size(), 0u);
}

TEST(ShelfStore, OnlyFileUrlsAreParked) {
    struct Case {
        std::string url;
        bool parked;
    };
    const Case cases[] = {
        {a, true},
        {"FILE:///tmp/upper.txt", true},
        {"file://laptop/srv/share/notes.md", true},
        {"https://example.org/a.txt", false},
        {"plain text", false},
        {"/tmp/a path without a scheme", false},
        {"file:", false},
        {"", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.url);
        ShelfStore store;
        EXPECT_EQ(store.drop({k.url}), k.parked);
        EXPECT_EQ(ShelfStore::isFileUrl(k.url), k.parked);
    }
}

TEST(ShelfStore, AChipShowsTheDecodedLastPartOfItsPath) {
    struct Case {
        std::string url;
        std::string name;
    };
    const Case cases[] = {
        {a, "a.txt"},
        {"file:///home/ada/My%20Notes.md", "My Notes.md"},
        {"file:///home/ada/Reports/", "Reports"},
        {"file:///home/ada/%C5%9Eubat.pdf", "\xC5\x9E" "ubat.pdf"},
        {"file:///", "/"},
    };
    for (const Case& k : cases) EXPECT_EQ(ShelfStore::displayName(k.url), k.name) << k.url;
}

TEST(ShelfStore, TheFiguresStartAtNothingOfSixteenAndTellOnlyChanges) {
    ShelfStore store;
    EXPECT_EQ(ShelfStore::cpuText(store.stats()), "CPU 0%");
    EXPECT_EQ(ShelfStore::memoryText(store.stats()), "0.0/16 GB");
    Recorded recorded(store);
    store.setStats({0, 0, 16});
    EXPECT_TRUE(recorded.changes.empty());
    store.setStats({12.6, 5.25, 15.6});
    EXPECT_EQ(recorded.changes, std::vector<ShelfChange>{ShelfChange::stats});
    EXPECT_EQ(ShelfStore::cpuText(store.stats()), "CPU 13%");
    EXPECT_EQ(ShelfStore::memoryText(store.stats()), "5.2/16 GB");
    EXPECT_EQ(ShelfStore::memoryText({0, 11.96, 64}), "12.0/64 GB");
}

}  // namespace
}  // namespace cvn
