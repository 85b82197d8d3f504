#include "CVNKit/Foundation/JsonCoding.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <map>

#include <cmath>
#include <limits>

namespace cvn {
namespace {

// A small model of every coding shape: a strict record, a tolerant record, a plain and an
// integer enumeration, and a tagged union with labelled and unlabelled payloads.
enum class Fruit { apple, pear };
enum class Slot { two = 2, hundred = 100 };

}  // namespace

template <>
struct RawValues<Fruit> {
    static constexpr std::string_view typeName = "Fruit";
    static constexpr std::array table = {std::pair{Fruit::apple, std::string_view("apple")},
                                         std::pair{Fruit::pear, std::string_view("pear")}};
};
template <>
struct RawValues<Slot> {
    static constexpr std::string_view typeName = "Slot";
    static constexpr std::array table = {std::pair{Slot::two, std::int64_t{2}},
                                         std::pair{Slot::hundred, std::int64_t{100}}};
};

namespace {

struct Strict {
    std::int64_t count = 0;
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
    double ratio = 0;
    std::string name;
    Fruit fruit = Fruit::apple;
    Slot slot = Slot::two;
    Uuid id;
    std::optional<std::string> note;
    std::vector<Point> points;
    bool operator==(const Strict&) const = default;
};

struct Lenient {
    bool on = true;
    std::int64_t level = 7;
    bool operator==(const Lenient&) const = default;
};

// union Shape { circle(_0: Double), box(width:, height: optional) }
struct Circle {
    double radius = 0;
    bool operator==(const Circle&) const = default;
};
struct Box {
    double width = 0;
    std::optional<double> height;
    bool operator==(const Box&) const = default;
};
struct Shape {
    using Circle = cvn::Circle;
    using Box = cvn::Box;
    std::variant<Circle, Box> value;
    bool operator==(const Shape&) const = default;
};

}  // namespace

template <>
struct JsonCoder<Strict> {
    static void encode(Encoder& e, const Strict& v) {
        auto o = e.object();
        o.field("count", v.count);
        o.field("keyCode", v.keyCode);
        o.field("flags", v.flags);
        o.field("ratio", v.ratio);
        o.field("name", v.name);
        o.field("fruit", v.fruit);
        o.field("slot", v.slot);
        o.field("id", v.id);
        o.optionalField("note", v.note);
        o.field("points", v.points);
    }
    static Strict decode(Decoder& d) {
        auto o = d.object();
        Strict v;
        o.required("count", v.count);
        o.required("keyCode", v.keyCode);
        o.required("flags", v.flags);
        o.required("ratio", v.ratio);
        o.required("name", v.name);
        o.required("fruit", v.fruit);
        o.required("slot", v.slot);
        o.required("id", v.id);
        o.optional("note", v.note);
        o.required("points", v.points);
        return v;
    }
};

template <>
struct JsonCoder<Lenient> {
    static void encode(Encoder& e, const Lenient& v) {
        auto o = e.object();
        o.field("on", v.on);
        o.field("level", v.level);
    }
    static Lenient decode(Decoder& d) {
        auto o = d.object();
        Lenient v;
        o.tolerant("on", v.on);
        o.tolerant("level", v.level);
        return v;
    }
};

template <>
struct JsonCoder<Shape> {
    static constexpr std::array<std::string_view, 2> cases = {"circle", "box"};
    static void encode(Encoder& e, const Shape& v) {
        if (const auto* c = std::get_if<Shape::Circle>(&v.value)) {
            e.unionCase("circle").field("_0", c->radius);
        } else {
            const auto& b = std::get<Shape::Box>(v.value);
            auto p = e.unionCase("box");
            p.field("width", b.width);
            p.optionalField("height", b.height);
        }
    }
    static Shape decode(Decoder& d) {
        auto found = d.unionCase(cases, "Shape");
        if (!found) return {};
        auto& [index, payload] = *found;
        if (index == 0) return Shape{Shape::Circle{payload.required<double>("_0")}};
        Shape::Box box;
        payload.required("width", box.width);
        payload.optional("height", box.height);
        return Shape{box};
    }
};

namespace {
// Keys written out of order, at several depths, one of them twice (the last one counts).
struct Unordered {
    std::map<std::string, std::int64_t> counts;
    std::vector<Shape> shapes;
    std::string text;
};
}  // namespace

template <>
struct JsonCoder<Unordered> {
    static void encode(Encoder& e, const Unordered& v) {
        auto o = e.object();
        o.field("zeta", v.text);
        o.field("shapes", v.shapes);
        o.field("alpha", v.counts);
        o.field("mid", std::vector<Lenient>{Lenient{}, Lenient{false, -3}});
        o.field("empty", std::vector<std::int64_t>{});
        o.field("zeta", std::string("last"));
        o.field("nothing", std::map<std::string, bool>{});
    }
};

namespace {

const char* kStrictJson = R"({"count": 3, "keyCode": 15, "flags": 10, "ratio": 0.5, "name": "n", "fruit": "pear",
  "slot": 100, "id": "6ba7b810-9dad-11d1-80b4-00c04fd430c8", "points": [[1, 2], [3.5, -4]]})";

