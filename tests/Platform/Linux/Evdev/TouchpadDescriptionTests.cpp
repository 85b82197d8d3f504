#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Input/MultitouchBridge.hpp"
#include "Platform/Linux/Evdev/EvdevTouchpadDirectory.hpp"
#include "Platform/Linux/Evdev/TouchpadDescription.hpp"
#include "TouchpadStreams.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

// Devices as their drivers describe them.
struct Fixture {
    std::string name;
    TouchpadDescription device;
    bool surface;
    bool builtIn;
    std::int32_t family;
    SensorSurfaceDimensions dimensions;
    TouchDeviceKind kind;  // as the bridge decides it from the three answers
};

TouchpadDescription touchpad(std::uint16_t bus, std::uint16_t vendor, std::uint16_t product, AxisRange x, AxisRange y) {
    auto d = test::touchpadDescription("fixture", bus);
    d.vendor = vendor;
    d.product = product;
    d.axes.x = x;
    d.axes.y = y;
    return d;
}

std::vector<Fixture> fixtures() {
    std::vector<Fixture> rows;
    auto add = [&rows](std::string name, TouchpadDescription device, bool surface, bool builtIn, std::int32_t family,
                       SensorSurfaceDimensions dimensions, TouchDeviceKind kind) {
        rows.push_back({std::move(name), std::move(device), surface, builtIn, family, dimensions, kind});
    };
    const std::uint16_t mouseMaker = TouchpadRules::kTouchMouseVendor;
    const auto K = TouchDeviceKind::trackpad;
    const auto M = TouchDeviceKind::magicMouse;

    add("i2c touchpad, 103.5 by 67.6 mm", touchpad(BUS_I2C, 0x04f3, 0x3195, {0, 3209, 31}, {0, 2097, 31}), true, true,
        0, {10352, 6765}, K);
    auto ps2 = touchpad(BUS_I8042, 0x0002, 0x0007, {1266, 5676, 42}, {1096, 4758, 42});
    ps2.pointerProperty = false;  // older drivers set only the finger tool
    ps2.buttonpadProperty = false;
    add("PS/2 touchpad", ps2, true, true, 0, {10500, 8719}, K);
    add("built-in trackpad on SPI", touchpad(BUS_SPI, mouseMaker, 0x0273, {-6243, 6749, 59}, {-170, 7685, 61}), true,
        true, 0, {22020, 12877}, K);
    auto bluetoothTrackpad = touchpad(BUS_BLUETOOTH, mouseMaker, 0x0265, {-3678, 3934, 94}, {-2478, 2587, 90});
    bluetoothTrackpad.driver = "magicmouse";  // the touch mice's driver serves the trackpads too
    add("Bluetooth trackpad", bluetoothTrackpad, true, false, 0, {8098, 5628}, K);

    auto mouse = touchpad(BUS_BLUETOOTH, mouseMaker, 0x030d, {-1100, 1258, 26}, {-1589, 2047, 70});
    mouse.pointerProperty = false;
    mouse.buttonpadProperty = false;
    mouse.fingerTool = false;
    add("touch mouse", mouse, true, false, 112, {9069, 5194}, M);
    auto mouse2 = mouse;
    mouse2.product = 0x0269;
    add("second touch mouse", mouse2, true, false, 113, {9069, 5194}, M);
    auto usbc = mouse;
    usbc.bus = BUS_USB;
    usbc.product = 0x0323;
    add("second touch mouse on USB", usbc, true, false, 113, {9069, 5194}, M);
    auto unknownMouse = mouse;
    unknownMouse.product = 0x0999;
    unknownMouse.driver = "magicmouse";
    add("a touch mouse not known here, by its driver", unknownMouse, true, false, 112, {9069, 5194}, M);
    auto otherVendor = mouse;
    otherVendor.vendor = 0x1234;
    add("the touch mouse's product number from another vendor", otherVendor, false, false, 0, {9069, 5194}, K);

    add("external surface taller than wide", touchpad(BUS_USB, 0x1234, 0x0001, {0, 600, 10}, {0, 1000, 10}), true,
        false, 0, {6000, 10000}, M);
    add("external without resolution: shape unknown", touchpad(BUS_USB, 0x1234, 0x0002, {0, 600, 0}, {0, 1000, 0}),
        true, false, 0, {0, 0}, K);
    add("virtual device is external", touchpad(BUS_VIRTUAL, 0x1234, 0x0003, {0, 1000, 10}, {0, 600, 10}), true, false,
        0, {10000, 6000}, K);

    auto screen = touchpad(BUS_I2C, 0x04f3, 0x2a1c, {0, 3000, 12}, {0, 2000, 12});
    screen.directProperty = true;
    screen.pointerProperty = false;
    add("touch screen", screen, false, true, 0, {25000, 16667}, K);
    auto semi = touchpad(BUS_I8042, 0x0002, 0x0007, {0, 1000, 10}, {0, 600, 10});
    semi.semiMultitouch = true;
    add("bounding-box touchpad", semi, false, true, 0, {10000, 6000}, K);
    auto protocolA = touchpad(BUS_I2C, 0x04f3, 0x0001, {0, 1000, 10}, {0, 600, 10});
    protocolA.axes.slotCount = 0;
    add("no slots", protocolA, false, true, 0, {10000, 6000}, K);
    auto noIds = touchpad(BUS_I2C, 0x04f3, 0x0001, {0, 1000, 10}, {0, 600, 10});
    noIds.trackingIds = false;
    add("no tracking ids", noIds, false, true, 0, {10000, 6000}, K);
    add("no vertical extent", touchpad(BUS_I2C, 0x04f3, 0x0001, {0, 1000, 10}, {5, 5, 10}), false, true, 0, {0, 0}, K);
    auto plain = touchpad(BUS_USB, 0x1234, 0x0004, {0, 1000, 10}, {0, 600, 10});
    plain.pointerProperty = false;
    plain.buttonpadProperty = false;
    plain.fingerTool = false;
    add("multitouch panel that is neither touchpad nor touch mouse", plain, false, false, 0, {10000, 6000}, K);
    auto clickpad = plain;
    clickpad.buttonpadProperty = true;
    add("button pad alone", clickpad, true, false, 0, {10000, 6000}, K);
    add("keyboard", test::keyboardDescription(), false, true, 0, {0, 0}, K);
    return rows;
}

