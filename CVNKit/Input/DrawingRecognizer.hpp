#pragma once
// Names the shape of one stroke drawn with the right mouse button: the unistroke template method (resample to 64
// equidistant points, rotate to the indicative angle, scale into a 250 × 250 square, centre; compare at the best
// rotation within ±45° by golden-section search) against eight built-in shapes and the user's own.
//
// A straight stroke (no point farther from the chord between its ends than a small share of its length) is scaled
// uniformly instead, its long side to 250, and compared only with templates that are straight themselves, scaled
// the same way: stretched into the square, a straight drag would pass for a checkmark. Straightness, not the box,
// decides: a long arrow or bracket is narrow yet no line, and is compared as every other stroke is, with every
// template and the square scaling of the method.
//
// Immutable after construction, so recognize() may run on any thread.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Models/DrawingTemplateRecord.hpp"

namespace cvn {

struct DrawingMatchResult {
    std::string templateName;
    double score = 0;  // 0...1, 1 for a perfect match

    bool operator==(const DrawingMatchResult&) const = default;
};

class DrawingRecognizer {
public:
    static constexpr std::array<std::string_view, 8> builtInNames = {
        "Circle", "Z", "L", "V", "Checkmark", "Caret", "ArrowRight", "ArrowLeft",
    };
    // Custom records need this many points to become templates.
    static constexpr std::size_t kMinimumTemplatePoints = 6;
    // Strokes with fewer points are never compared.
    static constexpr std::size_t kMinimumStrokePoints = 8;

    // The built-in shapes, then every custom record with enough points, in the given order (names may repeat).
    explicit DrawingRecognizer(const std::vector<DrawingTemplateRecord>& customTemplates = {});

    // The closest template, when its score reaches minimumScore. Points in drawing order, y growing downwards.
    std::optional<DrawingMatchResult> recognize(std::span<const Point> points, double minimumScore) const;

private:
    struct Template {
        std::string name;
        std::vector<Point> points;      // normalised into the square
        std::vector<Point> linePoints;  // a straight template scaled uniformly; empty for the others
    };

    static Template makeTemplate(std::string name, std::span<const Point> points);

    std::vector<Template> templates_;
};

// The steps of the method, exposed for tests.
namespace DrawingMath {

inline constexpr std::size_t kResampleCount = 64;
inline constexpr double kSquareSize = 250;
inline constexpr double kHalfDiagonal = 176.7766952966369;
inline constexpr double kSearchRange = 0.7853981633974483;       // π/4
inline constexpr double kSearchPrecision = 0.03490658503988659;  // 2°
inline constexpr double kPhi = 0.6180339887498949;
// The share of its length under which a path's farthest point from its chord makes it straight: a shaky hand's
// wander along a long drag stays below it, an arrow's barbs or a bracket's ends reach past it.
inline constexpr double kStraightStray = 0.08;

std::vector<Point> resample(std::span<const Point> points, std::size_t n);
std::vector<Point> normalize(std::span<const Point> points);
// The same, except that the path is scaled uniformly, its long side to the square's.
std::vector<Point> normalizeUniformly(std::span<const Point> points);
// The farthest distance of a point from the line through the path's ends (from its start, when they meet), over
// the path's length; 0 for a path that does not move.
double strayFromChord(std::span<const Point> points);
bool isStraight(std::span<const Point> points);
// Mean distance of points of equal index over the shorter list; infinite when either is empty.
double pathDistance(std::span<const Point> a, std::span<const Point> b);
double distanceAtBestAngle(std::span<const Point> candidate, std::span<const Point> templatePoints);

}  // namespace DrawingMath

}  // namespace cvn
