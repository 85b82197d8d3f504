// The text sink keeps its buffers per thread between writes: what one write leaves must never show in the next,
// and a write begun inside another (a coder that writes a value as JSON text) must not share them.
#include "CVNKit/Foundation/JsonTextSink.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {
namespace {

// Written with its keys out of order, and with a member that is itself JSON text written while the outer write
// is under way.
struct Nested {
    std::map<std::string, std::string> inner;
    std::string note;
};

}  // namespace

template <>
struct JsonCoder<Nested> {
    static void encode(Encoder& e, const Nested& v) {
        auto o = e.object();
        o.field("zulu", v.note);
        o.field("inner", *encodeJsonText(v.inner, JsonTextStyle::pretty));
        o.field("alpha", v.note.size());
    }
};

namespace {

TEST(JsonTextSink, AWriteInsideAnotherAndWritesAfterABigOneEachGetTheirOwnText) {
    const Nested value{{{"b", "2"}, {"a", "1"}}, "outer"};
    const std::string expected =
        R"({"alpha":5,"inner":"{\n  \"a\": \"1\",\n  \"b\": \"2\"\n}","zulu":"outer"})";
    EXPECT_EQ(*encodeJsonText(value), expected);

    // Bigger than the room a thread keeps, then small ones again.
    const std::vector<std::string> big(200'000, std::string(60, 'x'));
    const auto bigText = encodeJsonText(big);
    ASSERT_TRUE(bigText);
    EXPECT_EQ(bigText->size(), 200'000 * 63 + 1);
    EXPECT_EQ(*encodeJsonText(value), expected);
    EXPECT_EQ(*encodeJsonText(std::vector<int>{1, 2}), "[1,2]");
    // A refused write leaves nothing behind for the next.
    EXPECT_FALSE(encodeJsonText(std::string("bad \xff")));
    EXPECT_EQ(*encodeJsonText(std::string("good")), "\"good\"");
}

TEST(JsonTextSink, UuidsAreWrittenAsTheirUpperCaseText) {
    const Uuid id = Uuid::random();
    const auto characters = id.characters();
    EXPECT_EQ(std::string(characters.data(), characters.size()), id.string());
    EXPECT_EQ(*encodeJsonText(id), "\"" + id.string() + "\"");
    EXPECT_EQ(Uuid::parse(id.string()), id);
}

}  // namespace
}  // namespace cvn
