#include "CVNKit/Foundation/JsonCoding.hpp"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "CVNKit/Foundation/JsonTextSink.hpp"

namespace cvn {

std::uint64_t jsonTextsParsedOnThisThread() {
    return detail::textsParsedCount();
}

// ---- Paths and errors ------------------------------------------------------------------

std::string renderCodingPath(const CodingPath& path) {
    if (path.empty()) return "(root)";
    std::string text;
    for (const auto& element : path) {
        if (const auto* key = std::get_if<std::string>(&element)) {
            if (!text.empty()) text += '.';
            text += *key;
        } else {
            text += '[' + std::to_string(std::get<std::size_t>(element)) + ']';
        }
    }
    return text;
}

std::string_view toString(DecodingErrorKind kind) {
    switch (kind) {
        case DecodingErrorKind::invalidJson: return "invalidJson";
        case DecodingErrorKind::wrongKind: return "wrongKind";
        case DecodingErrorKind::missingKey: return "missingKey";
        case DecodingErrorKind::valueMissing: return "valueMissing";
        case DecodingErrorKind::unknownRawValue: return "unknownRawValue";
        case DecodingErrorKind::invalidUuid: return "invalidUuid";
        case DecodingErrorKind::invalidDate: return "invalidDate";
        case DecodingErrorKind::invalidNumber: return "invalidNumber";
        case DecodingErrorKind::typeMismatch: return "typeMismatch";
        case DecodingErrorKind::tooDeep: return "tooDeep";
    }
    return "unknown";
}

std::string DecodingError::message() const { return renderCodingPath(path) + ": " + description; }

Error DecodingError::toError() const { return Error{"CVNDecoding", static_cast<std::int64_t>(kind), message()}; }

std::string EncodingError::message() const { return renderCodingPath(path) + ": " + description; }

Error EncodingError::toError() const { return Error{"CVNEncoding", 1, message()}; }

namespace detail {

CodingPath PathLink::path() const {
    CodingPath reversed;
    for (const PathLink* link = this; link && !link->isRoot; link = link->parent) {
        if (link->isIndex)
            reversed.emplace_back(link->index);
        else
            reversed.emplace_back(std::string(link->key));
    }
    return CodingPath(reversed.rbegin(), reversed.rend());
}

void failUnknownRawValue(Decoder& d, std::string_view typeName, std::string_view raw) {
    d.fail(DecodingErrorKind::unknownRawValue,
           "Cannot initialize " + std::string(typeName) + " from invalid raw value " + std::string(raw));
}

}  // namespace detail

// ---- Values of either reader --------------------------------------------------------------
//
// A text is read by simdjson; one that simdjson refuses is read again by nlohmann, so a text
// fails with nlohmann's own error text, and whatever nlohmann takes (numbers past 64 bits, say)
// is still taken. Both trees are read by the same rules: numbers keep nlohmann's kinds (an
// integer without a sign is unsigned), and of repeated keys the last one counts.

using FastElement = simdjson::dom::element;
static_assert(sizeof(FastElement) == sizeof(detail::FastValue) && std::is_trivially_copyable_v<FastElement>);

namespace {

enum class Kind { null, object, array, string, boolean, signedInteger, unsignedInteger, floating, other };

FastElement fastElement(const detail::FastValue& value) { return std::bit_cast<FastElement>(value); }
detail::FastValue fastValue(FastElement element) { return std::bit_cast<detail::FastValue>(element); }

// What a decoder of an absent key or index reads: null, told apart by its address.
const Json& absentJson() {
    static const Json absent;
    return absent;
}

// One value of either tree.
struct Node {
    const Json* json;  // none: `fast`
    FastElement fast;

