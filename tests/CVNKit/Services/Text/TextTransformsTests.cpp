#include "CVNKit/Services/Text/TextTransforms.hpp"

#include <gtest/gtest.h>

namespace cvn {
namespace {

using K = TextTransformKind;

struct Case {
    K kind;
    std::string input;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << TextTransformKinds::rawValue(c.kind) << " of \"" << c.input << "\""; }

class TextTransformTable : public ::testing::TestWithParam<Case> {};

TEST_P(TextTransformTable, GivesTheExpectedText) {
    const Case& c = GetParam();
    EXPECT_EQ(TextTransforms::apply(c.kind, c.input), c.expected)
        << TextTransformKinds::rawValue(c.kind) << " of \"" << c.input << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    EveryTransform, TextTransformTable,
    ::testing::Values(
        Case{K::plainText, "  two words \n", "two words"}, Case{K::plainText, "\t\u00a0x\u2029", "x"},
        Case{K::jsonPrettyPrint, R"({"b":1,"a":[1,2.0,{"z":null}],"c":{}})",
             "{\n  \"a\" : [\n    1,\n    2,\n    {\n      \"z\" : null\n    }\n  ],\n  \"b\" : 1,\n  \"c\" : {}\n}"},
        Case{K::jsonPrettyPrint, "42", "42"}, Case{K::jsonPrettyPrint, "\"text\"", "\"text\""},
        Case{K::jsonPrettyPrint, "{bad", "{bad"},
        Case{K::jsonMinify, R"({"b":1,"a":"/"})", R"({"a":"\/","b":1})"},
        Case{K::jsonMinify, " [ 1.5 , true , \"line\\nbreak\" ] ", R"([1.5,true,"line\nbreak"])"},
        Case{K::jsonMinify, std::string("{}\0x", 4), std::string("{}\0x", 4)},
        Case{K::uppercase, "straße", "STRASSE"}, Case{K::uppercase, "istanbul", "ISTANBUL"},
        Case{K::lowercase, "İSTANBUL ÇAĞ", "i̇stanbul çağ"},
        Case{K::titleCase, "hello wORLD\tfoo\nbAR 123abc", "Hello World\tFoo\nBar 123abc"},
        Case{K::camelCase, "hello world-foo_bar", "helloWorldFooBar"},
        Case{K::camelCase, "parseJSONValue", "parseJsonvalue"}, Case{K::camelCase, "--", "--"},
        Case{K::camelCase, "version2Update", "version2update"}, Case{K::camelCase, "Çok güzel_şey", "çokGüzelŞey"},
        Case{K::snakeCase, "hello world-foo_bar", "hello_world_foo_bar"},
        Case{K::snakeCase, "parseJSONValue", "parse_jsonvalue"}, Case{K::snakeCase, "--", ""},
        Case{K::trimAndDedupeLines, " a \n\nb\na \n", "a\nb"}, Case{K::trimAndDedupeLines, "x\r\ny\r\nx", "x\ny"},
        Case{K::trimAndDedupeLines, "A\na", "A\na"},
        Case{K::urlEncode, "a b&c=d", "a%20b&c=d"}, Case{K::urlEncode, "é/?#", "%C3%A9/?%23"},
        Case{K::urlDecode, "%zz", "%zz"}, Case{K::urlDecode, "100%", "100%"}, Case{K::urlDecode, "a+b", "a+b"},
        Case{K::urlDecode, "a%20b%C3%A9", "a bé"}, Case{K::urlDecode, "%FF", "%FF"}, Case{K::urlDecode, "a%00b", "a%00b"},
        Case{K::base64Encode, "hello", "aGVsbG8="}, Case{K::base64Encode, "hi", "aGk="},
        Case{K::base64Encode, "çay", "w6dheQ=="},
        Case{K::base64Decode, "  aGVsbG8=\n", "hello"}, Case{K::base64Decode, "aGVs\nbG8=", "aGVs\nbG8="},
        Case{K::base64Decode, "aGVsbG8", "aGVsbG8"}, Case{K::base64Decode, "aG=sbG8=", "aG=sbG8="},
        // Decodes to the byte 0xFF, which is not UTF-8.
        Case{K::base64Decode, "/w==", "/w=="}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(TextTransformKinds::rawValue(info.param.kind)) + std::to_string(info.index);
    });

TEST(TextTransforms, EveryTransformOfEmptyTextIsEmpty) {
    for (K kind : TextTransformKinds::allCases) EXPECT_EQ(TextTransforms::apply(kind, ""), "") << TextTransformKinds::rawValue(kind);
}

TEST(TextTransforms, KindsInMenuOrderWithNamesAndRawValues) {
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"plainText", "Plain Text (Strip Spaces)"},
        {"jsonPrettyPrint", "JSON Pretty Print"},
        {"jsonMinify", "JSON Minify"},
        {"uppercase", "UPPERCASE"},
        {"lowercase", "lowercase"},
        {"titleCase", "Title Case"},
        {"camelCase", "camelCase"},
        {"snakeCase", "snake_case"},
        {"trimAndDedupeLines", "Trim & Deduplicate Lines"},
        {"urlEncode", "URL Encode"},
        {"urlDecode", "URL Decode"},
        {"base64Encode", "Base64 Encode"},
        {"base64Decode", "Base64 Decode"},
    };
    ASSERT_EQ(TextTransformKinds::allCases.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const K kind = TextTransformKinds::allCases[i];
        EXPECT_EQ(TextTransformKinds::rawValue(kind), expected[i].first);
        EXPECT_EQ(TextTransformKinds::displayName(kind), expected[i].second);
        EXPECT_EQ(TextTransformKinds::fromRawValue(expected[i].first), kind);
    }
    EXPECT_EQ(TextTransformKinds::fromRawValue("PlainText"), std::nullopt);
    EXPECT_EQ(TextTransformKinds::fromRawValue(""), std::nullopt);
}

TEST(TextTransforms, IdentifierWords) {
    using V = std::vector<std::string>;
    EXPECT_EQ(TextTransforms::splitIdentifierWords("parseJSONValue"), (V{"parse", "JSONValue"}));
    EXPECT_EQ(TextTransforms::splitIdentifierWords("  a-b__c "), (V{"a", "b", "c"}));
    EXPECT_EQ(TextTransforms::splitIdentifierWords("日本語テキスト"), (V{"日本語テキスト"}));
    EXPECT_EQ(TextTransforms::splitIdentifierWords("--"), V{});
}

}  // namespace
}  // namespace cvn
