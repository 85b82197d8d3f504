#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Models/DrawingTemplateRecord.hpp"
#include "ModelTestSupport.hpp"
#include "SectionTestSupport.hpp"

namespace cvn {
namespace {

using test::expectEveryKeyRequired;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeText;

const Uuid kShapeId = *Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");

TEST(DrawingTemplateRecord, WrittenFormAndRoundTrips) {
    const DrawingTemplateRecord zigzag{kShapeId, "Zigzag", {{0, 0}, {10.5, -3}, {20, 0}}};
    EXPECT_EQ(writeText(zigzag), R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"Zigzag",)"
                                 R"("points":[[0.0,0.0],[10.5,-3.0],[20.0,0.0]]})");
    expectRoundTrip(zigzag);

    const DrawingTemplateRecord empty{kShapeId, "Nothing yet", {}};
    EXPECT_EQ(writeText(empty), R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"Nothing yet","points":[]})");
    expectRoundTrip(empty);

    auto integers = readText<DrawingTemplateRecord>(
        R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","name":"Zigzag","points":[[0,0],[10.5,-3],[20,0]],"v":2})");
    ASSERT_TRUE(integers.ok()) << integers.error().message();
    EXPECT_EQ(*integers, zigzag);
}

TEST(DrawingTemplateRecord, StrictReadOfEveryKeyAndPoint) {
    expectEveryKeyRequired(DrawingTemplateRecord{kShapeId, "L", {{1, 2}}});
    struct Failure {
        const char* points;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {R"([{"x":1,"y":2}])", DecodingErrorKind::wrongKind, "points[0]"},
        {R"([[1,2],[3]])", DecodingErrorKind::wrongKind, "points[1]"},
        {R"([[1,2,3]])", DecodingErrorKind::wrongKind, "points[0]"},
        {R"([[1,"2"]])", DecodingErrorKind::wrongKind, "points[0][1]"},
        {R"([[1,null]])", DecodingErrorKind::valueMissing, "points[0][1]"},
        {R"([1,2])", DecodingErrorKind::wrongKind, "points[0]"},
    };
    for (const auto& f : failures) {
        expectReadFailure<DrawingTemplateRecord>(
            std::string(R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"L","points":)") + f.points + "}", f.kind,
            f.path);
    }
}

TEST(DrawingTemplateRecord, EqualityCoversEveryFieldAndPointOrder) {
    const DrawingTemplateRecord base{kShapeId, "V", {{0, 0}, {1, 1}}};
    for (const auto& other : std::vector<DrawingTemplateRecord>{
             {Uuid::random(), "V", {{0, 0}, {1, 1}}},
             {kShapeId, "v", {{0, 0}, {1, 1}}},
             {kShapeId, "V", {{1, 1}, {0, 0}}},
             {kShapeId, "V", {{0, 0}, {1, 1}, {1, 1}}},
             {kShapeId, "V", {{0, 0}, {1, 1.5}}},
         })
        EXPECT_NE(base, other) << writeText(other);
}

}  // namespace
}  // namespace cvn