    Kind kind() const {
        if (json) {
            switch (json->type()) {
                case Json::value_t::null: return Kind::null;
                case Json::value_t::object: return Kind::object;
                case Json::value_t::array: return Kind::array;
                case Json::value_t::string: return Kind::string;
                case Json::value_t::boolean: return Kind::boolean;
                case Json::value_t::number_integer: return Kind::signedInteger;
                case Json::value_t::number_unsigned: return Kind::unsignedInteger;
                case Json::value_t::number_float: return Kind::floating;
                default: return Kind::other;
            }
        }
        switch (fast.type()) {
            case simdjson::dom::element_type::NULL_VALUE: return Kind::null;
            case simdjson::dom::element_type::OBJECT: return Kind::object;
            case simdjson::dom::element_type::ARRAY: return Kind::array;
            case simdjson::dom::element_type::STRING: return Kind::string;
            case simdjson::dom::element_type::BOOL: return Kind::boolean;
            case simdjson::dom::element_type::INT64:
                return std::int64_t(fast) < 0 ? Kind::signedInteger : Kind::unsignedInteger;
            case simdjson::dom::element_type::UINT64: return Kind::unsignedInteger;
            case simdjson::dom::element_type::DOUBLE: return Kind::floating;
        }
        return Kind::other;
    }
    bool isNumber() const {
        Kind k = kind();
        return k == Kind::signedInteger || k == Kind::unsignedInteger || k == Kind::floating;
    }
    bool boolean() const { return json ? json->get<bool>() : bool(fast); }
    std::int64_t signedValue() const { return json ? json->get<std::int64_t>() : std::int64_t(fast); }
    std::uint64_t unsignedValue() const {
        if (json) return json->get<std::uint64_t>();
        if (fast.type() == simdjson::dom::element_type::INT64) return static_cast<std::uint64_t>(std::int64_t(fast));
        return std::uint64_t(fast);
    }
    double floating() const {
        if (json) return json->get<double>();
        switch (fast.type()) {
            case simdjson::dom::element_type::INT64: return static_cast<double>(std::int64_t(fast));
            case simdjson::dom::element_type::UINT64: return static_cast<double>(std::uint64_t(fast));
            default: return double(fast);
        }
    }
    std::string_view string() const {
        if (json) return json->get_ref<const std::string&>();
        return std::string_view(fast);
    }
    // The number as the JSON tree's dump writes it.
    std::string numberText() const {
        switch (kind()) {
            case Kind::signedInteger: return std::to_string(signedValue());
            case Kind::unsignedInteger: return std::to_string(unsignedValue());
            default: {
                char buffer[64];
                char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, floating());
                return std::string(buffer, static_cast<std::size_t>(end - buffer));
            }
        }
    }
    std::size_t size() const { return json ? json->size() : simdjson::dom::array(fast).size(); }
    // The value under the key (the last of repeated ones), if any.
    std::optional<Node> find(std::string_view key) const {
        if (json) {
            auto it = json->find(key);
            if (it == json->end()) return std::nullopt;
            return Node{&*it, {}};
        }
        std::optional<Node> found;
        for (auto field : simdjson::dom::object(fast))
            if (field.key == key) found = Node{nullptr, field.value};
        return found;
    }
    // Each key once, in sorted order.
    std::vector<std::string> keys() const {
        std::vector<std::string> keys;
        if (json) {
            for (auto it = json->begin(); it != json->end(); ++it) keys.push_back(it.key());
            return keys;
        }
        for (auto field : simdjson::dom::object(fast)) keys.emplace_back(field.key);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    }
    Node element(std::size_t index) const { return Node{&(*json)[index], {}}; }
};

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::null: return "null";
        case Kind::object: return "an object";
        case Kind::array: return "an array";
        case Kind::string: return "a string";
        case Kind::boolean: return "a boolean";
        case Kind::signedInteger:
        case Kind::unsignedInteger:
        case Kind::floating: return "a number";
        case Kind::other: return "an unknown value";
    }
    return "an unknown value";
}

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

}  // namespace

namespace detail {
struct DecoderAccess {
    static Node node(const Decoder& d) { return d.value_ ? Node{d.value_, {}} : Node{nullptr, fastElement(d.fast_)}; }
    static Decoder make(const Node& node, DecodingContext& context, const PathLink* parent, std::string_view key) {
        return node.json ? Decoder(node.json, {}, context, parent, key)
                         : Decoder(nullptr, fastValue(node.fast), context, parent, key);
    }
    static Decoder make(const Node& node, DecodingContext& context, const PathLink* parent, std::size_t index) {
        return node.json ? Decoder(node.json, {}, context, parent, index)
                         : Decoder(nullptr, fastValue(node.fast), context, parent, index);
    }
};
}  // namespace detail

using detail::DecoderAccess;

// ---- Decoder ---------------------------------------------------------------------------

Decoder::Decoder(const Json* value, detail::FastValue fast, detail::DecodingContext& context,
                 const detail::PathLink* parent, std::string_view key)
    : value_(value), fast_(fast), context_(&context), link_{parent, key, 0, false, false, parent->level + 1} {}

