#include "CVNKit/Foundation/JsonCoding.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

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
    : value_(&value), context_(&context), link_{parent, key, 0, false, false, parent->level + 1} {}

Decoder::Decoder(const Json& value, detail::DecodingContext& context, const detail::PathLink* parent,
                 std::size_t index)
    : value_(&value), context_(&context), link_{parent, {}, index, true, false, parent->level + 1} {}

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

// ---- The text sink ---------------------------------------------------------------------
//
// Values arrive in the order the coders write them. A container stays open until a value at
// its own depth or shallower arrives (or the write ends), so coders need no closing calls. An
// object's members are written as they come; one that closes with its keys out of order has
// its key order noted, and the text is put together in that order at the end (keys compare
// bytewise, the last of equal keys wins, as in a tree of sorted keys).

namespace detail {

class JsonSink {
public:
    JsonSink(bool check, JsonTextStyle style) : check_(check), pretty_(style == JsonTextStyle::pretty) {
        if (!check) out_.reserve(64 * 1024);
    }

    bool checking() const { return check_; }

    // A value of the encoder at `depth` begins. False when that place already holds one.
    bool beginValue(int depth) {
        closeFrom(depth);
        if (frames_.empty()) {
            if (rootWritten_) return false;
            rootWritten_ = true;
            return true;
        }
        Frame& parent = frames_.back();
        if (!parent.awaiting) return false;
        parent.awaiting = false;
        return true;
    }
    void raw(std::string_view text) { out_.append(text); }
    void raw(char c) { out_.push_back(c); }
    std::string& out() { return out_; }

    void beginContainer(int depth, bool isObject) {
        out_.push_back(isObject ? '{' : '[');
        frames_.push_back(Frame{depth, isObject, false, true, 0, members_.size(), out_.size(), unplaced_.size()});
    }
    // The object of the encoder at `depth` takes a member; its value follows.
    void key(int depth, std::string_view name) {
        Frame& frame = separate(depth);
        if (frame.count > 1) {
            const Member& previous = members_.back();
            if (!(std::string_view(keys_).substr(previous.keyOffset, previous.keyLength) < name)) frame.sorted = false;
        }
        members_.push_back(Member{keys_.size(), name.size(), out_.size(), 0});
        keys_.append(name);
        writeString(name);
        out_.push_back(':');
        if (pretty_) out_.push_back(' ');
    }
    // The array of the encoder at `depth` takes an element; its value follows.
    void element(int depth) { (void)separate(depth); }
    // True when the container of the encoder at `depth` is open and takes members.
    bool isOpen(int depth, bool isObject) {
        closeFrom(depth + 1);
        return !frames_.empty() && frames_.back().depth == depth && frames_.back().isObject == isObject;
    }

    // Escapes the text; false (nothing written) when it is not UTF-8.
    bool writeString(std::string_view text, std::size_t* badIndex = nullptr);

    std::string finish() {
        closeFrom(0);
        if (!rootWritten_) return "null";
        return assembled();
    }

private:
    struct Frame {
        int depth;
        bool isObject;
        bool awaiting;  // a member was begun and its value has not come
        bool sorted;
        std::size_t count;
        std::size_t firstMember;  // index into members_
        std::size_t bodyStart;    // offset just after the opening bracket
        std::size_t unplacedMark;  // records made inside this container start there in unplaced_
    };
    struct Member {
        std::size_t keyOffset, keyLength;  // the raw key in keys_
        std::size_t start, end;            // the member's text in out_, separators excluded
    };

    void indent(int level) {
        out_.push_back('\n');
        out_.append(static_cast<std::size_t>(level) * 2, ' ');
    }
    Frame& separate(int depth) {
        closeFrom(depth + 1);
        Frame& frame = frames_.back();
        if (frame.awaiting) out_.append("null");  // a member whose coder wrote nothing
        if (frame.count > 0) {
            if (frame.isObject) members_.back().end = out_.size();
            out_.push_back(',');
        }
        if (pretty_) indent(depth + 1);
        ++frame.count;
        frame.awaiting = true;
        return frame;
    }
    void closeFrom(int depth) {
        while (!frames_.empty() && frames_.back().depth >= depth) closeTop();
    }
    void closeTop() {
        Frame frame = frames_.back();
        frames_.pop_back();
        if (frame.awaiting) out_.append("null");
        std::optional<std::size_t> reordered;
        if (frame.isObject && frame.count > 0) {
            members_.back().end = out_.size();
            if (!frame.sorted) reordered = recordOrder(frame);
            keys_.resize(members_[frame.firstMember].keyOffset);
            members_.resize(frame.firstMember);
        }
        if (frame.count > 0 && pretty_) indent(frame.depth);
        if (reordered) records_[*reordered].bodyEnd = out_.size();
        out_.push_back(frame.isObject ? '}' : ']');
    }

