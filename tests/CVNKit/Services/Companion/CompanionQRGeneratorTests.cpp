#include <gtest/gtest.h>
#include <png.h>
#include <qrencode.h>

#include <memory>

#include "CVNKit/Services/Companion/CompanionQRGenerator.hpp"

namespace cvn {
namespace {

struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> grey;  // one byte per pixel
};

std::optional<Image> decode(const std::vector<std::uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    image.format = PNG_FORMAT_GRAY;
    Image out;
    out.width = image.width;
    out.height = image.height;
    out.grey.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.grey.data(), 0, nullptr)) return std::nullopt;
    return out;
}

TEST(CompanionQRGenerator, ModulesScaleWithTheFactor) {
    const std::string text = "http://192.168.1.20:49490/?token=482913";
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    ASSERT_TRUE(code);
    const auto one = decode(CompanionQRGenerator::generatePNGData(text, 1).value());
    const auto ten = decode(CompanionQRGenerator::generatePNGData(text, 10).value());
    ASSERT_TRUE(one && ten);
    const auto side = static_cast<std::uint32_t>(code->width + 2 * CompanionQRGenerator::kQuietZoneModules);
    EXPECT_EQ(one->width, side);
    EXPECT_EQ(one->height, side);
    EXPECT_EQ(ten->width, 10 * side);
    EXPECT_EQ(ten->height, 10 * side);
    // Every pixel is its module's colour, with the quiet zone light.
    for (std::uint32_t y = 0; y < ten->height; ++y) {
        for (std::uint32_t x = 0; x < ten->width; ++x) {
            const int mx = static_cast<int>(x / 10) - CompanionQRGenerator::kQuietZoneModules;
            const int my = static_cast<int>(y / 10) - CompanionQRGenerator::kQuietZoneModules;
            const bool dark =
                mx >= 0 && my >= 0 && mx < code->width && my < code->width && (code->data[my * code->width + mx] & 1);
            ASSERT_EQ(ten->grey[y * ten->width + x], dark ? 0 : 255) << x << "," << y;
        }
    }
}

TEST(CompanionQRGenerator, NothingForWhatCannotBeDrawn) {
    EXPECT_FALSE(CompanionQRGenerator::generatePNGData("x", 0));
    EXPECT_FALSE(CompanionQRGenerator::generatePNGData("x", -2));
    EXPECT_FALSE(CompanionQRGenerator::generatePNGData("x", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(CompanionQRGenerator::generatePNGData("\xff\xfe", 4));              // not UTF-8
    EXPECT_FALSE(CompanionQRGenerator::generatePNGData("x", 1e6));                   // far too large
    EXPECT_FALSE(CompanionQRGenerator::generatePNGData(std::string(4000, 'a'), 1));  // beyond the largest symbol
    EXPECT_TRUE(CompanionQRGenerator::generatePNGData("Özel", 2.5));
}

NetworkInterfaceAddress address(std::string name, std::string ip, NetworkInterfaceKind kind, bool defaultRoute = false,
                                bool up = true) {
    NetworkInterfaceAddress a;
    a.name = std::move(name);
    a.address = std::move(ip);
    a.kind = kind;
    a.carriesDefaultRoute = defaultRoute;
    a.isUp = up;
    a.isLoopback = a.name == "lo";
    return a;
}

TEST(CompanionQRGenerator, TheLanAddressPreference) {
    using K = NetworkInterfaceKind;
    const auto lo = address("lo", "127.0.0.1", K::virtualOrBridge);
    const auto tun = address("tun0", "10.8.0.2", K::virtualOrBridge);
    const auto tunDefault = address("tun0", "10.8.0.2", K::virtualOrBridge, true);
    const auto bridge = address("docker0", "172.17.0.1", K::virtualOrBridge);
    const auto eth = address("eth0", "192.168.1.20", K::wired);
    const auto eth1 = address("eth1", "192.168.2.20", K::wired);
    const auto wlan = address("wlp2s0", "192.168.1.30", K::wireless);
    const auto wlanDefault = address("wlp2s0", "192.168.1.30", K::wireless, true);
    auto ethDown = eth;
    ethDown.isUp = false;
    auto eth6 = address("eth0", "fe80::1", K::wired, true);
    eth6.family = AddressFamily::ipv6;

    struct Case {
        const char* what;
        std::vector<NetworkInterfaceAddress> list;
        std::string chosen;
    };
    for (const auto& c : std::vector<Case>{{"default route first", {lo, eth, wlanDefault}, "192.168.1.30"},
                                           {"wired before wireless", {lo, wlan, eth}, "192.168.1.20"},
                                           {"first wired in list order", {eth1, eth}, "192.168.2.20"},
                                           {"a tunnel before the wired one", {tun, eth}, "192.168.1.20"},
                                           {"a tunnel carrying the default route", {tunDefault, wlan}, "192.168.1.30"},
                                           {"a bridge before wireless", {bridge, wlan}, "192.168.1.30"},
                                           {"only a tunnel", {lo, tun}, "10.8.0.2"},
                                           {"bridge before loopback", {lo, bridge}, "172.17.0.1"},
                                           {"down and IPv6 are passed over", {ethDown, eth6, lo}, "127.0.0.1"},
                                           {"only loopback", {lo}, "127.0.0.1"},
                                           {"nothing", {}, "127.0.0.1"}}) {
        EXPECT_EQ(CompanionQRGenerator::chooseLANIPv4Address(c.list), c.chosen) << c.what;
    }
}

class ListedInterfaces final : public NetworkInterfaces {
public:
    std::optional<std::vector<NetworkInterfaceAddress>> list;
    NetworkInterfacesCapabilities capabilities() const override { return {}; }
    Result<std::vector<NetworkInterfaceAddress>> addresses() override {
        if (!list) return fail(kNetworkInterfacesErrorDomain, 1, "unreadable");
        return *list;
    }
};

TEST(CompanionQRGenerator, AnUnreadableListGivesTheFallback) {
    ListedInterfaces interfaces;
    EXPECT_EQ(CompanionQRGenerator::localLANIPv4Address(interfaces), "127.0.0.1");
    interfaces.list = std::vector{address("eth0", "192.168.1.20", NetworkInterfaceKind::wired)};
    EXPECT_EQ(CompanionQRGenerator::localLANIPv4Address(interfaces), "192.168.1.20");
}

}  // namespace
}  // namespace cvn
