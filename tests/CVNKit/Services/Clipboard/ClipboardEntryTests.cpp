#include <gtest/gtest.h>

#include "CVNKit/Foundation/Hashing.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"

namespace cvn {
namespace {

TEST(ClipboardItemKind, RawValuesNamesAndSymbolsInDeclarationOrder) {
    struct Case {
        ClipboardItemKind kind;
        std::string_view raw, name, symbol;
    };
    const Case cases[] = {
        {ClipboardItemKind::text, "text", "Text", "doc.plaintext"},
        {ClipboardItemKind::rtf, "rtf", "Rich Text", "doc.richtext"},
        {ClipboardItemKind::image, "image", "Image", "photo"},
        {ClipboardItemKind::color, "color", "Color", "paintpalette"},
        {ClipboardItemKind::files, "files", "Files", "folder"},
    };
    auto all = allCases<ClipboardItemKind>();
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(all[i], c.kind);
        EXPECT_EQ(rawValue(c.kind), c.raw);
        EXPECT_EQ(displayName(c.kind), c.name);
        EXPECT_EQ(symbolName(c.kind), c.symbol);
        EXPECT_EQ(fromRawValue<ClipboardItemKind>(c.raw), c.kind);
        EXPECT_EQ(*encodeJsonText(c.kind), "\"" + std::string(c.raw) + "\"");
    }
    EXPECT_EQ(fromRawValue<ClipboardItemKind>(std::string_view("Text")), std::nullopt);
    EXPECT_EQ(fromRawValue<ClipboardItemKind>(std::string_view("video")), std::nullopt);
    EXPECT_FALSE(decodeJsonText<ClipboardItemKind>("\"Image\""));
}

TEST(ClipboardEntryHash, KnownDigestsAndTheJoinedString) {
    EXPECT_EQ(ClipboardEntry::computeHash(ClipboardItemKind::text, "abc", std::nullopt, {}),
              "87f00d5e7b0abafc33faeaf973b6cbc37c381500ce69c6e695af0f43c71854a9");
    EXPECT_EQ(ClipboardEntry::computeHash(ClipboardItemKind::text, "abc", std::nullopt, {}), sha256Hex("text|abc||"));
    // The standard SHA-256 test vector, so the helper itself is checked against a published value.
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    struct Case {
        ClipboardItemKind kind;
        std::string text;
        std::optional<std::string> imagePath;
        std::vector<std::string> filePaths;
        std::string joined;
    };
    const Case cases[] = {
        {ClipboardItemKind::text, "", std::nullopt, {}, "text|||"},
        {ClipboardItemKind::files, "a, b", std::nullopt, {"/a", "/b"}, "files|a, b||/a,/b"},
        {ClipboardItemKind::files, "b, a", std::nullopt, {"/b", "/a"}, "files|b, a||/b,/a"},
        {ClipboardItemKind::image, "Image (2×3)", "/i/clip_1.png", {}, "image|Image (2×3)|/i/clip_1.png|"},
        {ClipboardItemKind::rtf, "bold", std::nullopt, {}, "rtf|bold||"},
        // A NUL inside the text takes part like any other byte.
        {ClipboardItemKind::text, std::string("a\0b", 3), std::nullopt, {}, std::string("text|a\0b||", 10)},
    };
    for (const auto& c : cases) {
        auto hash = ClipboardEntry::computeHash(c.kind, c.text, c.imagePath, c.filePaths);
        EXPECT_EQ(hash, sha256Hex(c.joined)) << c.joined;
        EXPECT_EQ(hash.size(), 64u);
        EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_NE(ClipboardEntry::computeHash(ClipboardItemKind::files, "", std::nullopt, {"/a", "/b"}),
              ClipboardEntry::computeHash(ClipboardItemKind::files, "", std::nullopt, {"/b", "/a"}));
    EXPECT_NE(ClipboardEntry::computeHash(ClipboardItemKind::text, "x", std::nullopt, {}),
              ClipboardEntry::computeHash(ClipboardItemKind::rtf, "x", std::nullopt, {}));
}

ClipboardEntry makeEntry(std::optional<std::string> hash = std::nullopt) {
    return ClipboardEntry(Uuid::random(), ClipboardItemKind::rtf, "bold", std::vector<std::uint8_t>{'{', '}'},
                          std::nullopt, std::nullopt, {}, "org.example.writer", "Writer",
                          Date(std::chrono::seconds(1'700'000'000)), true, {"work"}, std::move(hash));
}

TEST(ClipboardEntry, ConstructorHashesTheContentOrKeepsTheHashGiven) {
    auto hashed = makeEntry();
    EXPECT_EQ(hashed.contentHash, ClipboardEntry::computeHash(ClipboardItemKind::rtf, "bold", std::nullopt, {}));
    // Formatting, source, time, pin and tags stay out of the hash.
    auto other = hashed;
    other.rtfData = std::vector<std::uint8_t>{'x'};
    other.sourceAppName.reset();
    EXPECT_EQ(ClipboardEntry::computeHash(other.kind, other.textContent, other.imagePath, other.filePaths),
              hashed.contentHash);
    EXPECT_EQ(makeEntry("given").contentHash, "given");
}

TEST(ClipboardEntry, EqualityComparesEveryField) {
    auto entry = makeEntry();
    auto copy = entry;
    EXPECT_EQ(copy, entry);

    auto otherId = entry;
    otherId.id = Uuid::random();
    EXPECT_NE(otherId, entry);
    auto later = entry;
    later.createdAt += std::chrono::seconds(1);
    EXPECT_NE(later, entry);
    auto noRtf = entry;
    noRtf.rtfData.reset();
    EXPECT_NE(noRtf, entry);
    auto emptyRtf = entry;
    emptyRtf.rtfData = std::vector<std::uint8_t>{};
    EXPECT_NE(emptyRtf, noRtf);
    auto tagged = entry;
    tagged.tags.push_back("more");
    EXPECT_NE(tagged, entry);
}

}  // namespace
}  // namespace cvn
