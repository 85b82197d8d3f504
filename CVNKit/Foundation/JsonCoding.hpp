#pragma once
// The one JSON coding layer of the model. Every model type T specialises JsonCoder<T>:
//
//   template <> struct JsonCoder<UserPreferences> {
//       static void encode(Encoder& e, const UserPreferences& v);
//       static UserPreferences decode(Decoder& d);
//   };
//
// Errors are sticky: the first failure is kept with its coding path, and every later read
// returns a default value without looking further, so readers are written straight through.
// Only json_fwd.hpp is included here; the full nlohmann header stays in .cpp files.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/RawValues.hpp"
#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn {

using Json = nlohmann::json;

using CodingPathElement = std::variant<std::string, std::size_t>;
using CodingPath = std::vector<CodingPathElement>;
// "rules[2].trigger.keyboardShortcut._0.keyCode"; the root is "(root)".
std::string renderCodingPath(const CodingPath& path);

enum class DecodingErrorKind {
    invalidJson,      // the text is not JSON at all
    wrongKind,        // e.g. a string where an object belongs
    missingKey,       // a required key is absent
    valueMissing,     // null where a value is required
    unknownRawValue,  // a string or integer that names no case
    invalidUuid,
    invalidDate,
    invalidNumber,    // not integral, or does not fit the field
    typeMismatch,     // a union object without exactly one case key
    tooDeep,          // nesting beyond what the model allows
};
std::string_view toString(DecodingErrorKind kind);

struct DecodingError {
    DecodingErrorKind kind = DecodingErrorKind::invalidJson;
    CodingPath path;
    std::string description;

    std::string message() const;  // "<path>: <description>"
    Error toError() const;        // domain "CVNDecoding", code = kind
    bool operator==(const DecodingError&) const = default;
};

struct EncodingError {
    CodingPath path;
    std::string description;

    std::string message() const;
    Error toError() const;  // domain "CVNEncoding"
    bool operator==(const EncodingError&) const = default;
};

inline constexpr std::string_view kUnionKeyCountDescription = "Invalid number of keys found, expected one.";

template <class T>
struct JsonCoder;

class ObjectReader;
class ObjectWriter;

namespace detail {
// A value of the fast reader's tree, opaque here.
struct FastValue {
    const void* document = nullptr;
    std::size_t index = 0;
};
struct DecodingContext {
    std::optional<DecodingError> error;
    // The elements of the arrays of the fast reader's tree read last: its arrays are walked, not
    // indexed.
    struct FastArray {
        std::size_t index;
        std::vector<FastValue> elements;
    };
    std::vector<FastArray> fastArrays;
};
struct EncodingContext {
    std::optional<EncodingError> error;
};
// Where an Encoder's values go: JSON text, or nowhere while a value is only checked.
class JsonTextSink;
// One step of a coding path, kept on the stack while a value is read or written.
struct PathLink {
    const PathLink* parent = nullptr;
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;
    bool isRoot = true;
    int level = 0;  // keys and indexes from the root

    CodingPath path() const;
    int depth() const { return level; }
};
}  // namespace detail

namespace detail {
struct DecoderAccess;
}  // namespace detail

// Reads one JSON value. Cheap to make; valid while the value and its parents live.
class Decoder {
public:
    Decoder(const Json& value, detail::DecodingContext& context) : value_(&value), context_(&context) {}
    Decoder(detail::FastValue value, detail::DecodingContext& context)
        : value_(nullptr), fast_(value), context_(&context) {}

    bool failed() const { return context_->error.has_value(); }
    // Records a failure at this value's path (the first failure wins).
    void fail(DecodingErrorKind kind, std::string description);
    CodingPath path() const { return link_.path(); }
    // How many keys and indexes lie between the root and this value.
    int depth() const { return link_.depth(); }

    // True for null and for the value of an absent key.
    bool isNull() const;
    // True for the value of an absent key.
    bool isAbsent() const;
    bool isObject() const;
    bool isArray() const;

    bool readBool();
    std::int64_t readInt64();
    std::int32_t readInt32();
    std::uint16_t readUInt16();
    std::uint64_t readUInt64();
    double readDouble();
    std::string readString();
    Uuid readUuid();
    Date readDate();

