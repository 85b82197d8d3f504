#include "CVNKit/Foundation/Unicode.hpp"

#include <gtest/gtest.h>

namespace cvn {
namespace {

TEST(Unicode, GraphemeCountAndPrefixKeepClustersWhole) {
    struct Case {
        std::string text;
        std::size_t count;
        std::size_t cut;
        std::string prefix;
    };
    std::vector<Case> cases = {
        {"", 0, 3, ""},
        {"hello", 5, 3, "hel"},
        {"a👍🏽b", 3, 2, "a👍🏽"},
        {"e\u0301x", 2, 1, "e\u0301"},
        {"🇹🇷🇬🇧", 2, 1, "🇹🇷"},
        {"çğış", 4, 10, "çğış"},
        {"abc", 3, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode::graphemeCount(c.text), c.count) << c.text;
        EXPECT_EQ(unicode::graphemePrefix(c.text, c.cut), c.prefix) << c.text;
    }
}

TEST(Unicode, GraphemeStartsAreByteOffsetsOfWholeClusters) {
    struct Case {
        std::string text;
        std::vector<std::size_t> starts;
    };
    std::vector<Case> cases = {
        {"", {}},
        {"abc", {0, 1, 2}},
        {"a\U0001F44D\U0001F3FDb", {0, 1, 9}},  // the thumb with its skin tone is one cluster of 8 bytes
        {"e\u0301x", {0, 3}},
        {"\u00e7a", {0, 2}},
        {"\U0001F1F9\U0001F1F7\U0001F1EC\U0001F1E7", {0, 8}},
    };
    for (const auto& c : cases) EXPECT_EQ(unicode::graphemeStarts(c.text), c.starts) << c.text;
}

TEST(Unicode, Utf16UnitsSplitCharactersBeyondTheBasicPlaneAndReplaceBadBytes) {
    struct Case {
        std::string text;
        std::u16string units;
    };
    for (const auto& c : {Case{"", u""}, Case{"é€", u"\u00E9\u20AC"}, Case{"😀a", {0xD83D, 0xDE00, u'a'}},
                          Case{"a\xFF", u"a\uFFFD"}})
        EXPECT_EQ(unicode::utf16Units(c.text), c.units) << c.text;
}

TEST(Unicode, LoneSurrogatesAreReadAndJoinedIntoTheirCharacter) {
    EXPECT_EQ(unicode::loneSurrogate("\xED\xA0\xBD"), char16_t{0xD83D});
    EXPECT_EQ(unicode::loneSurrogate("\xED\xB8\x80"), char16_t{0xDE00});
    for (std::string other : {"", "a", "€", "\xED\x9F\xBF" /* U+D7FF */, "\xED\xA0\xBDx", "😀"})
        EXPECT_EQ(unicode::loneSurrogate(other), std::nullopt) << other;

    EXPECT_EQ(unicode::joinedSurrogates(0xD83D, 0xDE00), "😀");
    EXPECT_EQ(unicode::joinedSurrogates(0xDE00, 0xD83D), std::nullopt);
    EXPECT_EQ(unicode::joinedSurrogates(0xD83D, u'a'), std::nullopt);
}

TEST(Unicode, CanonicallyComposedGivesEquivalentTextsTheSameBytes) {
    EXPECT_EQ(unicode::canonicallyComposed("cafe\u0301"), "caf\u00e9");
    EXPECT_EQ(unicode::canonicallyComposed("caf\u00e9"), "caf\u00e9");
    EXPECT_EQ(unicode::canonicallyComposed("\u1100\u1161"), "\uac00");  // conjoining jamo compose to a syllable
    EXPECT_EQ(unicode::canonicallyComposed("plain"), "plain");
    EXPECT_EQ(unicode::canonicallyComposed(""), "");
}

TEST(Unicode, CanonicalAndCaseInsensitiveComparison) {
    EXPECT_TRUE(unicode::canonicallyEqual("\u00e9", "e\u0301"));
    EXPECT_FALSE(unicode::canonicallyEqual("\u00e9", "E\u0301"));
    EXPECT_TRUE(unicode::caseInsensitiveEqual("Safari", "sAFARI"));
    EXPECT_TRUE(unicode::caseInsensitiveEqual("\u00c9cole", "e\u0301cole"));
    EXPECT_FALSE(unicode::caseInsensitiveEqual("abc", "abd"));
    EXPECT_TRUE(unicode::caseInsensitiveContains("org.Mozilla.Firefox", "FIREFOX"));
    EXPECT_TRUE(unicode::caseInsensitiveContains("anything", ""));
    EXPECT_FALSE(unicode::caseInsensitiveContains("fire", "firefox"));
}

TEST(Unicode, CaseMappingAndInvalidInput) {
    EXPECT_EQ(unicode::lowercased("TR-tr"), "tr-tr");
    EXPECT_EQ(unicode::uppercased("straße"), "STRASSE");
    // Invalid UTF-8 becomes U+FFFD instead of failing.
    EXPECT_EQ(unicode::graphemeCount(std::string("a\xff", 2)), 2u);
}

TEST(Unicode, WhiteSpaceTrimAndWordsUseUnicodeWhiteSpace) {
    struct Case {
        std::string text;
        std::string trimmed;
        std::vector<std::string> words;
    };
    std::vector<Case> cases = {
        {"", "", {}},
        {" \t\n ", "", {}},
        {"  ab c\"\n", "ab c\"", {"ab", "c\""}},
        // No-break space, line separator and ideographic space count as white space.
        {"\u00a0x\u2028y\u3000", "x\u2028y", {"x", "y"}},
        {"a\t\tb", "a\t\tb", {"a", "b"}},
        // Invalid bytes are text, not separators.
        {"\xff \xfe", "\xff \xfe", {"\xff", "\xfe"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode::trimmedWhiteSpace(c.text), c.trimmed) << c.text;
        EXPECT_EQ(unicode::whiteSpaceSeparatedWords(c.text), c.words) << c.text;
    }
}

TEST(Unicode, Utf8ValidityWithAndWithoutControls) {
    struct Case {
        std::string text;
        bool valid;
        bool withoutControls;
    };
    std::vector<Case> cases = {
        {"", true, true},
        {"Morning \u00e7 \U0001F44D \u200B", true, true},
        {"a\nb", true, false},
        {std::string("a\0b", 3), true, false},
        {"a\x7F", true, false},
        {"a\u0085", true, false},
        {"a\u2028", true, false},
        {"a\u2029", true, false},
        {"a\xFF", false, false},
        {"\xC3", false, false},
        {"\xED\xA0\x80", false, false},  // a surrogate
        {"\xC0\xAF", false, false},      // an overlong "/"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode::isValidUtf8(c.text), c.valid) << c.text;
        EXPECT_EQ(unicode::isValidUtf8WithoutControls(c.text), c.withoutControls) << c.text;
    }
}

TEST(Unicode, TrimmedWhiteSpaceTakesLineBreaksAndUnicodeSpacesFromBothEnds) {
    EXPECT_EQ(unicode::trimmedWhiteSpace(" \t\r\n Morning Setup \u00a0\u2028\u3000"), "Morning Setup");
    EXPECT_EQ(unicode::trimmedWhiteSpace("a \n b"), "a \n b");
    EXPECT_EQ(unicode::trimmedWhiteSpace(" \u0085 "), "");
    EXPECT_EQ(unicode::trimmedWhiteSpace(""), "");
    // Invalid bytes are text, not space.
    EXPECT_EQ(unicode::trimmedWhiteSpace(" \xff "), "\xff");
}

}  // namespace
}  // namespace cvn
