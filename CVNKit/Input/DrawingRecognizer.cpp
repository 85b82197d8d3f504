#include "CVNKit/Input/DrawingRecognizer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace cvn {

namespace DrawingMath {

namespace {

double distance(Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

double pathLength(std::span<const Point> points) {
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) length += distance(points[i - 1], points[i]);
    return length;
}

Point centroid(std::span<const Point> points) {
    double x = 0;
    double y = 0;
    for (const auto& p : points) {
        x += p.x;
        y += p.y;
    }
    const auto n = static_cast<double>(points.size());
    return {x / n, y / n};
}

void rotateInPlace(std::vector<Point>& points, Point c, double angle) {
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    for (auto& p : points) {
        const double dx = p.x - c.x;
        const double dy = p.y - c.y;
        p = {dx * cosA - dy * sinA + c.x, dx * sinA + dy * cosA + c.y};
    }
}

// The candidate rotated by `angle` about its centroid, compared with the template point by point.
double distanceAtAngle(std::span<const Point> candidate, Point c, double angle, std::span<const Point> templatePoints) {
    const std::size_t n = std::min(candidate.size(), templatePoints.size());
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = candidate[i].x - c.x;
        const double dy = candidate[i].y - c.y;
        sum += distance({dx * cosA - dy * sinA + c.x, dx * sinA + dy * cosA + c.y}, templatePoints[i]);
    }
    return sum / static_cast<double>(n);
}

}  // namespace

std::vector<Point> resample(std::span<const Point> points, std::size_t n) {
    std::vector<Point> result;
    if (points.empty() || n == 0) return result;
    result.reserve(n);
    const double length = pathLength(points);
    if (length <= 0.001) {
        result.assign(n, points.front());
        return result;
    }
    const double interval = length / static_cast<double>(n - 1);
    double walked = 0;
    result.push_back(points.front());
    // `previous` stands for the point before points[i] on the path, which is an inserted point after a split.
    Point previous = points.front();
    std::size_t i = 1;
    while (i < points.size() && result.size() < n) {
        const double d = distance(previous, points[i]);
        if (walked + d >= interval) {
            const double f = (interval - walked) / d;
            const Point q{previous.x + f * (points[i].x - previous.x), previous.y + f * (points[i].y - previous.y)};
            result.push_back(q);
            previous = q;
            walked = 0;
        } else {
            walked += d;
            previous = points[i];
            ++i;
        }
    }
    while (result.size() < n) result.push_back(points.back());
    return result;
}

double strayFromChord(std::span<const Point> points) {
    if (points.empty()) return 0;
    const double length = pathLength(points);
    if (length <= 0.001) return 0;
    const Point a = points.front();
    const Point b = points.back();
    const double chord = distance(a, b);
    double farthest = 0;
    for (const auto& p : points) {
        // A closed stroke has no chord to speak of: its distance from the start stands in.
        const double d =
            chord > 0.001 ? std::abs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / chord : distance(a, p);
        farthest = std::max(farthest, d);
    }
    return farthest / length;
}

bool isStraight(std::span<const Point> points) {
    return strayFromChord(points) < kStraightStray;
}

namespace {

std::vector<Point> normalizeWith(std::span<const Point> points, bool uniform) {
    std::vector<Point> p = resample(points, kResampleCount);
    if (p.empty()) return p;

    const Point c = centroid(p);
    rotateInPlace(p, c, -std::atan2(c.y - p.front().y, c.x - p.front().x));

    double minX = std::numeric_limits<double>::infinity();
    double maxX = -minX;
    double minY = minX;
    double maxY = -minX;
    for (const auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    double width = maxX - minX;
    double height = maxY - minY;
    if (uniform) {
        // Stretching the short side of a line to the square's would turn it into any shape at all.
        const double longSide = std::max({width, height, 1.0});
        for (auto& q : p) q = {q.x * (kSquareSize / longSide), q.y * (kSquareSize / longSide)};
    } else {
        // A straight stroke has a side of zero; dividing by one keeps the scaling finite.
        if (width <= 1) width = 1;
        if (height <= 1) height = 1;
        for (auto& q : p) q = {q.x * (kSquareSize / width), q.y * (kSquareSize / height)};
    }

    const Point scaled = centroid(p);
    for (auto& q : p) q = {q.x - scaled.x, q.y - scaled.y};
    return p;
}

}  // namespace

std::vector<Point> normalize(std::span<const Point> points) {
    return normalizeWith(points, false);
}

std::vector<Point> normalizeUniformly(std::span<const Point> points) {
    return normalizeWith(points, true);
}

double pathDistance(std::span<const Point> a, std::span<const Point> b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (n == 0) return std::numeric_limits<double>::infinity();
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += distance(a[i], b[i]);
    return sum / static_cast<double>(n);
}

double distanceAtBestAngle(std::span<const Point> candidate, std::span<const Point> templatePoints) {
    if (candidate.empty() || templatePoints.empty()) return std::numeric_limits<double>::infinity();
    const Point c = centroid(candidate);
    double a = -kSearchRange;
    double b = kSearchRange;
    double x1 = kPhi * a + (1 - kPhi) * b;
    double f1 = distanceAtAngle(candidate, c, x1, templatePoints);
    double x2 = (1 - kPhi) * a + kPhi * b;
    double f2 = distanceAtAngle(candidate, c, x2, templatePoints);
    while (std::abs(b - a) > kSearchPrecision) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = kPhi * a + (1 - kPhi) * b;
            f1 = distanceAtAngle(candidate, c, x1, templatePoints);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = (1 - kPhi) * a + kPhi * b;
            f2 = distanceAtAngle(candidate, c, x2, templatePoints);
        }
    }
    return std::min(f1, f2);
}

}  // namespace DrawingMath

