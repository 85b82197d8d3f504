#pragma once
// The text an Encoder writes: JSON written as the coders go, without building a tree.
//
// Values arrive in the order the coders write them. A container stays open until a value at
// its own depth or shallower arrives (or the write ends), so coders need no closing calls. An
// object's members are written as they come; one that closes with its keys out of order has
// its key order noted, and the text is put together in that order at the end (keys compare
// bytewise, the last of equal keys wins, as in a tree of sorted keys).

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn::detail {

class JsonTextSink {
    struct Buffers;

    // The text as it is written: appends without the checks and fills of a std::string, which add up over the
    // many short pieces of a document.
    class TextBuffer {
    public:
        std::size_t size() const { return size_; }
        std::size_t capacity() const { return capacity_; }
        const char* data() const { return data_.get(); }
        void clear() { size_ = 0; }
        void resize(std::size_t smaller) { size_ = smaller; }  // only ever shortens
        void push_back(char c) {
            if (size_ == capacity_) grow(1);
            data_[size_++] = c;
        }
        void append(const char* text, std::size_t n) {
            if (capacity_ - size_ < n) grow(n);
            if (n > 0) std::memcpy(data_.get() + size_, text, n);
            size_ += n;
        }
        void append(std::string_view text) { append(text.data(), text.size()); }
        void append(std::size_t n, char c) {
            if (capacity_ - size_ < n) grow(n);
            std::memset(data_.get() + size_, c, n);
            size_ += n;
        }

    private:
        void grow(std::size_t more) {
            const std::size_t wanted = std::max({capacity_ * 2, size_ + more, std::size_t(64 * 1024)});
            std::unique_ptr<char[]> bigger(new char[wanted]);
            if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
            data_ = std::move(bigger);
            capacity_ = wanted;
        }
        std::unique_ptr<char[]> data_;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

public:
    JsonTextSink(bool check, JsonTextStyle style) : JsonTextSink(check, style, acquire()) {}
    ~JsonTextSink();
    JsonTextSink(const JsonTextSink&) = delete;
    JsonTextSink& operator=(const JsonTextSink&) = delete;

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
    JsonTextSink(bool check, JsonTextStyle style, Buffers* buffers);
    // The thread's buffers, emptied but with the room they had, so a save does not grow and fault in its text
    // afresh each time; a write begun while another is under way on the thread gets buffers of its own.
    static Buffers* acquire();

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

    struct Buffers {
        TextBuffer out;
        std::string keys;
        std::vector<Frame> frames;
        std::vector<Member> members;
        std::vector<Record> records;
        std::vector<Range> ordered;
        std::vector<std::size_t> unplaced;
        bool inUse = false;
    };

    bool check_;
    bool pretty_;
    bool rootWritten_ = false;
    std::unique_ptr<Buffers> own_;  // none: the thread's
    Buffers& buffers_;
    TextBuffer& out_;
    std::string& keys_;
    std::vector<Frame>& frames_;
    std::vector<Member>& members_;
    std::vector<Record>& records_;
    std::vector<Range>& ordered_;
    std::vector<std::size_t>& unplaced_;  // records not yet inside a reordered object, in text order
};

}  // namespace cvn::detail