    template <class T>
    T read() {
        return JsonCoder<T>::decode(*this);
    }

    // The value must be an object.
    ObjectReader object();

    template <class T>
    std::vector<T> readArray() {
        std::vector<T> result;
        std::size_t n = arraySize();
        if (failed()) return result;
        result.reserve(n);
        for (std::size_t i = 0; i < n && !failed(); ++i) {
            Decoder element = elementAt(i);
            result.push_back(element.read<T>());
        }
        if (failed()) result.clear();
        return result;
    }

    // A tagged union: exactly one of `caseNames` among the keys (other keys are ignored),
    // holding an object. Returns the case's index and the payload's reader, or nothing after
    // failing with a type mismatch on `typeName`.
    std::optional<std::pair<std::size_t, ObjectReader>> unionCase(std::span<const std::string_view> caseNames,
                                                                  std::string_view typeName);

    // A child of this value (object key or array index); it must exist.
    Decoder child(std::string_view key) const;
    Decoder elementAt(std::size_t index) const;
    std::size_t arraySize();

private:
    friend struct detail::DecoderAccess;
    Decoder(const Json* value, detail::FastValue fast, detail::DecodingContext& context,
            const detail::PathLink* parent, std::string_view key);
    Decoder(const Json* value, detail::FastValue fast, detail::DecodingContext& context,
            const detail::PathLink* parent, std::size_t index);

    const Json* value_;  // none: the value is fast_
    detail::FastValue fast_{};
    detail::DecodingContext* context_;
    detail::PathLink link_;
};

// Reads the keys of an object, strictly or tolerantly.
class ObjectReader {
public:
    explicit ObjectReader(Decoder decoder) : decoder_(decoder) {}

    Decoder& decoder() { return decoder_; }
    bool failed() const { return decoder_.failed(); }

    // Present, null or not.
    bool contains(std::string_view key) const;
    // Present and not null.
    bool has(std::string_view key) const;
    std::vector<std::string> keys() const;

    // Strict field: absent fails (missing key), null fails (value missing).
    template <class T>
    T required(std::string_view key) {
        if (failed()) return T{};
        Decoder child = decoder_.child(key);
        if (!requirePresent(child, key)) return T{};
        return child.read<T>();
    }
    template <class T>
    void required(std::string_view key, T& out) {
        T value = required<T>(key);
        if (!failed()) out = std::move(value);
    }

    // Optional field: absent or null is empty.
    template <class T>
    std::optional<T> optional(std::string_view key) {
        if (failed()) return std::nullopt;
        Decoder child = decoder_.child(key);
        if (child.isNull()) return std::nullopt;  // absent or null
        T value = child.read<T>();
        if (failed()) return std::nullopt;
        return value;
    }
    template <class T>
    void optional(std::string_view key, std::optional<T>& out) {
        out = optional<T>(key);
    }

    // Tolerant field: absent or null keeps the default already in `out`; a wrong kind still fails.
    template <class T>
    void tolerant(std::string_view key, T& out) {
        if (failed()) return;
        Decoder child = decoder_.child(key);
        if (child.isNull()) return;  // absent or null
        T value = child.read<T>();
        if (!failed()) out = std::move(value);
    }

    // The decoder of a present key (checked with contains/has first).
    Decoder at(std::string_view key) const { return decoder_.child(key); }

private:
    // Fails for an absent key (missing key) or a null (value missing).
    bool requirePresent(Decoder& child, std::string_view key);

    Decoder decoder_;
};

// Writes one JSON value, straight into the text: values are written in order, each once, and an
// object's members are put in key order when it closes.
class Encoder {
public:
    Encoder(detail::JsonTextSink& sink, detail::EncodingContext& context) : sink_(&sink), context_(&context) {}

    bool failed() const { return context_->error.has_value(); }
    void fail(std::string description);
    CodingPath path() const { return link_.path(); }
    int depth() const { return link_.depth(); }

    void writeBool(bool value);
    void writeInt64(std::int64_t value);
    void writeUInt64(std::uint64_t value);
    // A value that is not finite fails the whole write.
    void writeDouble(double value);
    void writeString(std::string_view value);
    void writeUuid(const Uuid& value);
    void writeDate(Date value);

