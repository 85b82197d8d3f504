#pragma once
// The whole root window as a picture, as a person sees the screen (a compositor's blending included), for the
// desktop tests of the panels.
#include <QImage>
#include <algorithm>
#include <cstdint>

#include "Platform/Linux/X11/X11ScreenImage.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::test {

// A null image when the root cannot be read.
inline QImage rootImage(linux_backend::XcbConnection& x) {
    auto captured = linux_backend::captureRootImage(x);
    if (!captured) return {};
    QImage image(captured->width, captured->height, QImage::Format_RGB32);
    for (int y = 0; y < captured->height; ++y)
        std::copy_n(captured->pixels.data() + static_cast<std::size_t>(y) * captured->width, captured->width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    return image;
}

}  // namespace cvn::test