    // An object whose members came out of key order keeps its text where it is; the order is
    // noted and applied when the whole text is put together, so each byte is copied once
    // however deep it lies.
    std::size_t recordOrder(const Frame& frame) {
        auto first = members_.begin() + static_cast<std::ptrdiff_t>(frame.firstMember);
        auto keyOf = [&](const Member& m) { return std::string_view(keys_).substr(m.keyOffset, m.keyLength); };
        Record record{frame.bodyStart, 0, members_.back().end, frame.depth, ordered_.size(), 0};
        // Objects have few members: an insertion sort, stable and without a buffer.
        for (auto it = first + 1; it < members_.end(); ++it) {
            Member moving = *it;
            auto hole = it;
            while (hole > first && keyOf(moving) < keyOf(*(hole - 1))) {
                *hole = *(hole - 1);
                --hole;
            }
            *hole = moving;
        }
        for (auto it = first; it != members_.end(); ++it) {
            auto next = it + 1;
            if (next != members_.end() && keyOf(*next) == keyOf(*it)) continue;  // a later one of the same key wins
            ordered_.push_back({it->start, it->end});
        }
        record.memberCount = ordered_.size() - record.firstMember;
        // The reordered objects made inside this one, in the order of the text, are its children.
        for (std::size_t i = frame.unplacedMark; i < unplaced_.size(); ++i) {
            if (i + 1 < unplaced_.size()) records_[unplaced_[i]].nextSibling = unplaced_[i + 1];
        }
        if (frame.unplacedMark < unplaced_.size()) record.firstChild = unplaced_[frame.unplacedMark];
        unplaced_.resize(frame.unplacedMark);
        records_.push_back(record);
        unplaced_.push_back(records_.size() - 1);
        return records_.size() - 1;
    }

    struct Record {
        std::size_t bodyStart;  // just after "{"
        std::size_t bodyEnd;    // at "}"
        std::size_t tailStart;  // where the last member written ends
        int depth;
        std::size_t firstMember, memberCount;  // in ordered_, in key order
        std::size_t firstChild = kNone, nextSibling = kNone;
    };
    struct Range {
        std::size_t start, end;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Copies out_[from, to) into `text`, each reordered object inside in its key order.
    void assemble(std::string& text, std::size_t from, std::size_t to, std::size_t child) const {
        std::size_t at = from;
        for (; child != kNone; child = records_[child].nextSibling) {
            const Record& r = records_[child];
            if (r.bodyStart >= to) break;  // children come in the order of the text
            if (r.bodyStart < from) continue;
            text.append(out_, at, r.bodyStart - at);
            for (std::size_t i = 0; i < r.memberCount; ++i) {
                const Range& m = ordered_[r.firstMember + i];
                if (i > 0) text.push_back(',');
                if (pretty_) {
                    text.push_back('\n');
                    text.append(static_cast<std::size_t>(r.depth + 1) * 2, ' ');
                }
                assemble(text, m.start, m.end, r.firstChild);
            }
            at = r.tailStart;
            text.append(out_, at, r.bodyEnd - at);
            at = r.bodyEnd;
        }
        text.append(out_, at, to - at);
    }

    std::string assembled() {
        if (records_.empty()) return std::move(out_);
        for (std::size_t i = 0; i + 1 < unplaced_.size(); ++i) records_[unplaced_[i]].nextSibling = unplaced_[i + 1];
        const std::size_t rootChild = unplaced_.empty() ? kNone : unplaced_.front();
        std::string text;
        text.reserve(out_.size());
        assemble(text, 0, out_.size(), rootChild);
        return text;
    }

