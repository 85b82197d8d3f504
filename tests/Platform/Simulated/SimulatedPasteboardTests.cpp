#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

namespace T = PasteboardTypes;

struct PasteboardStory : ::testing::Test {
    ManualExecutor main;
    sim::SimulatedDesktop desktop{main};
    Pasteboard& pasteboard = desktop.ports().pasteboard;
};

TEST_F(PasteboardStory, WhatIsWrittenInOneChangeIsReadBackTypeByType) {
    struct Case {
        const char* name;
        std::vector<PasteboardItem> items;
        std::vector<std::string> types;
    };
    const std::vector<Case> cases = {
        {"plain and rich text in one item",
         {PasteboardItem{}.add(T::richText, "{\\rtf1 hi}").add(T::plainText, "hi")},
         {std::string(T::richText), std::string(T::plainText)}},
        {"a PNG", {PasteboardItem{}.add(T::png, std::string("\x89PNG\r\n\x1a\n", 8))}, {std::string(T::png)}},
        {"two files, one item each",
         {PasteboardItem{}.add(T::fileURL, "file:///a"), PasteboardItem{}.add(T::fileURL, "file:///b%20c")},
         {std::string(T::fileURL)}},
        {"a colour with its text",
         {PasteboardItem{}.add(T::color, "#FF8800FF").add(T::plainText, "#ff8800")},
         {std::string(T::color), std::string(T::plainText)}},
        {"a secret with its marker",
         {PasteboardItem{}.add(T::plainText, "hunter2").add(T::concealed, "")},
         {std::string(T::plainText), std::string(T::concealed)}},
        {"a type of some other program", {PasteboardItem{}.add("com.example.private", "x")}, {"com.example.private"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t before = pasteboard.changeCount();
        auto written = pasteboard.write(c.items);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, before + 1) << "one write is one change";
        EXPECT_EQ(pasteboard.changeCount(), *written);
        EXPECT_EQ(pasteboard.items(), c.items);
        EXPECT_EQ(pasteboard.types(), c.types);
        for (const auto& item : c.items)
            for (const auto& r : item.representations) EXPECT_TRUE(item.data(r.type).has_value());
        EXPECT_EQ(pasteboard.data(c.types.front()), c.items.front().representations.front().bytes)
            << "data() answers from the first item that has the type";
        auto owner = pasteboard.changeOwner();
        ASSERT_TRUE(owner);
        EXPECT_TRUE(owner->isThisProgram);
        EXPECT_EQ(owner->application, desktop.workspace().ownIdentity());
    }
    EXPECT_EQ(desktop.pasteboard().writes().size(), cases.size());
    EXPECT_EQ(pasteboard.data(T::plainText), std::nullopt) << "each write replaced the whole content";
}

TEST_F(PasteboardStory, AClearIsAChangeAndLeavesNothing) {
    ASSERT_TRUE(pasteboard.writeString("one"));
    std::int64_t count = pasteboard.changeCount();
    auto cleared = pasteboard.clearContents();
    ASSERT_TRUE(cleared);
    EXPECT_EQ(*cleared, count + 1);
    EXPECT_TRUE(pasteboard.items().empty());
    EXPECT_TRUE(pasteboard.types().empty());
    EXPECT_EQ(pasteboard.string(), std::nullopt);
    EXPECT_EQ(pasteboard.changeOwner(), std::nullopt);
}

TEST_F(PasteboardStory, AFailedWriteChangesNothing) {
    ASSERT_TRUE(pasteboard.writeString("kept"));
    std::int64_t count = pasteboard.changeCount();
    struct Case {
        const char* name;
        std::vector<PasteboardItem> items;
        PasteboardErrorCode code;
    };
    const std::vector<Case> cases = {
        {"an item without types", {PasteboardItem{}}, PasteboardErrorCode::invalidItem},
        {"a type twice in one item",
         {PasteboardItem{}.add(T::plainText, "a").add(T::plainText, "b")},
         PasteboardErrorCode::invalidItem},
        {"an empty type name", {PasteboardItem{}.add("", "a")}, PasteboardErrorCode::invalidItem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto written = pasteboard.write(c.items);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().domain, kPasteboardErrorDomain);
        EXPECT_EQ(written.error().code, static_cast<std::int64_t>(c.code));
    }
    desktop.pasteboard().failNextWrite(
        {kPasteboardErrorDomain, static_cast<std::int64_t>(PasteboardErrorCode::writeFailed), "refused"});
    EXPECT_FALSE(pasteboard.writeString("lost"));
    EXPECT_TRUE(pasteboard.writeString("next")) << "only the next write fails";
    EXPECT_EQ(pasteboard.changeCount(), count + 1);

    desktop.pasteboard().setCapabilities({.available = false, .changeOwners = false});
    auto unavailable = pasteboard.writeString("x");
    ASSERT_FALSE(unavailable);
    EXPECT_EQ(unavailable.error().code, static_cast<std::int64_t>(PasteboardErrorCode::unavailable));
    EXPECT_TRUE(pasteboard.items().empty());
}

// The user's copies name the application they came from; the ledger tells them from the program's own writes.
TEST_F(PasteboardStory, TheLedgerTellsTheProgramsWritesFromTheUsersCopies) {
    ProcessId notes = desktop.launch({.identity = {"com.example.notes", "Notes"}});
    auto copied = desktop.copy(notes, {PasteboardItem::text("from notes")});
    ASSERT_TRUE(copied);
    EXPECT_EQ(pasteboard.changeCount(), *copied);
    auto owner = pasteboard.changeOwner();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->processIdentifier, notes);
    EXPECT_EQ(owner->application->bundleIdentifier, "com.example.notes");
    EXPECT_FALSE(owner->isThisProgram);
    EXPECT_FALSE(pasteboard.ledger().contains(*copied));

    auto own = pasteboard.writeString("pasted back", /*own=*/true);
    ASSERT_TRUE(own);
    EXPECT_TRUE(pasteboard.ledger().contains(*own));
    EXPECT_EQ(pasteboard.ledger().latest(), *own);
    auto unreported = pasteboard.writeString("a panel's copy");
    ASSERT_TRUE(unreported);
    EXPECT_FALSE(pasteboard.ledger().contains(*unreported)) << "a write not reported counts as any copy";

    EXPECT_EQ(desktop.copy(9999, {PasteboardItem::text("x")}), std::nullopt) << "no such application";

    desktop.pasteboard().setCapabilities({.available = true, .changeOwners = false});
    EXPECT_EQ(pasteboard.changeOwner(), std::nullopt);
}

TEST(PasteboardLedger, KeepsOnlyTheLatestCounts) {
    PasteboardLedger ledger;
    EXPECT_EQ(ledger.latest(), std::nullopt);
    for (std::int64_t c = 1; c <= static_cast<std::int64_t>(PasteboardLedger::kCapacity) + 1; ++c) ledger.record(c);
    EXPECT_FALSE(ledger.contains(1));
    EXPECT_TRUE(ledger.contains(2));
    EXPECT_EQ(ledger.latest(), static_cast<std::int64_t>(PasteboardLedger::kCapacity) + 1);
}

}  // namespace
}  // namespace cvn
