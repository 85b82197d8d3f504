#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "CVNKit/Input/DrawingRecognizer.hpp"

namespace cvn {
namespace {

// The built-in shapes as drawn, y growing downwards.
std::vector<Point> circle() {
    std::vector<Point> points;
    for (int i = 0; i <= 24; ++i) {
        const double a = i / 24.0 * 2 * std::numbers::pi;
        points.push_back({100 + 80 * std::cos(a), 100 + 80 * std::sin(a)});
    }
    return points;
}

const std::vector<std::pair<std::string, std::vector<Point>>>& shapes() {
    static const std::vector<std::pair<std::string, std::vector<Point>>> all = {
        {"Circle", circle()},
        {"Z", {{20, 20}, {100, 20}, {180, 20}, {100, 100}, {20, 180}, {100, 180}, {180, 180}}},
        {"L", {{40, 20}, {40, 100}, {40, 180}, {110, 180}, {180, 180}}},
        {"V", {{20, 30}, {60, 110}, {100, 180}, {140, 110}, {180, 30}}},
        {"Checkmark", {{20, 110}, {50, 150}, {75, 180}, {120, 110}, {180, 30}}},
        {"Caret", {{20, 170}, {60, 100}, {100, 30}, {140, 100}, {180, 170}}},
        {"ArrowRight", {{40, 20}, {100, 60}, {160, 100}, {100, 140}, {40, 180}}},
        {"ArrowLeft", {{160, 20}, {100, 60}, {40, 100}, {100, 140}, {160, 180}}},
    };
    return all;
}

// `perSegment` points on every segment, moved and scaled as a user's stroke would be.
std::vector<Point> dense(const std::vector<Point>& points, int perSegment = 12, double scale = 1.7,
                         Point offset = {300, 40}) {
    std::vector<Point> result;
    for (std::size_t i = 1; i < points.size(); ++i) {
        for (int k = 0; k < perSegment; ++k) {
            const double f = static_cast<double>(k) / perSegment;
            const Point p{points[i - 1].x + f * (points[i].x - points[i - 1].x),
                          points[i - 1].y + f * (points[i].y - points[i - 1].y)};
            result.push_back({offset.x + scale * p.x, offset.y + scale * p.y});
        }
    }
    const Point last = points.back();
    result.push_back({offset.x + scale * last.x, offset.y + scale * last.y});
    return result;
}

DrawingTemplateRecord record(std::string name, std::vector<Point> points) {
    return DrawingTemplateRecord{Uuid::random(), std::move(name), std::move(points)};
}

// A shape none of the built-ins resembles: three rungs of a ladder drawn as one zig-zag.
const std::vector<Point> kZigZag = {{20, 20}, {180, 20}, {20, 100}, {180, 100}, {20, 180}, {180, 180}};

TEST(DrawingRecognizer, BuiltInNamesInOrder) {
    ASSERT_EQ(DrawingRecognizer::builtInNames.size(), shapes().size());
    for (std::size_t i = 0; i < shapes().size(); ++i) EXPECT_EQ(DrawingRecognizer::builtInNames[i], shapes()[i].first);
}

TEST(DrawingRecognizer, ADenseCopyOfEachBuiltInShapeScoresCloseToOneForItsName) {
    const DrawingRecognizer recognizer;
    for (const auto& [name, points] : shapes()) {
        auto result = recognizer.recognize(dense(points), 0.72);
        ASSERT_TRUE(result) << name;
        EXPECT_EQ(result->templateName, name);
        EXPECT_GT(result->score, 0.97) << name;
        EXPECT_LE(result->score, 1.0) << name;
    }
}

TEST(DrawingRecognizer, SevenPointsNeverMatchAndEightAreCompared) {
    const DrawingRecognizer recognizer;
    std::vector<Point> z = shapes()[1].second;
    ASSERT_EQ(z.size(), 7u);
    EXPECT_FALSE(recognizer.recognize(z, 0));
    z.insert(z.end() - 1, Point{140, 180});  // on the last stroke: the same path
    auto result = recognizer.recognize(z, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->templateName, "Z");
    EXPECT_GT(result->score, 0.97);
}

TEST(DrawingRecognizer, DrawingOrderMatters) {
    auto ccw = circle();
    std::reverse(ccw.begin(), ccw.end());
    const auto circleTemplate = DrawingMath::normalize(circle());
    auto score = [&](const std::vector<Point>& stroke) {
        return 1 - DrawingMath::distanceAtBestAngle(DrawingMath::normalize(dense(stroke)), circleTemplate) /
                       DrawingMath::kHalfDiagonal;
    };
    const double clockwise = score(circle());
    const double counterClockwise = score(ccw);
    EXPECT_GT(clockwise, 0.97);
    EXPECT_LT(counterClockwise, 0.6);
    // And so the counter-clockwise circle is not taken for a circle at the application's minimum.
    auto result = DrawingRecognizer().recognize(dense(ccw), 0.72);
    EXPECT_TRUE(!result || result->templateName != "Circle");
}

TEST(DrawingRecognizer, AScoreExactlyAtTheMinimumIsAccepted) {
    const DrawingRecognizer recognizer;
    const auto stroke = dense(shapes()[3].second, 5, 1.0, {7, 9});
    auto free = recognizer.recognize(stroke, 0);
    ASSERT_TRUE(free);
    auto atMinimum = recognizer.recognize(stroke, free->score);
    ASSERT_TRUE(atMinimum);
    EXPECT_EQ(*atMinimum, *free);
    EXPECT_FALSE(recognizer.recognize(stroke, std::nextafter(free->score, 2.0)));
}

TEST(DrawingRecognizer, CustomTemplatesNeedSixPoints) {
    const auto drawn = dense(kZigZag);

    const DrawingRecognizer withSix({record("Ladder", kZigZag)});
    auto six = withSix.recognize(drawn, 0.72);
    ASSERT_TRUE(six);
    EXPECT_EQ(six->templateName, "Ladder");
    EXPECT_GT(six->score, 0.97);

    std::vector<Point> five(kZigZag.begin(), kZigZag.end() - 1);
    const DrawingRecognizer withFive({record("Ladder", five)});
    auto fiveResult = withFive.recognize(dense(five), 0);
    ASSERT_TRUE(fiveResult);  // some built-in shape is always nearest
    EXPECT_NE(fiveResult->templateName, "Ladder");

    const DrawingRecognizer withEmpty({record("Nothing", {})});
    auto emptyResult = withEmpty.recognize(drawn, 0);
    ASSERT_TRUE(emptyResult);
    EXPECT_NE(emptyResult->templateName, "Nothing");
}

TEST(DrawingRecognizer, ACustomTemplateNamedLikeABuiltInIsASeparateTemplate) {
    const DrawingRecognizer recognizer({record("Circle", kZigZag), record("Ladder", kZigZag)});
    // The zig-zag is the custom "Circle"; on the tie with the later "Ladder" the earlier template stays.
    auto zig = recognizer.recognize(dense(kZigZag), 0.72);
    ASSERT_TRUE(zig);
    EXPECT_EQ(zig->templateName, "Circle");
    EXPECT_GT(zig->score, 0.97);
    // The real circle still matches the built-in one.
    auto round = recognizer.recognize(dense(circle()), 0.72);
    ASSERT_TRUE(round);
    EXPECT_EQ(round->templateName, "Circle");
}

TEST(DrawingRecognizer, StraightAndMotionlessStrokesStayFinite) {
    // Straight strokes are compared with line-like templates only: the recogniser has one.
    const DrawingRecognizer recognizer({record("Line", {{0, 0}, {30, 0}, {60, 0}, {90, 0}, {120, 0}, {150, 0}})});
    std::vector<Point> horizontal, vertical, still;
    for (int i = 0; i < 20; ++i) {
        horizontal.push_back({10.0 * i, 50});
        vertical.push_back({50, 10.0 * i});
        still.push_back({120, 80});
    }
    for (const auto& stroke : {horizontal, vertical, still}) {
        for (const auto& p : DrawingMath::normalize(stroke)) {
            ASSERT_TRUE(std::isfinite(p.x));
            ASSERT_TRUE(std::isfinite(p.y));
        }
        auto result = recognizer.recognize(stroke, 0);
        ASSERT_TRUE(result);
        EXPECT_TRUE(std::isfinite(result->score));
        EXPECT_GE(result->score, 0);
        EXPECT_LE(result->score, 1);
    }
}

// An ordinary right-button drag is nearly a line: it must not fire a drawing rule at the program's minimum score.
TEST(DrawingRecognizer, StraightDragsMatchOnlyLineLikeTemplates) {
    std::vector<Point> horizontal, wobbly, diagonal, slightlyBent;
    for (int i = 0; i < 20; ++i) {
        horizontal.push_back({400 + 12.0 * i, 300});
        wobbly.push_back({400 + 15.0 * i, 300 + (i % 3) * 2.0});
        diagonal.push_back({100 + 9.0 * i, 500 - 7.0 * i});
        slightlyBent.push_back({50 + 10.0 * i, 80 + 0.004 * (i - 10) * (i - 10) * 10});
    }
    const DrawingRecognizer builtIns;
    for (const auto& stroke : {horizontal, wobbly, diagonal, slightlyBent}) {
        EXPECT_FALSE(builtIns.recognize(stroke, 0.72))
            << builtIns.recognize(stroke, 0)->templateName << " " << builtIns.recognize(stroke, 0)->score;
    }
    // A line the user recorded is a line-like template: drags match it.
    const DrawingRecognizer withLine({record("Swipe", {{0, 0}, {40, 1}, {80, 0}, {120, 2}, {160, 1}, {200, 0}})});
    for (const auto& stroke : {horizontal, wobbly, diagonal, slightlyBent}) {
        auto result = withLine.recognize(stroke, 0.72);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->templateName, "Swipe");
        EXPECT_GT(result->score, 0.9);
    }
}

// Strokes with two real dimensions are compared exactly as the square scaling always compared them.
TEST(DrawingRecognizer, TwoDimensionalStrokesScoreExactlyAsBefore) {
    std::vector<std::vector<Point>> strokes;
    for (const auto& [name, points] : shapes()) {
        strokes.push_back(dense(points));
        // Squashed to 0.35 of its height: flat, yet above the line limit.
        std::vector<Point> flat;
        for (const auto& p : dense(points, 5)) flat.push_back({p.x, 0.35 * p.y});
        strokes.push_back(flat);
    }
    strokes.push_back(dense(kZigZag));
    const std::vector<DrawingTemplateRecord> custom = {record("Ladder", kZigZag)};
    const DrawingRecognizer recognizer(custom);
    std::vector<std::pair<std::string, std::vector<Point>>> references = shapes();
    references.emplace_back("Ladder", kZigZag);
    for (const auto& stroke : strokes) {
        ASSERT_FALSE(DrawingMath::isStraight(stroke));
        const auto candidate = DrawingMath::normalize(stroke);
        std::string bestName;
        double best = std::numeric_limits<double>::infinity();
        for (const auto& [name, points] : references) {
            const double d = DrawingMath::distanceAtBestAngle(candidate, DrawingMath::normalize(points));
            if (d < best) {
                best = d;
                bestName = name;
            }
        }
        auto result = recognizer.recognize(stroke, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->templateName, bestName);
        EXPECT_EQ(result->score, std::max(0.0, 1 - best / DrawingMath::kHalfDiagonal));
    }
}

// Scaled per axis and moved, as the same gesture drawn again comes out.
std::vector<Point> redrawn(const std::vector<Point>& points, double sx, double sy, Point offset, int perSegment = 10) {
    std::vector<Point> stretched;
    for (const auto& p : points) stretched.push_back({sx * p.x, sy * p.y});
    return dense(stretched, perSegment, 1.0, offset);
}

// Gestures a user records that are long and narrow yet no line.
// An arrow drawn left to right: the shaft, the upper barb, back to the tip, the lower barb.
const std::vector<Point> kArrow = {{0, 0}, {200, 0}, {400, 0}, {370, -34}, {400, 0}, {370, 34}};
const std::vector<Point> kBracket = {{40, 0}, {0, 0}, {0, 150}, {0, 300}, {40, 300}};
const std::vector<Point> kBrace = {{36, 0}, {18, 15}, {18, 135}, {0, 150}, {18, 165}, {18, 285}, {36, 300}};

// What a line is follows from how straight the stroke is, not from its box. Recorded a little wider than they are
// drawn again, the narrow gestures once fell on the two sides of a box ratio and found nothing.
TEST(DrawingRecognizer, StraightnessNotTheBoxMakesALine) {
    std::vector<Point> wavy, hooked, drifting;
    for (int i = 0; i < 40; ++i) {
        wavy.push_back({400 + 8.0 * i, 300 + 7 * std::sin(i / 2.5)});
        drifting.push_back({100 + 7.0 * i, 200 + 0.5 * i + 4 * std::sin(i * 1.7)});
    }
    for (int i = 0; i < 30; ++i) hooked.push_back({50 + 10.0 * i, 400});
    for (int i = 1; i <= 4; ++i) hooked.push_back({340.0 + 3 * i, 400.0 - 4 * i});  // the flick as the button lets go
    const std::vector<DrawingTemplateRecord> recorded = {
        record("Arrow", redrawn(kArrow, 1, 1.8, {0, 0}, 3)),      // 400 × 122
        record("Bracket", redrawn(kBracket, 2.5, 1, {0, 0}, 3)),  // 100 × 300
        record("Brace", redrawn(kBrace, 2.8, 1, {0, 0}, 3)),      // 100 × 300
    };
    const DrawingRecognizer builtIns;
    const DrawingRecognizer withRecorded(recorded);
    std::vector<std::pair<std::string, std::vector<Point>>> references = shapes();
    for (const auto& r : recorded) references.emplace_back(r.name, r.points);

    enum class Expect { nothing, named, asTheMethodScores };
    struct Case {
        const char* what;
        std::vector<Point> stroke;
        const DrawingRecognizer& recognizer;
        Expect expect;
        std::string name = {};
    };
    const std::vector<Case> cases = {
        // Straight drags: uniform scaling, line-like templates only, so no shape at the program's minimum.
        {"wavy drag", wavy, builtIns, Expect::nothing},
        {"drifting drag", drifting, builtIns, Expect::nothing},
        {"drag with a flick at the end", hooked, builtIns, Expect::nothing},
        {"wavy drag among recorded gestures", wavy, withRecorded, Expect::nothing},
        // Narrow recorded gestures drawn again, narrower than recorded: each finds its own template.
        {"arrow", redrawn(kArrow, 1.2, 1.1, {50, 300}), withRecorded, Expect::named, "Arrow"},           // 480 × 75
        {"bracket", redrawn(kBracket, 1.6, 1.2, {500, 20}), withRecorded, Expect::named, "Bracket"},     // 64 × 360
        {"brace", redrawn(kBrace, 1.8, 1.1, {200, 40}), withRecorded, Expect::named, "Brace"},           // 65 × 330
        {"arrow as recorded", redrawn(kArrow, 1, 1.8, {10, 10}), withRecorded, Expect::named, "Arrow"},  // 400 × 122
        // Strokes with two real dimensions, and the narrow ones too: the method's own scores, every template.
        {"circle", dense(circle()), withRecorded, Expect::asTheMethodScores},
        {"checkmark", dense(shapes()[4].second), withRecorded, Expect::asTheMethodScores},
        {"flat caret", redrawn(shapes()[5].second, 1, 0.35, {0, 0}, 5), withRecorded, Expect::asTheMethodScores},
        {"bracket", redrawn(kBracket, 1.6, 1.2, {500, 20}), withRecorded, Expect::asTheMethodScores},
        {"narrow arrow among the built-ins", redrawn(kArrow, 1.2, 1.1, {50, 300}), builtIns, Expect::asTheMethodScores},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool straight = DrawingMath::isStraight(c.stroke);
        auto result = c.recognizer.recognize(c.stroke, 0.72);
        switch (c.expect) {
            case Expect::nothing:
                EXPECT_TRUE(straight) << DrawingMath::strayFromChord(c.stroke);
                EXPECT_FALSE(result) << result->templateName << " " << result->score;
                break;
            case Expect::named:
                EXPECT_FALSE(straight) << DrawingMath::strayFromChord(c.stroke);
                ASSERT_TRUE(result);
                EXPECT_EQ(result->templateName, c.name);
                EXPECT_GT(result->score, 0.85);
                break;
            case Expect::asTheMethodScores: {
                EXPECT_FALSE(straight) << DrawingMath::strayFromChord(c.stroke);
                const auto candidate = DrawingMath::normalize(c.stroke);
                const std::size_t count = &c.recognizer == &builtIns ? shapes().size() : references.size();
                std::string bestName;
                double best = std::numeric_limits<double>::infinity();
                for (std::size_t i = 0; i < count; ++i) {
                    const double d =
                        DrawingMath::distanceAtBestAngle(candidate, DrawingMath::normalize(references[i].second));
                    if (d < best) {
                        best = d;
                        bestName = references[i].first;
                    }
                }
                auto free = c.recognizer.recognize(c.stroke, 0);
                ASSERT_TRUE(free);
                EXPECT_EQ(free->templateName, bestName);
                EXPECT_EQ(free->score, std::max(0.0, 1 - best / DrawingMath::kHalfDiagonal));
                break;
            }
        }
    }
}

TEST(DrawingMath, StrayFromTheChordOverTheLength) {
    // An L of legs 30 and 40: the corner lies 24 from the hypotenuse, over a length of 70.
    EXPECT_NEAR(DrawingMath::strayFromChord(std::vector<Point>{{0, 0}, {0, 30}, {40, 30}}), 24.0 / 70, 1e-12);
    EXPECT_EQ(DrawingMath::strayFromChord(std::vector<Point>{{5, 5}, {50, 50}, {100, 100}}), 0);
    // Ends that meet: the farthest point from the start, here the far side of a square of side 10.
    EXPECT_NEAR(DrawingMath::strayFromChord(std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}),
                std::sqrt(200.0) / 40, 1e-12);
    EXPECT_EQ(DrawingMath::strayFromChord(std::vector<Point>{{3, 3}, {3, 3}}), 0);
    EXPECT_TRUE(DrawingMath::isStraight(std::vector<Point>{{0, 0}, {50, 3.9}, {100, 0}}));   // 3.9 / 100.3
    EXPECT_FALSE(DrawingMath::isStraight(std::vector<Point>{{0, 0}, {50, 8.5}, {100, 0}}));  // 8.5 / 101.4
}

