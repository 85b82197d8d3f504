#pragma once
// The simulated machine: system controls that log what they were asked, processor and memory counters, network
// interfaces and a script host, each answering what the test set.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/HostStatistics.hpp"
#include "CVNKit/Platform/NetworkInterfaces.hpp"
#include "CVNKit/Platform/ScriptHost.hpp"
#include "CVNKit/Platform/SystemControls.hpp"

namespace cvn::sim {

class SimulatedSystemControls final : public SystemControls {
public:
    SystemControlsCapabilities capabilities() const override;
    // Logged whether it succeeds or not.
    Status perform(SystemControl control) override;

    std::vector<SystemControl> performed() const;
    std::vector<SystemControl> takePerformed();
    void setCapabilities(SystemControlsCapabilities capabilities);
    // The next request fails with `failed` (the service behind it refused).
    void failNext(std::string description);

private:
    struct State {
        SystemControlsCapabilities capabilities;
        std::vector<SystemControl> log;
        std::optional<std::string> nextFailure;
    };
    Guarded<State> state_;
};

// Starts with zero ticks, 16 GiB of memory in 16 KiB pages, a quarter of them in use.
class SimulatedHostStatistics final : public HostStatistics {
public:
    HostStatisticsCapabilities capabilities() const override;
    std::optional<ProcessorTicks> processorTicks() override;
    std::optional<std::uint64_t> physicalMemory() override;
    std::optional<MemoryPages> memoryPages() override;

    // Time passes: the counters move on, wrapping at 2^32 as the system's do.
    void addTicks(ProcessorTicks delta);
    // Nothing: the reading fails.
    void setProcessorTicks(std::optional<ProcessorTicks> ticks);
    void setPhysicalMemory(std::optional<std::uint64_t> bytes);
    void setMemoryPages(std::optional<MemoryPages> pages);

private:
    struct State {
        std::optional<ProcessorTicks> ticks = ProcessorTicks{};
        std::optional<std::uint64_t> memory = 16ull << 30;
        std::optional<MemoryPages> pages =
            MemoryPages{.pageSize = 16384, .active = 163840, .wired = 65536, .compressed = 32768};
    };
    Guarded<State> state_;
};

// Starts with loopback and one wired interface that carries the default route.
class SimulatedNetworkInterfaces final : public NetworkInterfaces {
public:
    NetworkInterfacesCapabilities capabilities() const override { return {}; }
    Result<std::vector<NetworkInterfaceAddress>> addresses() override;

    void setAddresses(std::vector<NetworkInterfaceAddress> addresses);
    // The list cannot be read.
    void setUnreadable(bool unreadable);

private:
    struct State {
        std::vector<NetworkInterfaceAddress> addresses{
            {.name = "lo",
             .isUp = true,
             .isLoopback = true,
             .family = AddressFamily::ipv4,
             .address = "127.0.0.1",
             .carriesDefaultRoute = false,
             .kind = NetworkInterfaceKind::virtualOrBridge},
            {.name = "eth0",
             .isUp = true,
             .isLoopback = false,
             .family = AddressFamily::ipv4,
             .address = "192.168.1.20",
             .carriesDefaultRoute = true,
             .kind = NetworkInterfaceKind::wired},
        };
        bool unreadable = false;
    };
    Guarded<State> state_;
};

// Without a handler it runs nothing, as on Linux; with one, the handler answers each run.
class SimulatedScriptHost final : public ScriptHost {
public:
    using Handler = std::function<Result<std::optional<std::string>>(std::string_view source)>;

    ScriptHostCapabilities capabilities() const override;
    Result<std::optional<std::string>> runAppleScript(std::string_view source) override;

    void setHandler(Handler handler);
    std::vector<std::string> sources() const;

private:
    struct State {
        Handler handler;
        std::vector<std::string> sources;
    };
    Guarded<State> state_;
};

}  // namespace cvn::sim