TEST(TouchpadRules, TouchSurfacesTheirPlaceFamilyAndSizeFromTheDeviceDescription) {
    for (const auto& f : fixtures()) {
        EXPECT_EQ(TouchpadRules::isTouchSurface(f.device), f.surface) << f.name;
        const bool builtIn = TouchpadRules::isBuiltIn(f.device.bus);
        const auto family = TouchpadRules::familyId(f.device);
        const auto dimensions = TouchpadRules::surfaceDimensions(f.device.axes);
        EXPECT_EQ(builtIn, f.builtIn) << f.name;
        EXPECT_EQ(family, f.family) << f.name;
        EXPECT_EQ(dimensions, f.dimensions) << f.name << ": " << dimensions.width << "x" << dimensions.height;
        if (f.surface) {
            EXPECT_EQ(MultitouchRecords::deviceKind(builtIn, family, dimensions), f.kind) << f.name;
        }
    }
}

TEST(TouchpadRules, BuiltInBusesAndTheRest) {
    for (int bus : {BUS_I8042, BUS_RS232, BUS_ADB, BUS_I2C, BUS_HOST, BUS_SPI, BUS_RMI})
        EXPECT_TRUE(TouchpadRules::isBuiltIn(static_cast<std::uint16_t>(bus))) << bus;
    for (int bus : {BUS_USB, BUS_BLUETOOTH, BUS_VIRTUAL, BUS_PCI, 0, 0xffff})
        EXPECT_FALSE(TouchpadRules::isBuiltIn(static_cast<std::uint16_t>(bus))) << bus;
}

