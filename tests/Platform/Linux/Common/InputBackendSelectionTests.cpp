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

TEST(InputBackendSelection, ChoosesEvdevOnlyWhereTheDevicesCanBeOpenedAndSaysWhichRuns) {
    struct Case {
        const char* name;
        EvdevAccess access;
        bool evdevStarts;
        const char* backend;
        const char* reason;
    };
    const Case cases[] = {
        {"no readable devices", {4, 0, true}, true, "X11", "none of the 4 input devices can be read"},
        {"no devices at all", {0, 0, true}, true, "X11", "there are no input devices to read"},
        {"uinput not writable", {4, 4, false}, true, "X11", "/dev/uinput cannot be written"},
        {"everything open",
         {5, 3, true},
         true,
         "evdev",
         "3 of 5 input devices can be read and /dev/uinput can be written"},
        {"evdev fails to start", {5, 5, true}, false, "X11", "the evdev backend could not start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        int evdevMade = 0;
        InputBackendOptions options;
        options.probe = [&] { return c.access; };
        options.makeEvdev = [&]() -> std::unique_ptr<InputTap> {
            ++evdevMade;
            if (!c.evdevStarts) return nullptr;
            return std::make_unique<sim::SimulatedInput>(sim::SimulatedTapMode::full);
        };
        options.makeX11 = [] { return std::make_unique<sim::SimulatedInput>(sim::SimulatedTapMode::x11); };
        options.log = [&](const std::string& line) { log.push_back(line); };

        auto choice = chooseInputBackend(options);
        ASSERT_TRUE(choice.tap);
        EXPECT_EQ(choice.name, c.backend);
        EXPECT_EQ(choice.reason, c.reason);
        // The X11 tap says what it cannot do; the evdev one can do everything.
        EXPECT_EQ(choice.tap->capabilities().postPixelScrolls, choice.name == kEvdevBackendName);
        EXPECT_EQ(evdevMade, c.access.usable() ? 1 : 0);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], "Input backend: " + std::string(c.backend) + " (" + c.reason + ")");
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
    options.makeX11 = [] { return std::make_unique<sim::SimulatedInput>(sim::SimulatedTapMode::x11); };
    if (probeEvdevAccess().usable()) GTEST_SKIP() << "this machine lets the program open its input devices";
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
    EXPECT_NE(choice.reason.find("the X server cannot be used: No X display is named"), std::string::npos)
        << choice.reason;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Input backend: none (", 0), 0u) << lines.back();
}

}  // namespace
}  // namespace cvn::linux_backend
