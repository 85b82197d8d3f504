#pragma once
// What a copied picture is to the history: PNG bytes that decode, and the size they show at in points (a point is
// 1/72 inch; a PNG that states no physical density shows one point per pixel).

#include <optional>
#include <string_view>

namespace cvn::ClipboardImage {

struct PointSize {
    double width = 0;
    double height = 0;

    bool operator==(const PointSize&) const = default;
};

// The size of the picture, or nothing when the bytes are not a PNG that decodes to its end.
std::optional<PointSize> pngPointSize(std::string_view pngBytes);

}  // namespace cvn::ClipboardImage
