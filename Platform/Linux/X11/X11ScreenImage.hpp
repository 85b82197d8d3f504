#pragma once
// A still picture of the whole X screen (every monitor): GetImage of the root window, converted to 32-bit
// 0xFFRRGGBB pixels whatever the server's visual and byte order.

#include <cstdint>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // row after row, 0xFFRRGGBB
};

Result<ScreenImage> captureRootImage(XcbConnection& x);

}  // namespace cvn::linux_backend