    template <class T>
    void write(const T& value) {
        JsonCoder<T>::encode(*this, value);
    }

    // Makes this value an (empty) object and returns its writer.
    ObjectWriter object();

    template <class T>
    void writeArray(const std::vector<T>& values) {
        beginArray();
        for (std::size_t i = 0; i < values.size() && !failed(); ++i) {
            Encoder element = appendElement(i);
            element.write(values[i]);
        }
    }

    // {"caseName": {...}}: makes this value a one-key object and returns the payload's writer.
    ObjectWriter unionCase(std::string_view caseName);

    Encoder child(std::string_view key);

private:
    Encoder(detail::JsonTextSink& sink, detail::EncodingContext& context, const detail::PathLink* parent,
            std::string_view key);
    Encoder(detail::JsonTextSink& sink, detail::EncodingContext& context, const detail::PathLink* parent,
            std::size_t index);
    void beginArray();
    Encoder appendElement(std::size_t index);

    detail::JsonTextSink* sink_;
    detail::EncodingContext* context_;
    detail::PathLink link_;
};

class ObjectWriter {
public:
    explicit ObjectWriter(Encoder encoder) : encoder_(encoder) {}

    template <class T>
    void field(std::string_view key, const T& value) {
        if (encoder_.failed()) return;
        Encoder child = encoder_.child(key);
        child.write(value);
    }
    // Written only when present: an empty optional is never null.
    template <class T>
    void optionalField(std::string_view key, const std::optional<T>& value) {
        if (value) field(key, *value);
    }
    Encoder& encoder() { return encoder_; }

private:
    Encoder encoder_;
};

// ---- Built-in coders -------------------------------------------------------------------

template <>
struct JsonCoder<bool> {
    static void encode(Encoder& e, bool v) { e.writeBool(v); }
    static bool decode(Decoder& d) { return d.readBool(); }
};
template <>
struct JsonCoder<std::int64_t> {
    static void encode(Encoder& e, std::int64_t v) { e.writeInt64(v); }
    static std::int64_t decode(Decoder& d) { return d.readInt64(); }
};
template <>
struct JsonCoder<std::int32_t> {
    static void encode(Encoder& e, std::int32_t v) { e.writeInt64(v); }
    static std::int32_t decode(Decoder& d) { return d.readInt32(); }
};
template <>
struct JsonCoder<std::uint16_t> {
    static void encode(Encoder& e, std::uint16_t v) { e.writeUInt64(v); }
    static std::uint16_t decode(Decoder& d) { return d.readUInt16(); }
};
template <>
struct JsonCoder<std::uint64_t> {
    static void encode(Encoder& e, std::uint64_t v) { e.writeUInt64(v); }
    static std::uint64_t decode(Decoder& d) { return d.readUInt64(); }
};
template <>
struct JsonCoder<double> {
    static void encode(Encoder& e, double v) { e.writeDouble(v); }
    static double decode(Decoder& d) { return d.readDouble(); }
};
template <>
struct JsonCoder<std::string> {
    static void encode(Encoder& e, const std::string& v) { e.writeString(v); }
    static std::string decode(Decoder& d) { return d.readString(); }
};
template <>
struct JsonCoder<Uuid> {
    static void encode(Encoder& e, const Uuid& v) { e.writeUuid(v); }
    static Uuid decode(Decoder& d) { return d.readUuid(); }
};
template <>
struct JsonCoder<Date> {
    static void encode(Encoder& e, Date v) { e.writeDate(v); }
    static Date decode(Decoder& d) { return d.readDate(); }
};
// A point is [x, y].
template <>
struct JsonCoder<Point> {
    static void encode(Encoder& e, const Point& v);
    static Point decode(Decoder& d);
};
template <class T>
struct JsonCoder<std::vector<T>> {
    static void encode(Encoder& e, const std::vector<T>& v) { e.writeArray(v); }
    static std::vector<T> decode(Decoder& d) { return d.readArray<T>(); }
};