Decoder::Decoder(const Json* value, detail::FastValue fast, detail::DecodingContext& context,
                 const detail::PathLink* parent, std::size_t index)
    : value_(value), fast_(fast), context_(&context), link_{parent, {}, index, true, false, parent->level + 1} {}

void Decoder::fail(DecodingErrorKind kind, std::string description) {
    if (context_->error) return;
    context_->error = DecodingError{kind, path(), std::move(description)};
}

bool Decoder::isNull() const { return DecoderAccess::node(*this).kind() == Kind::null; }
bool Decoder::isAbsent() const { return value_ == &absentJson(); }
bool Decoder::isObject() const { return DecoderAccess::node(*this).kind() == Kind::object; }
bool Decoder::isArray() const { return DecoderAccess::node(*this).kind() == Kind::array; }

namespace {
// Null where a value belongs is "value missing"; any other kind is the wrong kind.
void failKind(Decoder& d, Kind kind, const char* expected) {
    if (kind == Kind::null)
        d.fail(DecodingErrorKind::valueMissing, std::string("Expected ") + expected + " but found null instead.");
    else
        d.fail(DecodingErrorKind::wrongKind,
               std::string("Expected ") + expected + " but found " + kindName(kind) + " instead.");
}
}  // namespace

bool Decoder::readBool() {
    if (failed()) return false;
    Node v = DecoderAccess::node(*this);
    if (v.kind() != Kind::boolean) {
        failKind(*this, v.kind(), "a boolean");
        return false;
    }
    return v.boolean();
}

std::int64_t Decoder::readInt64() {
    if (failed()) return 0;
    Node v = DecoderAccess::node(*this);
    Kind kind = v.kind();
    if (kind == Kind::signedInteger) return v.signedValue();
    if (kind == Kind::unsignedInteger) {
        auto u = v.unsignedValue();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
        fail(DecodingErrorKind::invalidNumber, "Number " + v.numberText() + " does not fit in Int.");
        return 0;
    }
    if (kind == Kind::floating) {
        double d = v.floating();
        if (!std::isfinite(d) || std::trunc(d) != d) {
            fail(DecodingErrorKind::invalidNumber, "Number " + v.numberText() + " is not an integer.");
            return 0;
        }
        if (d < -kTwoTo63 || d >= kTwoTo63) {
            fail(DecodingErrorKind::invalidNumber, "Number " + v.numberText() + " does not fit in Int.");
            return 0;
        }
        return static_cast<std::int64_t>(d);
    }
    failKind(*this, kind, "an integer");
    return 0;
}

