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

}  // namespace
}  // namespace cvn
