#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Common/InputBackendSelection.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

// Inside an X session the X11 tap is the default: the evdev tap takes every keyboard and mouse for itself, so it
// runs only without a usable X server or when CORVANE_INPUT asks for it. The log line says how to switch.
TEST(InputBackendSelection, X11ServesInsideAnXSessionAndEvdevOnlyWithoutOneOrWhenAskedFor) {
    const EvdevAccess open{5, 3, true};
    struct Case {
        const char* name;
        const char* requested;
        bool xServer;
        EvdevAccess access;
        bool evdevStarts;
        const char* backend;  // nullptr: no tap
        const char* reason;
    };
    const Case cases[] = {
        {"an X session with usable devices", "", true, open, true, "X11",
         "the session's X server; set CORVANE_INPUT=evdev to take every keyboard and mouse through evdev instead"},
        {"asked for x11", "x11", true, open, true, "X11",
         "the session's X server; set CORVANE_INPUT=evdev to take every keyboard and mouse through evdev instead"},
        {"asked for evdev", "evdev", true, open, true, "evdev",
         "asked for by CORVANE_INPUT=evdev; 3 of 5 input devices can be read and /dev/uinput can be written; unset "
         "CORVANE_INPUT to use the X server"},
        {"asked for evdev in capitals", "EVDEV", true, open, true, "evdev",
         "asked for by CORVANE_INPUT=evdev; 3 of 5 input devices can be read and /dev/uinput can be written; unset "
         "CORVANE_INPUT to use the X server"},
        {"asked for evdev, no device can be read",
         "evdev",
         true,
         {4, 0, true},
         true,
         "X11",
         "CORVANE_INPUT=evdev asks for evdev, but none of the 4 input devices can be read"},
        {"asked for evdev, uinput not writable",
         "evdev",
         true,
         {4, 4, false},
         true,
         "X11",
         "CORVANE_INPUT=evdev asks for evdev, but /dev/uinput cannot be written"},
        {"asked for evdev, it fails to start", "evdev", true, open, false, "X11",
         "CORVANE_INPUT=evdev asks for evdev, but the evdev backend could not start"},
        {"no X server", "", false, open, true, "evdev",
         "no X server can be used (No X display is named.); 3 of 5 input devices can be read and /dev/uinput can be "
         "written"},
        {"an unknown name", "wayland", true, open, true, "X11",
         "the session's X server; set CORVANE_INPUT=evdev to take every keyboard and mouse through evdev instead; "
         "CORVANE_INPUT=wayland names no backend (evdev or x11)"},
        {"neither",
         "",
         false,
         {0, 0, true},
         true,
         nullptr,
         "no X server can be used (No X display is named.); and the evdev backend cannot serve: there are no input "
         "devices to read"},
        {"asked for evdev, neither",
         "evdev",
         false,
         {0, 0, false},
         true,
         nullptr,
         "CORVANE_INPUT=evdev asks for evdev, but there are no input devices to read; the X server cannot be used "
         "either: No X display is named."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        int evdevMade = 0, x11Made = 0;
        InputBackendOptions options;
        options.requested = c.requested;
        options.probe = [&] { return c.access; };
        options.makeEvdev = [&]() -> std::unique_ptr<InputTap> {
            ++evdevMade;
            if (!c.evdevStarts) return nullptr;
            return std::make_unique<sim::SimulatedInput>(sim::SimulatedTapMode::full);
        };
        options.makeX11 = [&]() -> Result<std::unique_ptr<InputTap>> {
            ++x11Made;
            if (!c.xServer) return fail("CVNX11", 1, "No X display is named.");
            return std::unique_ptr<InputTap>(std::make_unique<sim::SimulatedInput>(sim::SimulatedTapMode::x11));
        };
        options.log = [&](const std::string& line) { log.push_back(line); };

        auto choice = chooseInputBackend(options);
        EXPECT_EQ(choice.reason, c.reason);
        ASSERT_EQ(log.size(), 1u);
        if (!c.backend) {
            EXPECT_EQ(choice.tap, nullptr);
            EXPECT_EQ(log[0], "Input backend: none (" + std::string(c.reason) + ")");
            continue;
        }
        ASSERT_TRUE(choice.tap);
        EXPECT_EQ(choice.name, c.backend);
        // The X11 tap says what it cannot do; the evdev one can do everything.
        EXPECT_EQ(choice.tap->capabilities().postPixelScrolls, choice.name == kEvdevBackendName);
        EXPECT_EQ(log[0], "Input backend: " + std::string(c.backend) + " (" + c.reason + ")");
        // Only an X server that cannot serve lets evdev take the devices unasked.
        if (std::string(c.requested).empty() && c.xServer) {
            EXPECT_EQ(evdevMade, 0);
        }
        EXPECT_LE(x11Made, 1);
    }
}

TEST(InputBackendSelection, TheRealProbeCountsWhatItCanOpen) {
    cvn::test::TemporaryFolder folder;
    std::filesystem::create_directory(folder / "input");
    std::ofstream(folder / "input" / "event0").put('x');
    std::ofstream(folder / "input" / "event1").put('x');
    std::ofstream(folder / "input" / "mice").put('x');  // not an event node
    std::filesystem::permissions(folder / "input" / "event1", std::filesystem::perms::none);
    std::ofstream(folder / "uinput").put('x');
    auto access = LibevdevDeviceFolder(folder / "input", folder / "uinput").probe();
    EXPECT_EQ(access.deviceCount, 2u);
    // As root every node opens; as a user the one without permissions does not.
    EXPECT_GE(access.readableCount, 1u);
    EXPECT_TRUE(access.outputWritable);
    EXPECT_EQ(LibevdevDeviceFolder(folder / "missing", folder / "missing-uinput").probe(), EvdevAccess{});
}

TEST(InputBackendSelection, OnThisMachineTheProbeFindsNoDevicesAndX11Serves) {
    // No /dev/input and no /dev/uinput here: the real probe leads to X11.
    InputBackendOptions options;
    options.probe = probeEvdevAccess;
    options.makeEvdev = []() -> std::unique_ptr<InputTap> {
        ADD_FAILURE() << "evdev chosen";
        return nullptr;
    };
    options.makeX11 = [] {
        return Result<std::unique_ptr<InputTap>>(
            std::unique_ptr<InputTap>(std::make_unique<sim::SimulatedInput>(sim::SimulatedTapMode::x11)));
    };
    if (probeEvdevAccess().usable()) GTEST_SKIP() << "this machine lets the program open its input devices";
    options.requested = "evdev";  // even when asked for, evdev cannot serve here
    EXPECT_EQ(chooseInputBackend(options).name, kX11BackendName);
}

}  // namespace
}  // namespace cvn::linux_backend

namespace cvn::linux_backend {
namespace {

TEST(InputBackendSelection, WithNeitherDevicesNorADisplayThereIsNoTapAndTheLogSaysWhy) {
    if (probeEvdevAccess().usable()) GTEST_SKIP() << "this machine lets the evdev backend run";
    MapEnvironment environment;  // no DISPLAY
    std::vector<std::string> lines;
    auto choice = chooseLinuxInputBackend(environment, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(choice.tap, nullptr);
    EXPECT_NE(choice.reason.find("no X server can be used (No X display is named"), std::string::npos) << choice.reason;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Input backend: none (", 0), 0u) << lines.back();

    // The request is read through the environment handed in.
    environment.set("CORVANE_INPUT", "evdev");
    auto asked = chooseLinuxInputBackend(environment);
    EXPECT_EQ(asked.tap, nullptr);
    EXPECT_EQ(asked.reason.rfind("CORVANE_INPUT=evdev asks for evdev, but ", 0), 0u) << asked.reason;
}

}  // namespace
}  // namespace cvn::linux_backend
