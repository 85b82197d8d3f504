#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

struct MachineStory : ::testing::Test {
    ManualExecutor main;
    sim::SimulatedDesktop desktop{main};
    const Ports& ports = desktop.ports();
};

TEST_F(MachineStory, SystemControlsLogWhatTheyWereAsked) {
    struct Case {
        SystemControl control;
        bool supported;
    };
    const std::vector<Case> cases = {
        {SystemControl::volumeUp, true},      {SystemControl::volumeDown, true},      {SystemControl::volumeMute, true},
        {SystemControl::brightnessUp, false}, {SystemControl::brightnessDown, false}, {SystemControl::playPause, true},
        {SystemControl::nextTrack, true},     {SystemControl::previousTrack, true},   {SystemControl::lockScreen, true},
        {SystemControl::displaySleep, true},  {SystemControl::showDesktop, true},
    };
    ASSERT_EQ(cases.size(), static_cast<std::size_t>(kSystemControlCount));
    EXPECT_TRUE(ports.systemControls.capabilities().supports(SystemControl::showDesktop)) << "all by default";
    // A desktop without a brightness service.
    desktop.systemControls().setCapabilities(SystemControlsCapabilities::only(
        {SystemControl::volumeUp, SystemControl::volumeDown, SystemControl::volumeMute, SystemControl::playPause,
         SystemControl::nextTrack, SystemControl::previousTrack, SystemControl::lockScreen, SystemControl::displaySleep,
         SystemControl::showDesktop}));
    std::vector<SystemControl> asked;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.control));
        EXPECT_EQ(ports.systemControls.capabilities().supports(c.control), c.supported);
        Status done = ports.systemControls.perform(c.control);
        EXPECT_EQ(done.ok(), c.supported);
        if (!c.supported) {
            EXPECT_EQ(done.error().code, static_cast<std::int64_t>(SystemControlsErrorCode::unavailable));
        }
        asked.push_back(c.control);
    }
    EXPECT_EQ(desktop.systemControls().takePerformed(), asked);
    EXPECT_TRUE(desktop.systemControls().performed().empty());

    desktop.systemControls().failNext("no player");
    Status refused = ports.systemControls.perform(SystemControl::playPause);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, static_cast<std::int64_t>(SystemControlsErrorCode::failed));
    EXPECT_TRUE(ports.systemControls.perform(SystemControl::playPause));
}

TEST_F(MachineStory, ProcessorTicksWrapAt32BitsAndMemoryIsWhatTheTestSet) {
    struct Case {
        const char* name;
        ProcessorTicks start;
        ProcessorTicks delta;
        ProcessorTicks expected;
    };
    const std::uint32_t top = UINT32_MAX;
    const std::vector<Case> cases = {
        {"from zero", {0, 0, 0, 0}, {10, 5, 85, 0}, {10, 5, 85, 0}},
        {"no tick in between", {7, 8, 9, 1}, {0, 0, 0, 0}, {7, 8, 9, 1}},
        {"past 2^32 - 1", {top - 4, top, 100, top - 1}, {10, 1, 50, 3}, {5, 0, 150, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.hostStatistics().setProcessorTicks(c.start);
        desktop.hostStatistics().addTicks(c.delta);
        auto ticks = ports.hostStatistics.processorTicks();
        ASSERT_TRUE(ticks);
        EXPECT_EQ(*ticks, c.expected);
        // What a sampler computes: the forward difference modulo 2^32 is the small one added.
        EXPECT_EQ(static_cast<std::uint32_t>(ticks->user - c.start.user), c.delta.user);
    }
    EXPECT_EQ(ports.hostStatistics.physicalMemory(), 16ull << 30);
    auto pages = ports.hostStatistics.memoryPages();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->pageSize, 16384u);

    desktop.hostStatistics().setProcessorTicks(std::nullopt);
    desktop.hostStatistics().setMemoryPages(std::nullopt);
    EXPECT_EQ(ports.hostStatistics.processorTicks(), std::nullopt) << "a reading that fails";
    EXPECT_EQ(ports.hostStatistics.memoryPages(), std::nullopt);
    EXPECT_EQ(ports.hostStatistics.physicalMemory(), 16ull << 30);
}

TEST_F(MachineStory, NetworkInterfacesListEveryAddressInOrder) {
    auto initial = ports.networkInterfaces.addresses();
    ASSERT_TRUE(initial);
    ASSERT_EQ(initial->size(), 2u);
    EXPECT_TRUE((*initial)[0].isLoopback);
    EXPECT_TRUE((*initial)[1].carriesDefaultRoute);

    using K = NetworkInterfaceKind;
    const std::vector<NetworkInterfaceAddress> list = {
        {"tun0", true, false, AddressFamily::ipv4, "10.8.0.2", false, K::virtualOrBridge},
        {"wlp2s0", true, false, AddressFamily::ipv4, "192.168.1.33", true, K::wireless},
        {"wlp2s0", true, false, AddressFamily::ipv6, "fe80::1", false, K::wireless},
        {"docker0", false, false, AddressFamily::ipv4, "172.17.0.1", false, K::virtualOrBridge},
    };
    desktop.networkInterfaces().setAddresses(list);
    auto read = ports.networkInterfaces.addresses();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, list);

    desktop.networkInterfaces().setUnreadable(true);
    auto unreadable = ports.networkInterfaces.addresses();
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().code, static_cast<std::int64_t>(NetworkInterfacesErrorCode::unavailable));
}

TEST_F(MachineStory, TheScriptHostRunsNothingUntilTheTestAnswers) {
    struct Case {
        const char* source;
        bool handled;
        std::optional<std::string> text;
        std::optional<ScriptHostErrorCode> error;
    };
    const std::vector<Case> cases = {
        {"return 1", false, std::nullopt, ScriptHostErrorCode::unavailable},
        {"return \"hi\"", true, "hi", std::nullopt},
        {"beep", true, std::nullopt, std::nullopt},
        {"syntax error (", true, std::nullopt, ScriptHostErrorCode::compileFailed},
    };
    EXPECT_FALSE(ports.scriptHost.capabilities().runsScripts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        if (c.handled)
            desktop.scriptHost().setHandler([](std::string_view source) -> Result<std::optional<std::string>> {
                if (source == "return \"hi\"") return std::optional<std::string>("hi");
                if (source.starts_with("syntax"))
                    return fail(kScriptHostErrorDomain, static_cast<std::int64_t>(ScriptHostErrorCode::compileFailed),
                                "Expected end of line.");
                return std::optional<std::string>();
            });
        auto ran = ports.scriptHost.runAppleScript(c.source);
        if (c.error) {
            ASSERT_FALSE(ran);
            EXPECT_EQ(ran.error().code, static_cast<std::int64_t>(*c.error));
        } else {
            ASSERT_TRUE(ran);
            EXPECT_EQ(*ran, c.text);
        }
    }
    EXPECT_EQ(desktop.scriptHost().sources().size(), cases.size());
}

}  // namespace
}  // namespace cvn
