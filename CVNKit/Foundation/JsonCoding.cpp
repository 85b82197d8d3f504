#include "CVNKit/Foundation/JsonCoding.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace cvn {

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

int PathLink::depth() const {
    int depth = 0;
    for (const PathLink* link = this; link && !link->isRoot; link = link->parent) ++depth;
    return depth;
}

void failUnknownRawValue(Decoder& d, std::string_view typeName, std::string_view raw) {
    d.fail(DecodingErrorKind::unknownRawValue,
           "Cannot initialize " + std::string(typeName) + " from invalid raw value " + std::string(raw));
}

}  // namespace detail

namespace {

const char* kindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        case Json::value_t::binary: return "binary data";
        case Json::value_t::discarded: return "nothing";
    }
    return "an unknown value";
}

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

}  // namespace

// ---- Decoder ---------------------------------------------------------------------------

Decoder::Decoder(const Json& value, detail::DecodingContext& context, const detail::PathLink* parent,
                 std::string_view key)
    : value_(&value), context_(&context), link_{parent, key, 0, false, false} {}

Decoder::Decoder(const Json& value, detail::DecodingContext& context, const detail::PathLink* parent,
                 std::size_t index)
    : value_(&value), context_(&context), link_{parent, {}, index, true, false} {}

void Decoder::fail(DecodingErrorKind kind, std::string description) {
    if (context_->error) return;
    context_->error = DecodingError{kind, path(), std::move(description)};
}

bool Decoder::isNull() const { return value_->is_null(); }
bool Decoder::isObject() const { return value_->is_object(); }
bool Decoder::isArray() const { return value_->is_array(); }

namespace {
// Null where a value belongs is "value missing"; any other kind is the wrong kind.
void failKind(Decoder& d, const Json& value, const char* expected) {
    if (value.is_null())
        d.fail(DecodingErrorKind::valueMissing, std::string("Expected ") + expected + " but found null instead.");
    else
        d.fail(DecodingErrorKind::wrongKind,
               std::string("Expected ") + expected + " but found " + kindName(value) + " instead.");
}
}  // namespace

bool Decoder::readBool() {
    if (failed()) return false;
    if (!value_->is_boolean()) {
        failKind(*this, *value_, "a boolean");
        return false;
    }
    return value_->get<bool>();
}

std::int64_t Decoder::readInt64() {
    if (failed()) return 0;
    const Json& v = *value_;
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
        fail(DecodingErrorKind::invalidNumber, "Number " + v.dump() + " does not fit in Int.");
        return 0;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) {
            fail(DecodingErrorKind::invalidNumber, "Number " + v.dump() + " is not an integer.");
            return 0;
        }
        if (d < -kTwoTo63 || d >= kTwoTo63) {
            fail(DecodingErrorKind::invalidNumber, "Number " + v.dump() + " does not fit in Int.");
            return 0;
        }
        return static_cast<std::int64_t>(d);
    }
    failKind(*this, v, "an integer");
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
    if (value_->is_number_unsigned() || value_->is_number_integer() || value_->is_number_float()) {
        if (value_->is_number_unsigned() && value_->get<std::uint64_t>() > 65535) {
            fail(DecodingErrorKind::invalidNumber, "Number " + value_->dump() + " does not fit in UInt16.");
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
    failKind(*this, *value_, "an integer");
    return 0;
}

std::uint64_t Decoder::readUInt64() {
    if (failed()) return 0;
    const Json& v = *value_;
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i >= 0) return static_cast<std::uint64_t>(i);
        fail(DecodingErrorKind::invalidNumber, "Number " + v.dump() + " does not fit in UInt64.");
        return 0;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) {
            fail(DecodingErrorKind::invalidNumber, "Number " + v.dump() + " is not an integer.");
            return 0;
        }
        if (d < 0 || d >= kTwoTo64) {
            fail(DecodingErrorKind::invalidNumber, "Number " + v.dump() + " does not fit in UInt64.");
            return 0;
        }
        return static_cast<std::uint64_t>(d);
    }
    failKind(*this, v, "an unsigned integer");
    return 0;
}

double Decoder::readDouble() {
    if (failed()) return 0;
    if (!value_->is_number()) {
        failKind(*this, *value_, "a number");
        return 0;
    }
    return value_->get<double>();
}

std::string Decoder::readString() {
    if (failed()) return {};
    if (!value_->is_string()) {
        failKind(*this, *value_, "a string");
        return {};
    }
    return value_->get<std::string>();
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
    if (!failed() && !value_->is_object()) failKind(*this, *value_, "an object");
    return ObjectReader(*this);
}

std::size_t Decoder::arraySize() {
    if (failed()) return 0;
    if (!value_->is_array()) {
        failKind(*this, *value_, "an array");
        return 0;
    }
    return value_->size();
}

Decoder Decoder::child(std::string_view key) const {
    static const Json null;
    if (!value_->is_object()) return Decoder(null, *context_, &link_, key);
    auto it = value_->find(key);
    return Decoder(it == value_->end() ? null : *it, *context_, &link_, key);
}

