#include "Platform/Linux/X11/X11ScreenImage.hpp"

#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cvn::linux_backend {

namespace {

constexpr const char* kDomain = "CVNX11ScreenImage";

// One channel of a pixel value, by its visual mask, scaled to 8 bits.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask) {
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    std::uint32_t v = (value & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    // Spread a narrow channel (5 or 6 bits) over the whole range.
    return (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}

}  // namespace

Result<ScreenImage> captureRootImage(XcbConnection& x) {
    xcb_connection_t* c = x.raw();
    xcb_screen_t* screen = x.screen();
    const xcb_setup_t* setup = xcb_get_setup(c);

    const xcb_visualtype_t* visual = nullptr;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual; xcb_depth_next(&depths))
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) {
                visual = v.data;
                break;
            }
    int bitsPerPixel = 0, scanlinePad = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == screen->root_depth) {
            bitsPerPixel = f.data->bits_per_pixel;
            scanlinePad = f.data->scanline_pad;
        }
    if (!visual || (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) || scanlinePad % 8 != 0)
        return fail(kDomain, 1,
                    "The screen's pixel format (" + std::to_string(bitsPerPixel) + " bits per pixel) cannot be read.");

    const int width = screen->width_in_pixels, height = screen->height_in_pixels;
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
                            &error));
    if (!reply) {
        int code = error ? error->error_code : 0;
        std::free(error);
        return fail(kDomain, 2,
                    "The X server did not give the screen's picture (X error " + std::to_string(code) + ").");
    }

    const int bytesPerPixel = bitsPerPixel / 8;
    const int pad = scanlinePad / 8;
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel + pad - 1) / pad * pad;
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < stride * static_cast<std::size_t>(height))
        return fail(kDomain, 3, "The X server gave a picture smaller than the screen.");

    ScreenImage image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const bool common = bytesPerPixel == 4 && lsbFirst && visual->red_mask == 0xff0000 &&
                        visual->green_mask == 0xff00 && visual->blue_mask == 0xff &&
                        std::endian::native == std::endian::little;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* line = data + stride * static_cast<std::size_t>(row);
        std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(row) * width;
        if (common) {
            // The usual 24-bit visual in 32-bit pixels: the bytes are already 0x??RRGGBB.
            std::memcpy(out, line, static_cast<std::size_t>(width) * 4);
            for (int col = 0; col < width; ++col) out[col] |= 0xff000000u;
            continue;
        }
        for (int col = 0; col < width; ++col) {
            const std::uint8_t* p = line + static_cast<std::size_t>(col) * bytesPerPixel;
            std::uint32_t value = 0;
            for (int b = 0; b < bytesPerPixel; ++b) {
                int shift = lsbFirst ? 8 * b : 8 * (bytesPerPixel - 1 - b);
                value |= static_cast<std::uint32_t>(p[b]) << shift;
            }
            out[col] = 0xff000000u | channel(value, visual->red_mask) << 16 | channel(value, visual->green_mask) << 8 |
                       channel(value, visual->blue_mask);
        }
    }
    return image;
}

}  // namespace cvn::linux_backend
