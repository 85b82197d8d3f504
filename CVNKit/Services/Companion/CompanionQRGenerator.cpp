#include "CVNKit/Services/Companion/CompanionQRGenerator.hpp"

#include <png.h>
#include <qrencode.h>

#include <cmath>
#include <csetjmp>
#include <memory>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn::CompanionQRGenerator {

namespace {

constexpr double kMaxSidePixels = 8192;

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

// Runs libpng with its error jump in a frame that holds nothing to destroy.
bool encodeGrey(const std::vector<std::uint8_t>& pixels, std::uint32_t side, std::vector<std::uint8_t>& out) {
    PngWriter w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!w.png) return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info) return false;
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_write_fn(w.png, &out, appendToVector, noFlush);
    png_set_IHDR(w.png, w.info, side, side, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    for (std::uint32_t y = 0; y < side; ++y) {
        png_write_row(w.png, const_cast<png_bytep>(pixels.data() + static_cast<std::size_t>(y) * side));
    }
    png_write_end(w.png, nullptr);
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> generatePNGData(std::string_view text, double scale) {
    if (!unicode::isValidUtf8(text) || !std::isfinite(scale) || scale <= 0) return std::nullopt;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    if (!code) return std::nullopt;

    const int modules = code->width + 2 * kQuietZoneModules;
    const double sideExact = std::ceil(modules * scale - 1e-9);
    if (sideExact < 1 || sideExact > kMaxSidePixels) return std::nullopt;
    const auto side = static_cast<std::uint32_t>(sideExact);

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 0xFF);
    for (std::uint32_t y = 0; y < side; ++y) {
        const int my = static_cast<int>(y / scale) - kQuietZoneModules;
        if (my < 0 || my >= code->width) continue;
        for (std::uint32_t x = 0; x < side; ++x) {
            const int mx = static_cast<int>(x / scale) - kQuietZoneModules;
            if (mx < 0 || mx >= code->width) continue;
            // Bit 0 of each module is its colour: 1 dark.
            if (code->data[my * code->width + mx] & 1) pixels[static_cast<std::size_t>(y) * side + x] = 0x00;
        }
    }
    std::vector<std::uint8_t> png;
    if (!encodeGrey(pixels, side, png)) return std::nullopt;
    return png;
}

std::string chooseLANIPv4Address(const std::vector<NetworkInterfaceAddress>& addresses) {
    // Lower is better; a phone cannot reach a tunnel's or a bridge's address, whatever route it carries.
    const auto rank = [](const NetworkInterfaceAddress& a) {
        if (a.isLoopback) return 5;
        if (a.kind == NetworkInterfaceKind::virtualOrBridge) return 4;
        if (a.carriesDefaultRoute) return 1;
        return a.kind == NetworkInterfaceKind::wired ? 2 : 3;
    };
    const NetworkInterfaceAddress* best = nullptr;
    for (const auto& a : addresses) {
        if (!a.isUp || a.family != AddressFamily::ipv4 || a.address.empty()) continue;
        if (!best || rank(a) < rank(*best)) best = &a;
    }
    return best ? best->address : std::string(kFallbackAddress);
}

std::string localLANIPv4Address(NetworkInterfaces& interfaces) {
    auto list = interfaces.addresses();
    if (!list) return std::string(kFallbackAddress);
    return chooseLANIPv4Address(*list);
}

}  // namespace cvn::CompanionQRGenerator