Decoder Decoder::elementAt(std::size_t index) const {
    static const Json null;
    if (!value_->is_array() || index >= value_->size()) return Decoder(null, *context_, &link_, index);
    return Decoder((*value_)[index], *context_, &link_, index);
}

std::optional<std::pair<std::size_t, ObjectReader>> Decoder::unionCase(std::span<const std::string_view> caseNames,
                                                                       std::string_view typeName) {
    if (failed()) return std::nullopt;
    if (!value_->is_object()) {
        failKind(*this, *value_, "an object");
        return std::nullopt;
    }
    std::size_t found = caseNames.size();
    int count = 0;
    for (std::size_t i = 0; i < caseNames.size(); ++i) {
        if (value_->contains(caseNames[i])) {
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
    const Json& v = decoder_.json();
    return v.is_object() && v.contains(key);
}

bool ObjectReader::has(std::string_view key) const {
    const Json& v = decoder_.json();
    if (!v.is_object()) return false;
    auto it = v.find(key);
    return it != v.end() && !it->is_null();
}

std::vector<std::string> ObjectReader::keys() const {
    std::vector<std::string> keys;
    const Json& v = decoder_.json();
    if (!v.is_object()) return keys;
    for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
    return keys;
}

bool ObjectReader::requirePresent(std::string_view key) {
    if (!contains(key)) {
        decoder_.child(key).fail(DecodingErrorKind::missingKey, "No value associated with key \"" + std::string(key) + "\".");
        return false;
    }
    if (!has(key)) {
        decoder_.child(key).fail(DecodingErrorKind::valueMissing,
                                 "Expected a value for key \"" + std::string(key) + "\" but found null instead.");
        return false;
    }
    return true;
}

// ---- Encoder ---------------------------------------------------------------------------

Encoder::Encoder(Json& target, detail::EncodingContext& context, const detail::PathLink* parent, std::string_view key)
    : target_(&target), context_(&context), link_{parent, key, 0, false, false} {}

Encoder::Encoder(Json& target, detail::EncodingContext& context, const detail::PathLink* parent, std::size_t index)
    : target_(&target), context_(&context), link_{parent, {}, index, true, false} {}

void Encoder::fail(std::string description) {
    if (context_->error) return;
    context_->error = EncodingError{path(), std::move(description)};
}

void Encoder::writeBool(bool value) { *target_ = value; }
void Encoder::writeInt64(std::int64_t value) { *target_ = value; }
void Encoder::writeUInt64(std::uint64_t value) { *target_ = value; }

void Encoder::writeDouble(double value) {
    if (!std::isfinite(value)) {
        fail("Unable to encode " + std::string(std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf")) +
             " directly in JSON: the number is not finite.");
        return;
    }
    *target_ = value;
}

void Encoder::writeString(std::string_view value) { *target_ = std::string(value); }
void Encoder::writeUuid(const Uuid& value) { *target_ = value.string(); }
void Encoder::writeDate(Date value) { *target_ = formatISO8601(value); }

ObjectWriter Encoder::object() {
    *target_ = Json::object();
    return ObjectWriter(*this);
}

ObjectWriter Encoder::unionCase(std::string_view caseName) {
    *target_ = Json::object();
    Json& payload = (*target_)[std::string(caseName)];
    payload = Json::object();
    // The payload's encoder refers to this encoder's link: valid while this encoder lives.
    return ObjectWriter(Encoder(payload, *context_, &link_, caseName));
}

Encoder Encoder::child(std::string_view key) {
    if (!target_->is_object()) *target_ = Json::object();
    Json& slot = (*target_)[std::string(key)];
    return Encoder(slot, *context_, &link_, key);
}

void Encoder::beginArray() { *target_ = Json::array(); }

Encoder Encoder::appendElement(std::size_t index) {
    target_->push_back(nullptr);
    return Encoder(target_->back(), *context_, &link_, index);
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

std::optional<DecodingError> decodeText(std::string_view text, DecodeFn fn, void* out) {
    Json json;
    try {
        json = Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        return DecodingError{DecodingErrorKind::invalidJson, {}, std::string("The given data was not valid JSON: ") + e.what()};
    }
    return decodeValue(json, fn, out);
}

std::optional<EncodingError> encodeValue(EncodeFn fn, const void* in, Json& out) {
    EncodingContext context;
    Json result;
    try {
        Encoder encoder(result, context);
        fn(encoder, in);
    } catch (const std::exception& e) {
        if (!context.error) context.error = EncodingError{{}, e.what()};
    }
    if (!context.error) out = std::move(result);
    return context.error;
}

Result<std::string, EncodingError> encodeText(EncodeFn fn, const void* in, JsonTextStyle style) {
    Json json;
    if (auto error = encodeValue(fn, in, json)) return fail(std::move(*error));
    try {
        return json.dump(style == JsonTextStyle::pretty ? 2 : -1);
    } catch (const std::exception& e) {
        // Strings that are not UTF-8 cannot be written as JSON text.
        return fail(EncodingError{{}, e.what()});
    }
}

}  // namespace detail

}  // namespace cvn
