#pragma once
// What an evdev device says about itself, and what that makes it for the multitouch library: whether it is a touch
// surface at all, whether it is built in, its family and its surface's size.

#include <cstdint>
#include <string>

#include "CVNKit/Platform/MultitouchDevices.hpp"
#include "Platform/Linux/Evdev/EvdevTouchTranslator.hpp"

namespace cvn::linux_backend {

struct TouchpadDescription {
    std::string name;
    std::string phys;  // where it is attached (port or adapter)
    std::string uniq;  // serial or Bluetooth address, often empty
    std::uint16_t bus = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t version = 0;
    std::string driver;  // the kernel driver of the device behind the node ("magicmouse", "hid-multitouch")

    bool pointerProperty = false;    // INPUT_PROP_POINTER: moves a pointer, as a touchpad does
    bool buttonpadProperty = false;  // INPUT_PROP_BUTTONPAD: clicks under the surface
    bool directProperty = false;     // INPUT_PROP_DIRECT: a touch screen or tablet
    bool semiMultitouch = false;     // INPUT_PROP_SEMI_MT: reports a bounding box, not fingers
    bool fingerTool = false;         // BTN_TOOL_FINGER
    bool trackingIds = false;        // ABS_MT_TRACKING_ID
    bool positions = false;          // ABS_MT_POSITION_X and ABS_MT_POSITION_Y
    TouchpadAxes axes;               // slotCount 0: no ABS_MT_SLOT (not protocol B)

    bool operator==(const TouchpadDescription&) const = default;
};

namespace TouchpadRules {

// The USB vendor of the touch mice (and of trackpads that are not touch mice).
inline constexpr std::uint16_t kTouchMouseVendor = 0x05ac;

// A surface whose fingers the library can follow: protocol B slots with tracking ids and positions over a range
// with extent, not a touch screen or tablet, not a bounding box; a touchpad (pointer or button-pad property, or a
// finger tool) or a touch mouse.
bool isTouchSurface(const TouchpadDescription& device);

// By the bus: i2c, SPI, the PS/2 controller, serial, RMI and host buses are built in; USB, Bluetooth and the rest
// (virtual devices included) are external.
bool isBuiltIn(std::uint16_t bus);

// The library's family numbers: the touch mice by vendor and product, or by their driver when the product is not
// one known here (the driver serves its trackpads too, which are pointers); 0 for everything else.
std::int32_t familyId(const TouchpadDescription& device);

// Width and height in hundredths of a millimetre from the axes' extent and resolution; both 0 when either axis has
// no resolution (the shape is then unknown).
SensorSurfaceDimensions surfaceDimensions(const TouchpadAxes& axes);

// Whether two descriptions are one physical device seen again (reconnected, or re-created after a resume).
bool sameDevice(const TouchpadDescription& a, const TouchpadDescription& b);

}  // namespace TouchpadRules

}  // namespace cvn::linux_backend
