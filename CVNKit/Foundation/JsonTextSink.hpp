#pragma once
// The text an Encoder writes: JSON written as the coders go, without building a tree.
//
// Values arrive in the order the coders write them. A container stays open until a value at
// its own depth or shallower arrives (or the write ends), so coders need no closing calls. An
// object's members are written as they come; one that closes with its keys out of order has
// its key order noted, and the text is put together in that order at the end (keys compare
// bytewise, the last of equal keys wins, as in a tree of sorted keys).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn::detail {

class JsonTextSink {
public:
    JsonTextSink(bool check, JsonTextStyle style) : check_(check), pretty_(style == JsonTextStyle::pretty) {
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
        std::size_t firstMember;   // index into members_
        std::size_t bodyStart;     // offset just after the opening bracket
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
    void closeTop();

    // An object whose members came out of key order keeps its text where it is; the order is
    // noted and applied when the whole text is put together, so each byte is copied once
    // however deep it lies.
    std::size_t recordOrder(const Frame& frame);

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
    void assemble(std::string& text, std::size_t from, std::size_t to, std::size_t child) const;

    std::string assembled();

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

}  // namespace cvn::detail
