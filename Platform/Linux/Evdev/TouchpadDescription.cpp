#include "Platform/Linux/Evdev/TouchpadDescription.hpp"

#include <linux/input.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace cvn::linux_backend::TouchpadRules {

namespace {

struct TouchMouse {
    std::uint16_t product;
    std::int32_t family;
};
// The first touch mouse, then the second generation (Bluetooth and its later USB-C model).
constexpr TouchMouse kTouchMice[] = {{0x030d, 112}, {0x0269, 113}, {0x0323, 113}};
constexpr std::string_view kTouchMouseDriver = "magicmouse";

bool hasExtent(const AxisRange& range) {
    return range.maximum > range.minimum;
}

std::int32_t hundredthsOfMillimetres(const AxisRange& range) {
    const double mm = (static_cast<double>(range.maximum) - range.minimum) / range.resolution;
    return static_cast<std::int32_t>(
        std::clamp(std::round(mm * 100), 0.0, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

bool isTouchSurface(const TouchpadDescription& device) {
    if (device.axes.slotCount < 1 || !device.trackingIds || !device.positions) return false;
    if (!hasExtent(device.axes.x) || !hasExtent(device.axes.y)) return false;
    if (device.directProperty || device.semiMultitouch) return false;
    return device.pointerProperty || device.buttonpadProperty || device.fingerTool || familyId(device) != 0;
}

bool isBuiltIn(std::uint16_t bus) {
    switch (bus) {
        case BUS_I8042:
        case BUS_RS232:
        case BUS_ADB:
        case BUS_I2C:
        case BUS_HOST:
        case BUS_SPI:
        case BUS_RMI:
            return true;
        default:
            return false;
    }
}

std::int32_t familyId(const TouchpadDescription& device) {
    if (device.vendor == kTouchMouseVendor) {
        for (const auto& mouse : kTouchMice) {
            if (mouse.product == device.product) return mouse.family;
        }
    }
    if (device.driver == kTouchMouseDriver && !device.pointerProperty) return kTouchMice[0].family;
    return 0;
}

SensorSurfaceDimensions surfaceDimensions(const TouchpadAxes& axes) {
    if (axes.x.resolution <= 0 || axes.y.resolution <= 0 || !hasExtent(axes.x) || !hasExtent(axes.y)) return {};
    return {hundredthsOfMillimetres(axes.x), hundredthsOfMillimetres(axes.y)};
}

bool sameDevice(const TouchpadDescription& a, const TouchpadDescription& b) {
    // Not the attachment point: a device plugged into another port is still the same device.
    return a.bus == b.bus && a.vendor == b.vendor && a.product == b.product && a.name == b.name && a.uniq == b.uniq;
}

}  // namespace cvn::linux_backend::TouchpadRules