    bool check_;
    bool pretty_;
    bool rootWritten_ = false;
    std::string out_;
    std::string keys_;
    std::vector<Frame> frames_;
    std::vector<Member> members_;
    std::vector<Record> records_;
    std::vector<Range> ordered_;
    std::vector<std::size_t> unplaced_;  // records not yet inside a reordered object, in text order
};

namespace {
// Bytes of the UTF-8 sequence that starts with `lead`, 0 for a byte that cannot start one.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
bool validSequence(const unsigned char* p, int length) {
    for (int i = 1; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80) return false;
    if (length == 3) {
        if (p[0] == 0xE0 && p[1] < 0xA0) return false;
        if (p[0] == 0xED && p[1] > 0x9F) return false;
    } else if (length == 4) {
        if (p[0] == 0xF0 && p[1] < 0x90) return false;
        if (p[0] == 0xF4 && p[1] > 0x8F) return false;
    }
    return true;
}
}  // namespace

bool JsonSink::writeString(std::string_view text, std::size_t* badIndex) {
    static constexpr char hex[] = "0123456789abcdef";
    const std::size_t mark = out_.size();
    out_.push_back('"');
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t plainFrom = 0;
    auto flush = [&](std::size_t upTo) { out_.append(text.data() + plainFrom, upTo - plainFrom); };
    for (std::size_t i = 0; i < n;) {
        unsigned char c = bytes[i];
        if (c >= 0x80) {
            int length = sequenceLength(c);
            if (length == 0 || i + static_cast<std::size_t>(length) > n || !validSequence(bytes + i, length)) {
                out_.resize(mark);
                if (badIndex) *badIndex = i;
                return false;
            }
            i += static_cast<std::size_t>(length);
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        flush(i);
        switch (c) {
            case '"':
                out_.append("\\\"");
                break;
            case '\\':
                out_.append("\\\\");
                break;
            case '\b':
                out_.append("\\b");
                break;
            case '\f':
                out_.append("\\f");
                break;
            case '\n':
                out_.append("\\n");
                break;
            case '\r':
                out_.append("\\r");
                break;
            case '\t':
                out_.append("\\t");
                break;
            default:
                out_.append("\\u00");
                out_.push_back(hex[c >> 4]);
                out_.push_back(hex[c & 0xF]);
        }
        plainFrom = ++i;
    }
    flush(n);
    out_.push_back('"');
    return true;
}

}  // namespace detail

// ---- Encoder ---------------------------------------------------------------------------

Encoder::Encoder(detail::JsonSink& sink, detail::EncodingContext& context, const detail::PathLink* parent,
                 std::string_view key)
    : sink_(&sink), context_(&context), link_{parent, key, 0, false, false, parent->level + 1} {}

Encoder::Encoder(detail::JsonSink& sink, detail::EncodingContext& context, const detail::PathLink* parent,
                 std::size_t index)
    : sink_(&sink), context_(&context), link_{parent, {}, index, true, false, parent->level + 1} {}

void Encoder::fail(std::string description) {
    if (context_->error) return;
    context_->error = EncodingError{path(), std::move(description)};
}

namespace {
// Begins a scalar at the encoder's place; false when nothing is to be written.
bool beginScalar(Encoder& e, detail::JsonSink& sink) {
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
    writeString(value.string());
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

Result<Json, DecodingError> parseText(std::string_view text) {
    ++textsParsed;
    // The parser takes a NUL byte for the end of the text; JSON has no place for one (inside a
    // string it must be escaped), so one anywhere makes the whole text invalid.
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
        return fail(DecodingError{DecodingErrorKind::invalidJson,
                                  {},
                                  "The given data was not valid JSON: syntax error at byte " + std::to_string(nul + 1) +
                                      ": unexpected NUL byte."});
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        return fail(DecodingError{
            DecodingErrorKind::invalidJson, {}, std::string("The given data was not valid JSON: ") + e.what()});
    }
}

std::optional<DecodingError> decodeText(std::string_view text, DecodeFn fn, void* out) {
    auto json = parseText(text);
    if (!json) return json.error();
    return decodeValue(*json, fn, out);
}

std::optional<EncodingError> encodeValue(EncodeFn fn, const void* in, Json& out) {
    auto text = encodeText(fn, in, JsonTextStyle::compact);
    if (!text) return text.error();
    out = Json::parse(*text);
    return std::nullopt;
}

Result<std::string, EncodingError> encodeText(EncodeFn fn, const void* in, JsonTextStyle style) {
    EncodingContext context;
    JsonSink sink(false, style);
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
    JsonSink sink(true, JsonTextStyle::compact);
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