TEST(DrawingMath, ResamplingGivesEquidistantPointsAlongThePath) {
    // An L of length 63 + 63 walked in uneven steps: 64 points, 2 apart, ending at the last point.
    std::vector<Point> path = {{0, 0}, {10, 0}, {11, 0}, {63, 0}, {63, 40}, {63, 63}};
    auto points = DrawingMath::resample(path, 64);
    ASSERT_EQ(points.size(), 64u);
    EXPECT_EQ(points.front(), (Point{0, 0}));
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double step = std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
        // Across the corner the straight-line distance is shorter than the walked one.
        if (points[i - 1].x < 63 && points[i].y > 0) continue;
        EXPECT_NEAR(step, 2.0, 1e-9) << i;
    }
    EXPECT_NEAR(points.back().x, 63, 1e-9);
    EXPECT_NEAR(points.back().y, 63, 1e-9);

    // No movement at all: copies of the first point.
    auto still = DrawingMath::resample(std::vector<Point>{{5, 5}, {5, 5.0005}}, 4);
    EXPECT_EQ(still, (std::vector<Point>(4, Point{5, 5})));
}

TEST(DrawingMath, PathDistanceOverTheShorterListAndInfiniteWhenEmpty) {
    const std::vector<Point> a = {{0, 0}, {1, 0}, {5, 5}};
    const std::vector<Point> b = {{0, 3}, {1, 4}};
    EXPECT_DOUBLE_EQ(DrawingMath::pathDistance(a, b), 3.5);
    EXPECT_EQ(DrawingMath::pathDistance(a, {}), std::numeric_limits<double>::infinity());
}

TEST(DrawingMath, NormalisedPathsAreCentredAndScaledIntoTheSquare) {
    const auto points = DrawingMath::normalize(dense(shapes()[2].second));
    ASSERT_EQ(points.size(), DrawingMath::kResampleCount);
    double cx = 0, cy = 0, minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& p : points) {
        cx += p.x;
        cy += p.y;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(cx / 64, 0, 1e-9);
    EXPECT_NEAR(cy / 64, 0, 1e-9);
    EXPECT_NEAR(maxX - minX, 250, 1e-9);
    EXPECT_NEAR(maxY - minY, 250, 1e-9);
    // The indicative angle is zero: the first point lies on the negative x axis from the centroid.
    EXPECT_NEAR(points.front().y, 0, 1e-9);
    EXPECT_LT(points.front().x, 0);
}

}  // namespace
}  // namespace cvn