std::int32_t Decoder::readInt32() {
    std::int64_t value = readInt64();
    if (failed()) return 0;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        fail(DecodingErrorKind::invalidNumber, "Number " + std::to_string(value) + " does not fit in Int32.");
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

std::uint16_t Decoder::readUInt16() {
    if (failed()) return 0;
    Node v = DecoderAccess::node(*this);
    if (v.isNumber()) {
        if (v.kind() == Kind::unsignedInteger && v.unsignedValue() > 65535) {
            fail(DecodingErrorKind::invalidNumber, "Number " + v.numberText() + " does not fit in UInt16.");
            return 0;
        }
        std::int64_t value = readInt64();
        if (failed()) return 0;
        if (value < 0 || value > 65535) {
            fail(DecodingErrorKind::invalidNumber, "Number " + std::to_string(value) + " does not fit in UInt16.");
            return 0;
        }
        return static_cast<std::uint16_t>(value);
    }
    failKind(*this, v.kind(), "an integer");
    return 0;
}

std::uint64_t Decoder::readUInt64() {
    if (failed()) return 0;
    Node v = DecoderAccess::node(*this);
    Kind kind = v.kind();
    if (kind == Kind::unsignedInteger) return v.unsignedValue();
    if (kind == Kind::signedInteger) {
        auto i = v.signedValue();
        if (i >= 0) return static_cast<std::uint64_t>(i);
        fail(DecodingErrorKind::invalidNumber, "Number " + v.numberText() + " does not fit in UInt64.");
        return 0;
    }
    if (kind == Kind::floating) {
        double d = v.floating();
        if (!std::isfinite(d) || std::trunc(d) != d) {
            fail(DecodingErrorKind::invalidNumber, "Number " + v.numberText() + " is not an integer.");
            return 0;
        }
        if (d < 0 || d >= kTwoTo64) {
            fail(DecodingErrorKind::invalidNumber, "Number " + v.numberText() + " does not fit in UInt64.");
            return 0;
        }
        return static_cast<std::uint64_t>(d);
    }
    failKind(*this, kind, "an unsigned integer");
    return 0;
}

double Decoder::readDouble() {
    if (failed()) return 0;
    Node v = DecoderAccess::node(*this);
    if (!v.isNumber()) {
        failKind(*this, v.kind(), "a number");
        return 0;
    }
    return v.floating();
}

std::string Decoder::readString() {
    if (failed()) return {};
    Node v = DecoderAccess::node(*this);
    if (v.kind() != Kind::string) {
        failKind(*this, v.kind(), "a string");
        return {};
    }
    return std::string(v.string());
}

Uuid Decoder::readUuid() {
    std::string text = readString();
    if (failed()) return {};
    if (auto id = Uuid::parse(text)) return *id;
    fail(DecodingErrorKind::invalidUuid, "Attempted to decode UUID from invalid UUID string.");
    return {};
}

Date Decoder::readDate() {
    std::string text = readString();
    if (failed()) return {};
    if (auto date = parseISO8601(text)) return *date;
    fail(DecodingErrorKind::invalidDate, "Expected date string to be ISO8601-formatted.");
    return {};
}

ObjectReader Decoder::object() {
    if (!failed()) {
        Kind kind = DecoderAccess::node(*this).kind();
        if (kind != Kind::object) failKind(*this, kind, "an object");
    }
    return ObjectReader(*this);
}

std::size_t Decoder::arraySize() {
    if (failed()) return 0;
    Node v = DecoderAccess::node(*this);
    if (v.kind() != Kind::array) {
        failKind(*this, v.kind(), "an array");
        return 0;
    }
    return v.size();
}

Decoder Decoder::child(std::string_view key) const {
    Node v = DecoderAccess::node(*this);
    std::optional<Node> found;
    if (v.kind() == Kind::object) found = v.find(key);
    return DecoderAccess::make(found ? *found : Node{&absentJson(), {}}, *context_, &link_, key);
}

Decoder Decoder::elementAt(std::size_t index) const {
    Node v = DecoderAccess::node(*this);
    if (v.kind() != Kind::array || index >= v.size())
        return DecoderAccess::make(Node{&absentJson(), {}}, *context_, &link_, index);
    if (v.json) return DecoderAccess::make(v.element(index), *context_, &link_, index);
    auto& arrays = context_->fastArrays;
    auto it = std::find_if(arrays.begin(), arrays.end(), [&](const auto& a) { return a.index == fast_.index; });
    if (it == arrays.end()) {
        // Nested arrays are read one inside the other: a few kept are enough.
        if (arrays.size() >= 32) arrays.erase(arrays.begin());
        detail::DecodingContext::FastArray array{fast_.index, {}};
        array.elements.reserve(v.size());
        for (FastElement element : simdjson::dom::array(v.fast)) array.elements.push_back(fastValue(element));
        arrays.push_back(std::move(array));
        it = arrays.end() - 1;
    }
    return Decoder(nullptr, it->elements[index], *context_, &link_, index);
}

std::optional<std::pair<std::size_t, ObjectReader>> Decoder::unionCase(std::span<const std::string_view> caseNames,
                                                                       std::string_view typeName) {
    if (failed()) return std::nullopt;
    Node v = DecoderAccess::node(*this);
    if (v.kind() != Kind::object) {
        failKind(*this, v.kind(), "an object");
        return std::nullopt;
    }
    std::size_t found = caseNames.size();
    int count = 0;
    for (std::size_t i = 0; i < caseNames.size(); ++i) {
        if (v.find(caseNames[i])) {
            found = i;
            ++count;
        }
    }
    if (count != 1) {
        (void)typeName;  // the description is fixed text; the path names where the union sits
        fail(DecodingErrorKind::typeMismatch, std::string(kUnionKeyCountDescription));
        return std::nullopt;
    }
    Decoder payload = child(caseNames[found]);
    ObjectReader reader = payload.object();
    if (failed()) return std::nullopt;
    return std::make_pair(found, reader);
}

// ---- ObjectReader ----------------------------------------------------------------------

bool ObjectReader::contains(std::string_view key) const {
    Node v = DecoderAccess::node(decoder_);
    return v.kind() == Kind::object && v.find(key);
}

bool ObjectReader::has(std::string_view key) const {
    Node v = DecoderAccess::node(decoder_);
    if (v.kind() != Kind::object) return false;
    auto found = v.find(key);
    return found && found->kind() != Kind::null;
}

std::vector<std::string> ObjectReader::keys() const {
    Node v = DecoderAccess::node(decoder_);
    if (v.kind() != Kind::object) return {};
    return v.keys();
}

bool ObjectReader::requirePresent(Decoder& child, std::string_view key) {
    if (child.isAbsent()) {
        child.fail(DecodingErrorKind::missingKey, "No value associated with key \"" + std::string(key) + "\".");
        return false;
    }
    if (child.isNull()) {
        child.fail(DecodingErrorKind::valueMissing,
                   "Expected a value for key \"" + std::string(key) + "\" but found null instead.");
        return false;
    }
    return true;
}

// ---- Encoder ---------------------------------------------------------------------------

Encoder::Encoder(detail::JsonTextSink& sink, detail::EncodingContext& context, const detail::PathLink* parent,
                 std::string_view key)
    : sink_(&sink), context_(&context), link_{parent, key, 0, false, false, parent->level + 1} {}

Encoder::Encoder(detail::JsonTextSink& sink, detail::EncodingContext& context, const detail::PathLink* parent,
                 std::size_t index)
    : sink_(&sink), context_(&context), link_{parent, {}, index, true, false, parent->level + 1} {}

void Encoder::fail(std::string description) {
    if (context_->error) return;
    context_->error = EncodingError{path(), std::move(description)};
}

namespace {
// Begins a scalar at the encoder's place; false when nothing is to be written.
bool beginScalar(Encoder& e, detail::JsonTextSink& sink) {
    if (e.failed() || sink.checking()) return false;
    if (!sink.beginValue(e.depth())) {
        e.fail("A value was written twice at one place.");
        return false;
    }
    return true;
}
}  // namespace

void Encoder::writeBool(bool value) {
    if (beginScalar(*this, *sink_)) sink_->raw(value ? std::string_view("true") : std::string_view("false"));
}

void Encoder::writeInt64(std::int64_t value) {
    if (!beginScalar(*this, *sink_)) return;
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    sink_->raw(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void Encoder::writeUInt64(std::uint64_t value) {
    if (!beginScalar(*this, *sink_)) return;
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    sink_->raw(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void Encoder::writeDouble(double value) {
    if (failed()) return;
    if (!std::isfinite(value)) {
        fail("Unable to encode " + std::string(std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf")) +
             " directly in JSON: the number is not finite.");
        return;
    }
    if (!beginScalar(*this, *sink_)) return;
    // The same shortest form a JSON tree's dump gives ("0.5", "1.0", "1e+20").
    char buffer[64];
    char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    sink_->raw(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void Encoder::writeString(std::string_view value) {
    if (!beginScalar(*this, *sink_)) return;
    std::size_t bad = 0;
    if (!sink_->writeString(value, &bad)) {
        static constexpr char hex[] = "0123456789ABCDEF";
        auto byte = static_cast<unsigned char>(value[bad]);
        fail("The string is not UTF-8: invalid byte 0x" + std::string{hex[byte >> 4], hex[byte & 0xF]} + " at index " +
             std::to_string(bad) + ".");
    }
}

void Encoder::writeUuid(const Uuid& value) {
    const auto text = value.characters();
    writeString(std::string_view(text.data(), text.size()));
}
void Encoder::writeDate(Date value) {
    writeString(formatISO8601(value));
}

ObjectWriter Encoder::object() {
    if (beginScalar(*this, *sink_)) sink_->beginContainer(depth(), true);
    return ObjectWriter(*this);
}

ObjectWriter Encoder::unionCase(std::string_view caseName) {
    if (beginScalar(*this, *sink_)) {
        sink_->beginContainer(depth(), true);
        sink_->key(depth(), caseName);
        sink_->beginValue(depth() + 1);
        sink_->beginContainer(depth() + 1, true);
    }
    // The payload's encoder refers to this encoder's link: valid while this encoder lives.
    return ObjectWriter(Encoder(*sink_, *context_, &link_, caseName));
}

Encoder Encoder::child(std::string_view key) {
    if (!failed() && !sink_->checking()) {
        if (!sink_->isOpen(depth(), true)) (void)object();
        if (!failed()) sink_->key(depth(), key);
    }
    return Encoder(*sink_, *context_, &link_, key);
}

void Encoder::beginArray() {
    if (beginScalar(*this, *sink_)) sink_->beginContainer(depth(), false);
}

Encoder Encoder::appendElement(std::size_t index) {
    if (!failed() && !sink_->checking() && sink_->isOpen(depth(), false)) sink_->element(depth());
    return Encoder(*sink_, *context_, &link_, index);
}

// ---- Point -----------------------------------------------------------------------------

void JsonCoder<Point>::encode(Encoder& e, const Point& v) { e.writeArray(std::vector<double>{v.x, v.y}); }

Point JsonCoder<Point>::decode(Decoder& d) {
    std::size_t n = d.arraySize();
    if (d.failed()) return {};
    if (n != 2) {
        d.fail(DecodingErrorKind::wrongKind, "Expected an array of two numbers but found " + std::to_string(n) + ".");
        return {};
    }
    Point p;
    p.x = d.elementAt(0).readDouble();
    p.y = d.elementAt(1).readDouble();
    return d.failed() ? Point{} : p;
}

// ---- Entry points ----------------------------------------------------------------------

namespace detail {

std::optional<DecodingError> decodeValue(const Json& json, DecodeFn fn, void* out) {
    DecodingContext context;
    try {
        Decoder decoder(json, context);
        fn(decoder, out);
    } catch (const std::exception& e) {
        if (!context.error) context.error = DecodingError{DecodingErrorKind::invalidJson, {}, e.what()};
    }
    return context.error;
}

namespace {
thread_local std::uint64_t textsParsed = 0;
}

std::uint64_t textsParsedCount() {
    return textsParsed;
}

namespace {
// simdjson takes a lone surrogate escape that nlohmann refuses: such a text goes to nlohmann.
bool hasSurrogateEscape(std::string_view text) {
    for (auto at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 2))
        if (at + 2 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D')) return true;
    return false;
}
}  // namespace

std::optional<DecodingError> decodeText(std::string_view text, DecodeFn fn, void* out) {
    ++textsParsed;
    // nlohmann takes a NUL byte for the end of the text; JSON has no place for one (inside a
    // string it must be escaped), so one anywhere makes the whole text invalid.
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
        return DecodingError{DecodingErrorKind::invalidJson, {},
                             "The given data was not valid JSON: syntax error at byte " + std::to_string(nul + 1) +
                                 ": unexpected NUL byte."};
    if (!hasSurrogateEscape(text)) {
        simdjson::dom::parser parser;
        FastElement root;
        if (parser.parse(text.data(), text.size(), true).get(root) == simdjson::SUCCESS) {
            DecodingContext context;
            try {
                Decoder decoder(fastValue(root), context);
                fn(decoder, out);
            } catch (const std::exception& e) {
                if (!context.error) context.error = DecodingError{DecodingErrorKind::invalidJson, {}, e.what()};
            }
            return context.error;
        }
    }
    Json json;
    try {
        json = Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        return DecodingError{DecodingErrorKind::invalidJson, {},
                             std::string("The given data was not valid JSON: ") + e.what()};
    }
    return decodeValue(json, fn, out);
}

std::optional<EncodingError> encodeValue(EncodeFn fn, const void* in, Json& out) {
    auto text = encodeText(fn, in, JsonTextStyle::compact);
    if (!text) return text.error();
    out = Json::parse(*text);
    return std::nullopt;
}

Result<std::string, EncodingError> encodeText(EncodeFn fn, const void* in, JsonTextStyle style) {
    EncodingContext context;
    JsonTextSink sink(false, style);
    try {
        Encoder encoder(sink, context);
        fn(encoder, in);
    } catch (const std::exception& e) {
        if (!context.error) context.error = EncodingError{{}, e.what()};
    }
    if (context.error) return fail(std::move(*context.error));
    return sink.finish();
}

std::optional<EncodingError> checkValue(EncodeFn fn, const void* in) {
    EncodingContext context;
    JsonTextSink sink(true, JsonTextStyle::compact);
    try {
        Encoder encoder(sink, context);
        fn(encoder, in);
    } catch (const std::exception& e) {
        if (!context.error) context.error = EncodingError{{}, e.what()};
    }
    return context.error;
}

}  // namespace detail

}  // namespace cvn