TEST(TouchpadRules, TheSameDeviceIsKnownOnAnotherPortButNotAnotherUnit) {
    auto a = test::touchpadDescription("Trackpad", BUS_BLUETOOTH);
    a.uniq = "aa:bb:cc:dd:ee:ff";
    a.phys = "usb-0000:00:14.0-1/input0";
    auto moved = a;
    moved.phys = "usb-0000:00:14.0-3/input0";
    moved.version = 0x0110;
    EXPECT_TRUE(TouchpadRules::sameDevice(a, moved));
    auto other = a;
    other.uniq = "aa:bb:cc:dd:ee:00";
    EXPECT_FALSE(TouchpadRules::sameDevice(a, other));
    auto renamed = a;
    renamed.name = "Other";
    EXPECT_FALSE(TouchpadRules::sameDevice(a, renamed));
    auto product = a;
    product.product = 0x0001;
    EXPECT_FALSE(TouchpadRules::sameDevice(a, product));
}

// ---- The device folder itself ----

bool readableWithin(int fd, int milliseconds) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) == 1;
}

TEST(EvdevTouchpadDirectory, ListsEventNodesInNumericOrderAndOpensOnlyEventDevices) {
    cvn::test::TemporaryFolder folder;
    for (const char* name : {"event10", "event2", "event0", "mouse0", "eventX", "event", "event3a", "by-id"})
        std::ofstream(folder / name) << "x";
    EvdevTouchpadDirectory directory(folder.path());
    const std::vector<std::string> expected = {(folder / "event0").string(), (folder / "event2").string(),
                                               (folder / "event10").string()};
    EXPECT_EQ(directory.nodes(), expected);
    EXPECT_TRUE(directory.accessible());
    // A file that is not an input device is opened and put down again.
    EXPECT_EQ(directory.open((folder / "event0").string()), nullptr);
    EXPECT_EQ(directory.open((folder / "event7").string()), nullptr);
}

TEST(EvdevTouchpadDirectory, AMissingOrEmptyFolderCanReadNothing) {
    cvn::test::TemporaryFolder folder;
    EvdevTouchpadDirectory empty(folder.path());
    EXPECT_TRUE(empty.nodes().empty());
    EXPECT_FALSE(empty.accessible());

    EvdevTouchpadDirectory missing(folder / "input");
    EXPECT_TRUE(missing.nodes().empty());
    EXPECT_FALSE(missing.accessible());
    EXPECT_EQ(missing.changeDescriptor(), -1);
    missing.drainChanges();
}

TEST(EvdevTouchpadDirectory, TheDriverIsTheOneBoundToTheDeviceBehindTheNode) {
    namespace fs = std::filesystem;
    cvn::test::TemporaryFolder sys;
    // class/input/event5 is the node's entry; its device is input12, whose own device has the driver bound.
    const auto hid = sys / "devices/hid/0005:05AC:030D.0001";
    fs::create_directories(hid / "input/input12/event5");
    fs::create_directories(sys / "bus/hid/drivers/magicmouse");
    fs::create_directory_symlink(sys / "bus/hid/drivers/magicmouse", hid / "driver");
    fs::create_directory_symlink(hid, hid / "input/input12/device");
    fs::create_directory_symlink(hid / "input/input12", hid / "input/input12/event5/device");
    fs::create_directories(sys / "class/input/event6");  // nothing behind it
    fs::create_directory_symlink(hid / "input/input12/event5", sys / "class/input/event5");

    EXPECT_EQ(EvdevTouchpadDirectory::driverOf(sys / "class/input", "event5"), "magicmouse");
    EXPECT_EQ(EvdevTouchpadDirectory::driverOf(sys / "class/input", "event6"), "");
    EXPECT_EQ(EvdevTouchpadDirectory::driverOf(sys / "class/input", "event7"), "");
}

TEST(EvdevTouchpadDirectory, ANewNodeMakesTheChangeDescriptorReadableUntilDrained) {
    cvn::test::TemporaryFolder folder;
    EvdevTouchpadDirectory directory(folder.path());
    const int fd = directory.changeDescriptor();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(directory.changeDescriptor(), fd);
    EXPECT_FALSE(readableWithin(fd, 0));
    std::ofstream(folder / "event4") << "x";
    EXPECT_TRUE(readableWithin(fd, 20000));
    directory.drainChanges();
    EXPECT_FALSE(readableWithin(fd, 0));
}

}  // namespace
}  // namespace cvn::linux_backend
