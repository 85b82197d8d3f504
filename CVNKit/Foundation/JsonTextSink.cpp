#include "CVNKit/Foundation/JsonTextSink.hpp"

#include <array>
#include <optional>

namespace cvn::detail {

namespace {
// Past this, the room a write took is given back rather than kept for the next one.
constexpr std::size_t kKeptRoom = 8 * 1024 * 1024;
}  // namespace

JsonTextSink::JsonTextSink(bool check, JsonTextStyle style, Buffers* buffers)
    : check_(check),
      pretty_(style == JsonTextStyle::pretty),
      own_(buffers->inUse ? nullptr : buffers),
      buffers_(*buffers),
      out_(buffers->out),
      keys_(buffers->keys),
      frames_(buffers->frames),
      members_(buffers->members),
      records_(buffers->records),
      ordered_(buffers->ordered),
      unplaced_(buffers->unplaced) {}

JsonTextSink::Buffers* JsonTextSink::acquire() {
    thread_local Buffers shared;
    if (shared.inUse) return new Buffers();
    shared.inUse = true;
    return &shared;
}

JsonTextSink::~JsonTextSink() {
    if (own_) return;
    if (out_.capacity() > kKeptRoom) {
        buffers_ = Buffers();
        return;
    }
    out_.clear();
    keys_.clear();
    frames_.clear();
    members_.clear();
    records_.clear();
    ordered_.clear();
    unplaced_.clear();
    buffers_.inUse = false;
}

void JsonTextSink::closeTop() {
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

std::size_t JsonTextSink::recordOrder(const Frame& frame) {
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

void JsonTextSink::assemble(std::string& text, std::size_t from, std::size_t to, std::size_t child) const {
    std::size_t at = from;
    for (; child != kNone; child = records_[child].nextSibling) {
        const Record& r = records_[child];
        if (r.bodyStart >= to) break;  // children come in the order of the text
        if (r.bodyStart < from) continue;
        text.append(out_.data() + at, r.bodyStart - at);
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
        text.append(out_.data() + at, r.bodyEnd - at);
        at = r.bodyEnd;
    }
    text.append(out_.data() + at, to - at);
}

std::string JsonTextSink::assembled() {
    // The buffer keeps its room for the next write: the text goes out as a copy of its own size.
    if (records_.empty()) return std::string(out_.data(), out_.size());
    for (std::size_t i = 0; i + 1 < unplaced_.size(); ++i) records_[unplaced_[i]].nextSibling = unplaced_[i + 1];
    const std::size_t rootChild = unplaced_.empty() ? kNone : unplaced_.front();
    std::string text;
    text.reserve(out_.size());
    assemble(text, 0, out_.size(), rootChild);
    return text;
}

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

// Bytes that a string cannot hold as they are: control characters, the quote and the backslash, and the
// beginnings of multi-byte sequences, which are checked.
constexpr std::array<bool, 256> kNeedsCare = [] {
    std::array<bool, 256> care{};
    for (int c = 0; c < 256; ++c) care[static_cast<std::size_t>(c)] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return care;
}();

bool JsonTextSink::writeString(std::string_view text, std::size_t* badIndex) {
    static constexpr char hex[] = "0123456789abcdef";
    const std::size_t mark = out_.size();
    out_.push_back('"');
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t plainFrom = 0;
    auto flush = [&](std::size_t upTo) { out_.append(text.data() + plainFrom, upTo - plainFrom); };
    for (std::size_t i = 0; i < n;) {
        // Runs of plain ASCII, the common case, pass without a test per kind of byte.
        while (i < n && !kNeedsCare[bytes[i]]) ++i;
        if (i == n) break;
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

}  // namespace cvn::detail
