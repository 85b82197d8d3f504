#include "ClipboardTestImages.hpp"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace cvn::test {

namespace {

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Writer() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

bool encode(Writer& w, std::string& out, const std::vector<png_byte>& row, std::uint32_t width, std::uint32_t height,
            std::optional<std::uint32_t> density) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_write_fn(w.png, &out, append, noFlush);
    png_set_IHDR(w.png, w.info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (density) png_set_pHYs(w.png, w.info, *density, *density, PNG_RESOLUTION_METER);
    png_write_info(w.png, w.info);
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(w.png, row.data());
    png_write_end(w.png, nullptr);
    return true;
}

}  // namespace

std::string greyPng(std::uint32_t width, std::uint32_t height, std::optional<std::uint32_t> pixelsPerMetre) {
    Writer w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!w.png) return {};
    w.info = png_create_info_struct(w.png);
    if (!w.info) return {};
    std::vector<png_byte> row(width, 0x80);
    std::string out;
    if (!encode(w, out, row, width, height, pixelsPerMetre)) return {};
    return out;
}

}  // namespace cvn::test
