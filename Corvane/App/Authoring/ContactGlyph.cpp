#include "Corvane/App/Authoring/ContactGlyph.hpp"

#include <algorithm>
#include <cmath>

namespace cvn {

double ContactGlyph::radiusFor(double size) {
    const double radius = size * 4 + 14;
    if (std::isnan(radius)) return kMinimumRadius;
    return std::clamp(radius, kMinimumRadius, kMaximumRadius);
}

std::optional<ContactGlyph> ContactGlyph::of(const ContactSample& contact, Size canvas) {
    if (!std::isfinite(contact.x) || !std::isfinite(contact.y)) return std::nullopt;
    ContactGlyph glyph;
    glyph.centre = {canvas.width * contact.x, canvas.height * (1 - contact.y)};
    glyph.radius = radiusFor(contact.size);
    glyph.haloRadius = glyph.radius * kHaloScale;
    const double vx = std::isfinite(contact.velocityX) ? contact.velocityX : 0;
    const double vy = std::isfinite(contact.velocityY) ? contact.velocityY : 0;
    if (std::abs(vx) > kMotionThreshold || std::abs(vy) > kMotionThreshold)
        glyph.motionEnd = Point{glyph.centre.x + vx * kMotionScale, glyph.centre.y - vy * kMotionScale};
    glyph.label = "#" + std::to_string(contact.id);
    return glyph;
}

std::vector<std::pair<Point, Point>> ContactGlyph::gridLines(Size canvas) {
    std::vector<std::pair<Point, Point>> lines;
    for (double f : {0.25, 0.5, 0.75}) {
        lines.push_back({{0, canvas.height * f}, {canvas.width, canvas.height * f}});
        lines.push_back({{canvas.width * f, 0}, {canvas.width * f, canvas.height}});
    }
    return lines;
}

}  // namespace cvn
