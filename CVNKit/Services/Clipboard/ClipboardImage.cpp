#include "CVNKit/Services/Clipboard/ClipboardImage.hpp"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace cvn::ClipboardImage {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kPointsPerInch = 72;

// A PNG states its density in whole pixels a metre, so a whole number of dots per inch arrives rounded (72 dpi as
// 2835, which is 72.009): that rounding is undone, or 5 pixels at 72 dpi would be 4.9994 points, captioned as 4.
double dotsPerInch(png_uint_32 pixelsPerMetre) {
    double dpi = pixelsPerMetre * kMetresPerInch;
    double whole = std::round(dpi);
    return whole > 0 && std::abs(whole - dpi) <= 0.5 * kMetresPerInch ? whole : dpi;
}

struct Reader {
    std::string_view bytes;
    std::size_t offset = 0;
};

void readFromMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > reader->bytes.size() - reader->offset) png_error(png, "truncated");
    std::memcpy(data, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
}

// A picture that does not decode is an answer, not a fault to print.
[[noreturn]] void stopDecoding(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// libpng's warnings (an unknown chunk, a bad gamma) say nothing about whether the picture decodes.
void ignoreWarning(png_structp, png_const_charp) {}

struct PngDecoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngDecoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Decodes every row into one reused row buffer: the whole picture is checked without holding it. Runs libpng with
// its error jump in a frame whose objects outlive the jump (the row buffer is made before setjmp).
bool decode(Reader& reader, PngDecoder& d, std::vector<png_byte>& row, PointSize& size) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, &reader, readFromMemory);
    png_read_info(d.png, d.info);
    png_uint_32 width = png_get_image_width(d.png, d.info);
    png_uint_32 height = png_get_image_height(d.png, d.info);
    if (width == 0 || height == 0) return false;

    png_uint_32 xDensity = 0, yDensity = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    size = {static_cast<double>(width), static_cast<double>(height)};
    if (png_get_pHYs(d.png, d.info, &xDensity, &yDensity, &unit) && unit == PNG_RESOLUTION_METER && xDensity > 0 &&
        yDensity > 0) {
        size.width = width * kPointsPerInch / dotsPerInch(xDensity);
        size.height = height * kPointsPerInch / dotsPerInch(yDensity);
    }

    int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    row.resize(png_get_rowbytes(d.png, d.info));
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(d.png, row.data(), nullptr);
    png_read_end(d.png, nullptr);
    return true;
}

}  // namespace

std::optional<PointSize> pngPointSize(std::string_view pngBytes) {
    if (pngBytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(pngBytes.data()), 0, 8) != 0)
        return std::nullopt;
    PngDecoder d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopDecoding, ignoreWarning);
    if (!d.png) return std::nullopt;
    d.info = png_create_info_struct(d.png);
    if (!d.info) return std::nullopt;
    Reader reader{pngBytes};
    std::vector<png_byte> row;
    PointSize size;
    if (!decode(reader, d, row, size)) return std::nullopt;
    return size;
}

}  // namespace cvn::ClipboardImage
