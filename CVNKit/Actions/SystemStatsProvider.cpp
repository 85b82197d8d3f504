#include "CVNKit/Actions/SystemStatsProvider.hpp"

#include <algorithm>

#include "CVNKit/Platform/HostStatistics.hpp"

namespace cvn {

namespace {
constexpr double kBytesPerGB = 1024.0 * 1024.0 * 1024.0;
}

double SystemStatsSnapshot::memoryRatio() const {
    if (!(memoryTotalGB > 0)) return 0;
    return std::clamp(memoryUsedGB / memoryTotalGB, 0.0, 1.0);
}

SystemStatsSnapshot SystemStatsProvider::currentStats() {
    double cpu = sampleCPUPercent();
    auto [used, total] = sampleMemoryGB();
    return {cpu, used, total};
}

double SystemStatsProvider::sampleCPUPercent() {
    auto ticks = host_.processorTicks();
    if (!ticks) return 0;
    // Unsigned 32-bit subtraction: a counter that wrapped still gives its small forward difference.
    std::uint64_t user = static_cast<std::uint32_t>(ticks->user - prevUser_);
    std::uint64_t system = static_cast<std::uint32_t>(ticks->system - prevSystem_);
    std::uint64_t idle = static_cast<std::uint32_t>(ticks->idle - prevIdle_);
    std::uint64_t nice = static_cast<std::uint32_t>(ticks->nice - prevNice_);
    prevUser_ = ticks->user;
    prevSystem_ = ticks->system;
    prevIdle_ = ticks->idle;
    prevNice_ = ticks->nice;
    std::uint64_t used = user + system + nice;
    std::uint64_t total = used + idle;
    if (total == 0) return 0;
    return std::clamp(static_cast<double>(used) / static_cast<double>(total) * 100.0, 0.0, 100.0);
}

std::pair<double, double> SystemStatsProvider::sampleMemoryGB() {
    double total = static_cast<double>(host_.physicalMemory().value_or(0)) / kBytesPerGB;
    auto pages = host_.memoryPages();
    if (!pages) return {0, total};
    // Page counts times the page size can pass 2^64 only on absurd readings; doubles keep the figure sane.
    double inUse =
        static_cast<double>(pages->active) + static_cast<double>(pages->wired) + static_cast<double>(pages->compressed);
    double used = inUse * static_cast<double>(pages->pageSize) / kBytesPerGB;
    return {std::min(used, total), total};
}

}  // namespace cvn