Json strictJson() { return Json::parse(kStrictJson); }

template <class T>
DecodingError decodeError(const Json& json) {
    auto result = decodeJson<T>(json);
    EXPECT_FALSE(result.ok()) << json.dump();
    return result.ok() ? DecodingError{} : result.error();
}

TEST(JsonCoding, StrictRecordReadsEveryKindAndRoundTrips) {
    auto value = decodeJson<Strict>(strictJson());
    ASSERT_TRUE(value.ok()) << value.error().message();
    EXPECT_EQ(value->fruit, Fruit::pear);
    EXPECT_EQ(value->slot, Slot::hundred);
    EXPECT_EQ(value->id.string(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(value->points, (std::vector<Point>{{1, 2}, {3.5, -4}}));
    EXPECT_FALSE(value->note);

    auto text = encodeJsonText(*value);
    ASSERT_TRUE(text.ok());
    // Keys sorted, UUID upper case, an empty optional absent rather than null.
    EXPECT_EQ(*text,
              R"({"count":3,"flags":10,"fruit":"pear","id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","keyCode":15,"name":"n","points":[[1.0,2.0],[3.5,-4.0]],"ratio":0.5,"slot":100})");
    auto back = decodeJsonText<Strict>(*text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, *value);

    value->note = "kept";
    auto withNote = decodeJsonText<Strict>(*encodeJsonText(*value));
    ASSERT_TRUE(withNote.ok());
    EXPECT_EQ(withNote->note, "kept");
}

struct FieldCase {
    const char* name;
    const char* key;
    Json value;  // null Json with `remove` drops the key
    bool remove;
    bool ok;
    DecodingErrorKind kind;
};

class StrictFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(StrictFieldTest, ReadsOrFailsWithKindAndPath) {
    const auto& c = GetParam();
    Json json = strictJson();
    if (c.remove)
        json.erase(c.key);
    else
        json[c.key] = c.value;
    auto result = decodeJson<Strict>(json);
    EXPECT_EQ(result.ok(), c.ok) << json.dump();
    if (!c.ok && !result.ok()) {
        EXPECT_EQ(result.error().kind, c.kind) << result.error().message();
        ASSERT_FALSE(result.error().path.empty());
        EXPECT_EQ(result.error().path.front(), CodingPathElement(std::string(c.key)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictFieldTest,
    ::testing::Values(
        FieldCase{"missingRequired", "count", {}, true, false, DecodingErrorKind::missingKey},
        FieldCase{"nullRequired", "count", nullptr, false, false, DecodingErrorKind::valueMissing},
        FieldCase{"missingOptional", "note", {}, true, true, {}},
        FieldCase{"nullOptional", "note", nullptr, false, true, {}},
        FieldCase{"integralFloatIsInt", "count", 2.0, false, true, {}},
        FieldCase{"fractionalInt", "count", 2.5, false, false, DecodingErrorKind::invalidNumber},
        FieldCase{"stringInt", "count", "2", false, false, DecodingErrorKind::wrongKind},
        FieldCase{"int64Overflow", "count", 9223372036854775808ull, false, false, DecodingErrorKind::invalidNumber},
        FieldCase{"keyCodeMax", "keyCode", 65535, false, true, {}},
        FieldCase{"keyCodeTooLarge", "keyCode", 70000, false, false, DecodingErrorKind::invalidNumber},
        FieldCase{"keyCodeNegative", "keyCode", -1, false, false, DecodingErrorKind::invalidNumber},
        FieldCase{"flagsUnnamedBits", "flags", 32, false, true, {}},
        FieldCase{"flagsNegative", "flags", -1, false, false, DecodingErrorKind::invalidNumber},
        FieldCase{"flagsFractional", "flags", 1.5, false, false, DecodingErrorKind::invalidNumber},
        FieldCase{"doubleFromInt", "ratio", 3, false, true, {}},
        FieldCase{"doubleFromBool", "ratio", true, false, false, DecodingErrorKind::wrongKind},
        FieldCase{"rawValueCaseSensitive", "fruit", "Pear", false, false, DecodingErrorKind::unknownRawValue},
        FieldCase{"integerRawValueUnknown", "slot", 7, false, false, DecodingErrorKind::unknownRawValue},
        FieldCase{"uuidLowerCase", "id", "6ba7b810-9dad-11d1-80b4-00c04fd430c8", false, true, {}},
        FieldCase{"uuidMalformed", "id", "6ba7b810-9dad-11d1-80b4-00c04fd430c", false, false, DecodingErrorKind::invalidUuid},
        FieldCase{"pointOneNumber", "points", Json::parse("[[1]]"), false, false, DecodingErrorKind::wrongKind},
        FieldCase{"arrayWhereObject", "points", Json::object(), false, false, DecodingErrorKind::wrongKind}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonCoding, ErrorPathReachesIntoArrays) {
    Json json = strictJson();
    json["points"][1][0] = "x";
    auto error = decodeError<Strict>(json);
    EXPECT_EQ(error.kind, DecodingErrorKind::wrongKind);
    EXPECT_EQ(renderCodingPath(error.path), "points[1][0]");
}

TEST(JsonCoding, UnknownKeysAreSkippedAndNotKept) {
    Json json = strictJson();
    json["extra"] = {{"deep", 1}};
    auto value = decodeJson<Strict>(json);
    ASSERT_TRUE(value.ok());
    Json written;
    ASSERT_TRUE(encodeJson(*value, written).ok());
    EXPECT_FALSE(written.contains("extra"));
}

TEST(JsonCoding, TolerantRecordTakesDefaultsButStillFailsOnWrongKind) {
    EXPECT_EQ(*decodeJsonText<Lenient>("{}"), Lenient{});
    EXPECT_EQ(*decodeJsonText<Lenient>(R"({"on": null, "level": 2})"), (Lenient{true, 2}));
    EXPECT_EQ(decodeJsonText<Lenient>(R"({"on": "yes"})").error().kind, DecodingErrorKind::wrongKind);
    EXPECT_EQ(decodeJsonText<Lenient>("[]").error().kind, DecodingErrorKind::wrongKind);
}

TEST(JsonCoding, UnionWritesOneCaseKeyWithPayload) {
    EXPECT_EQ(*encodeJsonText(Shape{Shape::Circle{2}}), R"({"circle":{"_0":2.0}})");
    EXPECT_EQ(*encodeJsonText(Shape{Shape::Box{1, std::nullopt}}), R"({"box":{"width":1.0}})");
    EXPECT_EQ(*encodeJsonText(Shape{Shape::Box{1, 3}}), R"({"box":{"height":3.0,"width":1.0}})");
}

struct UnionCase {
    const char* name;
    const char* json;
    bool ok;
    DecodingErrorKind kind;
};

class UnionReadTest : public ::testing::TestWithParam<UnionCase> {};

TEST_P(UnionReadTest, Reads) {
    const auto& c = GetParam();
    auto result = decodeJsonText<Shape>(c.json);
    ASSERT_EQ(result.ok(), c.ok) << c.json;
    if (!c.ok) {
        EXPECT_EQ(result.error().kind, c.kind);
        if (c.kind == DecodingErrorKind::typeMismatch) {
            EXPECT_EQ(result.error().description, kUnionKeyCountDescription);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnionReadTest,
    ::testing::Values(UnionCase{"plain", R"({"circle":{"_0":1}})", true, {}},
                      UnionCase{"extraKeyIgnored", R"({"circle":{"_0":1},"triangle":{}})", true, {}},
                      UnionCase{"extraPayloadKeyIgnored", R"({"box":{"width":1,"depth":2}})", true, {}},
                      UnionCase{"nullOptionalPayload", R"({"box":{"width":1,"height":null}})", true, {}},
                      UnionCase{"empty", R"({})", false, DecodingErrorKind::typeMismatch},
                      UnionCase{"onlyUnknown", R"({"triangle":{}})", false, DecodingErrorKind::typeMismatch},
                      UnionCase{"twoCases", R"({"circle":{"_0":1},"box":{"width":1}})", false,
                                DecodingErrorKind::typeMismatch},
                      UnionCase{"payloadNotObject", R"({"circle":1})", false, DecodingErrorKind::wrongKind},
                      UnionCase{"missingPayloadKey", R"({"circle":{}})", false, DecodingErrorKind::missingKey},
                      UnionCase{"notObject", R"(["circle"])", false, DecodingErrorKind::wrongKind}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonCoding, UnionErrorSitsAtTheUnionAndFailsTheHolder) {
    auto result = decodeJsonText<std::vector<Shape>>(R"([{"circle":{"_0":1}}, {}])");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, DecodingErrorKind::typeMismatch);
    EXPECT_EQ(result.error().path, (CodingPath{std::size_t{1}}));
}

TEST(JsonCoding, UnionReadBackAfterWriteIsEqual) {
    for (const Shape& shape : {Shape{Shape::Circle{0.25}}, Shape{Shape::Box{4, 5}}, Shape{Shape::Box{4, std::nullopt}}}) {
        auto back = decodeJsonText<Shape>(*encodeJsonText(shape));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, shape);
    }
}

TEST(JsonCoding, NonFiniteDoubleFailsTheWholeWrite) {
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        Strict value = *decodeJson<Strict>(strictJson());
        value.points[1].y = bad;
        auto text = encodeJsonText(value);
        ASSERT_FALSE(text.ok());
        EXPECT_EQ(renderCodingPath(text.error().path), "points[1][1]");
        Json out = Json::object({{"untouched", true}});
        EXPECT_FALSE(encodeJson(value, out).ok());
        EXPECT_EQ(out, Json::object({{"untouched", true}}));
    }
}

TEST(JsonCoding, TextThatIsNotJsonIsADecodingError) {
    for (const char* text : {"", "{", "nul", "{\"count\": 1,}"}) {
        auto result = decodeJsonText<Lenient>(text);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_EQ(result.error().kind, DecodingErrorKind::invalidJson);
    }
}

TEST(JsonCoding, InvalidUtf8StringFailsTheWriteInsteadOfThrowing) {
    Strict value = *decodeJson<Strict>(strictJson());
    value.name = std::string("\xff\xfe", 2);
    EXPECT_FALSE(encodeJsonText(value).ok());
}

TEST(JsonCoding, PrettyTextIsIndentedAndSorted) {
    auto text = encodeJsonText(Lenient{}, JsonTextStyle::pretty);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, "{\n  \"level\": 7,\n  \"on\": true\n}");
}

TEST(JsonCoding, DateReadsInternetFormAndWritesUtcWholeSeconds) {
    auto date = decodeJsonText<Date>(R"("2026-03-01T08:15:00Z")");
    ASSERT_TRUE(date.ok());
    EXPECT_EQ(*encodeJsonText(*date), R"("2026-03-01T08:15:00Z")");
    EXPECT_EQ(decodeJsonText<Date>(R"("2026-03-01 08:15")").error().kind, DecodingErrorKind::invalidDate);
}

}  // namespace
}  // namespace cvn

namespace cvn {
namespace {

TEST(JsonCoding, TextIsTheSameATreeOfSortedKeysWouldDump) {
    Unordered value;
    value.counts = {{"b", 2}, {"a", std::numeric_limits<std::int64_t>::min()}, {"\u00e7", 1}};
    value.shapes = {Shape{Box{1.5, std::nullopt}}, Shape{Box{0.1, 1e21}}, Shape{Circle{-0.0}}, Shape{Circle{5e-324}}};
    value.text = "quote \" backslash \\ tab \t newline \n bell \x07 delete \x7f t\u00fcrk\u00e7e \U0001F600";
    for (auto style : {JsonTextStyle::compact, JsonTextStyle::pretty}) {
        auto text = encodeJsonText(value, style);
        ASSERT_TRUE(text.ok()) << text.error().message();
        auto tree = Json::parse(*text);
        EXPECT_EQ(*text, tree.dump(style == JsonTextStyle::pretty ? 2 : -1));
        EXPECT_EQ(tree["zeta"], "last") << "the later of two equal keys wins";
    }
    EXPECT_EQ(*encodeJsonText(Shape{Box{2, std::nullopt}}), R"({"box":{"width":2.0}})");
    EXPECT_EQ(*encodeJsonText(std::string("a\x01\"")), R"("a\u0001\"")");
    EXPECT_EQ(*encodeJsonText(std::vector<std::uint64_t>{std::numeric_limits<std::uint64_t>::max()}),
              "[18446744073709551615]");
    EXPECT_EQ(*encodeJsonText(std::vector<Lenient>{}, JsonTextStyle::pretty), "[]");

    Strict strict = *decodeJson<Strict>(strictJson());
    Json tree;
    ASSERT_TRUE(encodeJson(strict, tree).ok());
    EXPECT_EQ(tree.dump(), *encodeJsonText(strict)) << "the tree holds what the text says";
}

TEST(JsonCoding, StringsThatAreNotUtf8FailTheWriteAtTheirPath) {
    for (std::string bad : {std::string("\xff"), std::string("\xc0\xaf"), std::string("\xed\xa0\x80"),
                            std::string("\xf4\x90\x80\x80"), std::string("ok\xe2\x82")}) {
        Strict value = *decodeJson<Strict>(strictJson());
        value.name = bad;
        auto text = encodeJsonText(value);
        ASSERT_FALSE(text.ok());
        EXPECT_EQ(renderCodingPath(text.error().path), "name");
    }
}

TEST(JsonCoding, ANulByteAnywhereMakesTheTextInvalid) {
    using namespace std::string_literals;
    for (const std::string& text : {"123\0"s, "{\"on\": false}\0{\"on\": true}"s, "\"a\0b\""s, "\0"s}) {
        auto result = decodeJsonText<Lenient>(text);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_EQ(result.error().kind, DecodingErrorKind::invalidJson);
    }
    auto number = decodeJsonText<std::int64_t>("123\0"s);
    ASSERT_FALSE(number.ok()) << "read as " << *number;
    EXPECT_EQ(decodeJsonText<std::int64_t>("123"s).valueOr(0), 123);
}

TEST(JsonCoding, TheNumberCheckFindsWhatAWriteWouldRefuseWithoutWriting) {
    Strict value = *decodeJson<Strict>(strictJson());
    EXPECT_FALSE(findUnwritableNumber(value));
    value.name = "\xff";  // strings are the writer's business, not the check's
    EXPECT_FALSE(findUnwritableNumber(value));
    value.points[1].x = std::numeric_limits<double>::quiet_NaN();
    auto found = findUnwritableNumber(value);
    ASSERT_TRUE(found);
    EXPECT_EQ(renderCodingPath(found->path), "points[1][0]");
    EXPECT_EQ(findUnwritableNumber(Shape{Box{1, -std::numeric_limits<double>::infinity()}})->path,
              (CodingPath{std::string("box"), std::string("height")}));
}

}  // namespace
}  // namespace cvn

namespace cvn {
namespace {

// What reading the text through a JSON tree gives, the rules' reference.
template <class T>
Result<T, DecodingError> readThroughTree(const std::string& text) {
    Json tree;
    try {
        tree = Json::parse(text);
    } catch (const std::exception& e) {
        return fail(DecodingError{DecodingErrorKind::invalidJson, {},
                                  std::string("The given data was not valid JSON: ") + e.what()});
    }
    return decodeJson<T>(tree);
}

template <class T>
void expectSameAsTree(const std::string& text) {
    SCOPED_TRACE(text);
    auto fast = decodeJsonText<T>(text);
    auto tree = readThroughTree<T>(text);
    ASSERT_EQ(fast.ok(), tree.ok()) << (fast.ok() ? tree.error().message() : fast.error().message());
    if (fast.ok()) {
        EXPECT_TRUE(*fast == *tree);
    } else {
        EXPECT_EQ(fast.error(), tree.error()) << fast.error().message() << " / " << tree.error().message();
    }
}

TEST(JsonCoding, TheTextReaderFollowsTheSameRulesAsATree) {
    expectSameAsTree<Strict>(kStrictJson);
    for (const char* text : {
             R"({"on": false, "level": 1, "level": 2})",  // the last of repeated keys counts
             R"({"on": 1})", R"({"level": 1.5})", R"({"level": -0})", R"({"level": 1e2})", R"({"level": null})",
             R"([])", "  {\"on\": false}\n ", "\xEF\xBB\xBF{\"on\": false}", "", "{", "{\"on\": true} x",
             R"({"level": 18446744073709551616})", R"({"level": 1e400})", R"({"level": "\ud800"})",
             R"({"on": true, "level": 9223372036854775807})", R"({"level": 9223372036854775808})"})
        expectSameAsTree<Lenient>(text);
    for (const char* text : {R"({"a": 1, "b": 2, "a": 3})", R"({"a": -1, "\u00e7\n": 18446744073709551615})"})
        expectSameAsTree<std::map<std::string, std::uint64_t>>(text);
    for (const char* text : {"70000", "65535", "-1", "1.0", "1.25", "18446744073709551616", "\"7\""}) {
        expectSameAsTree<std::uint16_t>(text);
        expectSameAsTree<std::uint64_t>(text);
        expectSameAsTree<std::int64_t>(text);
        expectSameAsTree<double>(text);
    }
    for (const char* text : {R"([{"circle": {"_0": 1}}, {"box": {"width": 2, "height": null, "x": 1}}])",
                             R"([{"circle": {"_0": 1}, "box": {"width": 2}}])", R"([{}])", R"([{"box": {}}])",
                             R"([{"circle": {"_0": 1}, "circle": {"_0": 2}}])", R"([[1, 2]])"})
        expectSameAsTree<std::vector<Shape>>(text);
    std::string deep = std::string(3000, '[') + std::string(3000, ']');
    expectSameAsTree<std::vector<Shape>>(deep);
}

}  // namespace
}  // namespace cvn
