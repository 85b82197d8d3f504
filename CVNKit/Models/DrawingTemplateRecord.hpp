#pragma once
// A user-recorded drawing shape, matched by the drawing recogniser next to its own shapes.

#include <string>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn {

struct DrawingTemplateRecord {
    Uuid id;
    std::string name;  // what drawing triggers refer to; need not be unique
    // In drawing order; any number is kept (the recogniser uses records of six or more).
    std::vector<Point> points;

    bool operator==(const DrawingTemplateRecord&) const = default;
};

// Strict: all three keys are required; each point is an [x, y] array.
template <>
struct JsonCoder<DrawingTemplateRecord> {
    static void encode(Encoder& e, const DrawingTemplateRecord& v);
    static DrawingTemplateRecord decode(Decoder& d);
};

}  // namespace cvn
