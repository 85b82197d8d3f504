#include "Platform/Simulated/SimulatedSystem.hpp"

#include <utility>

namespace cvn::sim {

// --- System controls ------------------------------------------------------------------------------------------

SystemControlsCapabilities SimulatedSystemControls::capabilities() const {
    return state_.withLock([](const State& s) { return s.capabilities; });
}

Status SimulatedSystemControls::perform(SystemControl control) {
    return state_.withLock([&](State& s) -> Status {
        s.log.push_back(control);
        if (!s.capabilities.supports(control))
            return fail(kSystemControlsErrorDomain, static_cast<std::int64_t>(SystemControlsErrorCode::unavailable),
                        "This desktop cannot do that.");
        if (s.nextFailure)
            return fail(kSystemControlsErrorDomain, static_cast<std::int64_t>(SystemControlsErrorCode::failed),
                        *std::exchange(s.nextFailure, std::nullopt));
        return {};
    });
}

std::vector<SystemControl> SimulatedSystemControls::performed() const {
    return state_.withLock([](const State& s) { return s.log; });
}

std::vector<SystemControl> SimulatedSystemControls::takePerformed() {
    return state_.withLock([](State& s) { return std::exchange(s.log, {}); });
}

void SimulatedSystemControls::setCapabilities(SystemControlsCapabilities capabilities) {
    state_.withLock([&](State& s) { s.capabilities = capabilities; });
}

void SimulatedSystemControls::failNext(std::string description) {
    state_.withLock([&](State& s) { s.nextFailure = std::move(description); });
}

// --- Host statistics ------------------------------------------------------------------------------------------

HostStatisticsCapabilities SimulatedHostStatistics::capabilities() const {
    return {};
}

std::optional<ProcessorTicks> SimulatedHostStatistics::processorTicks() {
    return state_.withLock([](const State& s) { return s.ticks; });
}

std::optional<std::uint64_t> SimulatedHostStatistics::physicalMemory() {
    return state_.withLock([](const State& s) { return s.memory; });
}

std::optional<MemoryPages> SimulatedHostStatistics::memoryPages() {
    return state_.withLock([](const State& s) { return s.pages; });
}

void SimulatedHostStatistics::addTicks(ProcessorTicks delta) {
    state_.withLock([&](State& s) {
        ProcessorTicks t = s.ticks.value_or(ProcessorTicks{});
        // Unsigned 32-bit sums wrap exactly as the counters do.
        t.user += delta.user;
        t.system += delta.system;
        t.idle += delta.idle;
        t.nice += delta.nice;
        s.ticks = t;
    });
}

void SimulatedHostStatistics::setProcessorTicks(std::optional<ProcessorTicks> ticks) {
    state_.withLock([&](State& s) { s.ticks = ticks; });
}

void SimulatedHostStatistics::setPhysicalMemory(std::optional<std::uint64_t> bytes) {
    state_.withLock([&](State& s) { s.memory = bytes; });
}

void SimulatedHostStatistics::setMemoryPages(std::optional<MemoryPages> pages) {
    state_.withLock([&](State& s) { s.pages = pages; });
}

// --- Network interfaces ---------------------------------------------------------------------------------------

Result<std::vector<NetworkInterfaceAddress>> SimulatedNetworkInterfaces::addresses() {
    return state_.withLock([](const State& s) -> Result<std::vector<NetworkInterfaceAddress>> {
        if (s.unreadable)
            return fail(kNetworkInterfacesErrorDomain,
                        static_cast<std::int64_t>(NetworkInterfacesErrorCode::unavailable),
                        "The interface list cannot be read.");
        return s.addresses;
    });
}

void SimulatedNetworkInterfaces::setAddresses(std::vector<NetworkInterfaceAddress> addresses) {
    state_.withLock([&](State& s) { s.addresses = std::move(addresses); });
}

void SimulatedNetworkInterfaces::setUnreadable(bool unreadable) {
    state_.withLock([&](State& s) { s.unreadable = unreadable; });
}

// --- Script host ----------------------------------------------------------------------------------------------

ScriptHostCapabilities SimulatedScriptHost::capabilities() const {
    return {.runsScripts = state_.withLock([](const State& s) { return static_cast<bool>(s.handler); })};
}

Result<std::optional<std::string>> SimulatedScriptHost::runAppleScript(std::string_view source) {
    Handler handler = state_.withLock([&](State& s) {
        s.sources.emplace_back(source);
        return s.handler;
    });
    if (!handler)
        return fail(kScriptHostErrorDomain, static_cast<std::int64_t>(ScriptHostErrorCode::unavailable),
                    "AppleScript does not exist on this desktop.");
    return handler(source);
}

void SimulatedScriptHost::setHandler(Handler handler) {
    state_.withLock([&](State& s) { s.handler = std::move(handler); });
}

std::vector<std::string> SimulatedScriptHost::sources() const {
    return state_.withLock([](const State& s) { return s.sources; });
}

}  // namespace cvn::sim