namespace {

std::vector<Point> circlePoints() {
    std::vector<Point> points;
    for (int i = 0; i <= 24; ++i) {
        const double a = static_cast<double>(i) / 24 * (2 * std::numbers::pi);
        points.push_back({100 + 80 * std::cos(a), 100 + 80 * std::sin(a)});
    }
    return points;
}

struct BuiltIn {
    std::string_view name;
    std::vector<Point> points;
};

// In the order of DrawingRecognizer::builtInNames; y grows downwards.
const std::vector<BuiltIn>& rawBuiltIns() {
    static const std::vector<BuiltIn> shapes = {
        {"Circle", circlePoints()},
        {"Z", {{20, 20}, {100, 20}, {180, 20}, {100, 100}, {20, 180}, {100, 180}, {180, 180}}},
        {"L", {{40, 20}, {40, 100}, {40, 180}, {110, 180}, {180, 180}}},
        {"V", {{20, 30}, {60, 110}, {100, 180}, {140, 110}, {180, 30}}},
        {"Checkmark", {{20, 110}, {50, 150}, {75, 180}, {120, 110}, {180, 30}}},
        {"Caret", {{20, 170}, {60, 100}, {100, 30}, {140, 100}, {180, 170}}},
        {"ArrowRight", {{40, 20}, {100, 60}, {160, 100}, {100, 140}, {40, 180}}},
        {"ArrowLeft", {{160, 20}, {100, 60}, {40, 100}, {100, 140}, {160, 180}}},
    };
    return shapes;
}

}  // namespace

DrawingRecognizer::Template DrawingRecognizer::makeTemplate(std::string name, std::span<const Point> points) {
    std::vector<Point> linePoints;
    if (DrawingMath::isStraight(points)) linePoints = DrawingMath::normalizeUniformly(points);
    return {std::move(name), DrawingMath::normalize(points), std::move(linePoints)};
}

DrawingRecognizer::DrawingRecognizer(const std::vector<DrawingTemplateRecord>& customTemplates) {
    // The built-in shapes never change: normalised once per process.
    static const std::vector<Template> builtIns = [] {
        std::vector<Template> result;
        for (const auto& shape : rawBuiltIns()) result.push_back(makeTemplate(std::string(shape.name), shape.points));
        return result;
    }();
    templates_ = builtIns;
    for (const auto& record : customTemplates) {
        if (record.points.size() < kMinimumTemplatePoints) continue;
        templates_.push_back(makeTemplate(record.name, record.points));
    }
}

std::optional<DrawingMatchResult> DrawingRecognizer::recognize(std::span<const Point> points,
                                                               double minimumScore) const {
    if (points.size() < kMinimumStrokePoints) return std::nullopt;
    const bool line = DrawingMath::isStraight(points);
    const std::vector<Point> candidate =
        line ? DrawingMath::normalizeUniformly(points) : DrawingMath::normalize(points);
    const Template* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& t : templates_) {
        if (line && t.linePoints.empty()) continue;
        const double d = DrawingMath::distanceAtBestAngle(candidate, line ? t.linePoints : t.points);
        if (d < bestDistance) {
            bestDistance = d;
            best = &t;
        }
    }
    if (!best) return std::nullopt;
    const double score = std::max(0.0, 1 - bestDistance / DrawingMath::kHalfDiagonal);
    if (!(minimumScore <= score)) return std::nullopt;
    return DrawingMatchResult{best->name, score};
}

}  // namespace cvn
