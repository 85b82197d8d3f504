#pragma once
// One text snippet: a typed trigger replaced by its expansion.

#include <string>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn {

struct SnippetItem {
    Uuid id;
    std::string trigger;  // as typed, such as ";date"; matched at the end of the typed text
    std::string title;
    // May hold placeholders ({{date}}, {{time}}, {{isoDate}}, {{uuid}}, {{clipboard}}) that
    // the expander fills when it expands.
    std::string expansion;
    bool isEnabled = true;

    bool operator==(const SnippetItem&) const = default;
};

// Strict: all five keys are required.
template <>
struct JsonCoder<SnippetItem> {
    static void encode(Encoder& e, const SnippetItem& v);
    static SnippetItem decode(Decoder& d);
};

}  // namespace cvn
