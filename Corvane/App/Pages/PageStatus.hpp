#pragma once
// A page's status line as its twin holds it: what the last completed action said, success or failure. Absent until
// an action completes; each completed action replaces it, and no timer clears it. The page draws it with the kit's
// StatusLine (an emerald check or an amber warning before the text).
#include <string>
#include <utility>

namespace cvn {

struct PageStatus {
    enum class Kind { success, failure };
    Kind kind = Kind::success;
    std::string text;

    static PageStatus success(std::string text) { return {Kind::success, std::move(text)}; }
    static PageStatus failure(std::string text) { return {Kind::failure, std::move(text)}; }
    bool operator==(const PageStatus&) const = default;
};

}  // namespace cvn