// A string-keyed map is an object; its keys come out sorted.
template <class T>
struct JsonCoder<std::map<std::string, T>> {
    static void encode(Encoder& e, const std::map<std::string, T>& v) {
        auto o = e.object();
        for (const auto& [key, value] : v) o.field(key, value);
    }
    static std::map<std::string, T> decode(Decoder& d) {
        auto o = d.object();
        std::map<std::string, T> result;
        for (const auto& key : o.keys()) {
            T value = o.required<T>(key);
            if (o.failed()) return {};
            result.emplace(key, std::move(value));
        }
        return result;
    }
};

namespace detail {
void failUnknownRawValue(Decoder& d, std::string_view typeName, std::string_view raw);
}

template <StringRawValues E>
struct JsonCoder<E> {
    static void encode(Encoder& e, E v) { e.writeString(rawValue(v)); }
    static E decode(Decoder& d) {
        std::string raw = d.readString();
        if (d.failed()) return E{};
        if (auto value = fromRawValue<E>(std::string_view(raw))) return *value;
        detail::failUnknownRawValue(d, RawValues<E>::typeName, raw);
        return E{};
    }
};

template <IntegerRawValues E>
struct JsonCoder<E> {
    static void encode(Encoder& e, E v) { e.writeInt64(rawValue(v)); }
    static E decode(Decoder& d) {
        std::int64_t raw = d.readInt64();
        if (d.failed()) return E{};
        if (auto value = fromRawValue<E>(raw)) return *value;
        detail::failUnknownRawValue(d, RawValues<E>::typeName, std::to_string(raw));
        return E{};
    }
};

// ---- Entry points ----------------------------------------------------------------------

enum class JsonTextStyle { compact, pretty };

namespace detail {
using DecodeFn = void (*)(Decoder&, void*);
using EncodeFn = void (*)(Encoder&, const void*);
std::optional<DecodingError> decodeValue(const Json& json, DecodeFn fn, void* out);
std::optional<DecodingError> decodeText(std::string_view text, DecodeFn fn, void* out);
std::uint64_t textsParsedCount();
std::optional<EncodingError> encodeValue(EncodeFn fn, const void* in, Json& out);
Result<std::string, EncodingError> encodeText(EncodeFn fn, const void* in, JsonTextStyle style);
std::optional<EncodingError> checkValue(EncodeFn fn, const void* in);

template <class T>
void decodeInto(Decoder& d, void* out) {
    static_cast<std::optional<T>*>(out)->emplace(JsonCoder<T>::decode(d));
}
template <class T>
void encodeFrom(Encoder& e, const void* in) {
    JsonCoder<T>::encode(e, *static_cast<const T*>(in));
}
}  // namespace detail

// How many texts this thread has handed to the parser: lets tests see that a file is read once.
std::uint64_t jsonTextsParsedOnThisThread();

template <class T>
Result<T, DecodingError> decodeJson(const Json& json) {
    std::optional<T> out;
    if (auto error = detail::decodeValue(json, &detail::decodeInto<T>, &out)) return fail(std::move(*error));
    return std::move(*out);
}

template <class T>
Result<T, DecodingError> decodeJsonText(std::string_view text) {
    std::optional<T> out;
    if (auto error = detail::decodeText(text, &detail::decodeInto<T>, &out)) return fail(std::move(*error));
    return std::move(*out);
}

// Writes into `out` (replacing it). Fails on a value the writer refuses.
template <class T>
Result<void, EncodingError> encodeJson(const T& value, Json& out) {
    if (auto error = detail::encodeValue(&detail::encodeFrom<T>, &value, out)) return fail(std::move(*error));
    return {};
}

// Keys come out sorted; pretty text is indented by two spaces.
template <class T>
Result<std::string, EncodingError> encodeJsonText(const T& value, JsonTextStyle style = JsonTextStyle::compact) {
    return detail::encodeText(&detail::encodeFrom<T>, &value, style);
}

// Walks the value as a write does, without producing text: the number a write would refuse
// (not finite), with its path. Strings are not looked at.
template <class T>
std::optional<EncodingError> findUnwritableNumber(const T& value) {
    return detail::checkValue(&detail::encodeFrom<T>, &value);
}

}  // namespace cvn
