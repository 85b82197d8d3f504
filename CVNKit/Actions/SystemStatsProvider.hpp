#pragma once
// Processor load and memory use for the small read-outs of the panels. Each panel owns its provider and samples it
// on its own timer; the load is measured over the interval since the provider's previous sample (since the system
// started, for the first one).
//
// Threads: one thread at a time per provider; two providers are independent.

#include <cstdint>
#include <utility>

namespace cvn {

class HostStatistics;

struct SystemStatsSnapshot {
    double cpuPercent = 0;     // 0 to 100
    double memoryUsedGB = 0;   // GiB, never above memoryTotalGB
    double memoryTotalGB = 0;  // GiB

    // Used over total, clamped to 0..1; 0 without a total.
    double memoryRatio() const;

    bool operator==(const SystemStatsSnapshot&) const = default;
};

class SystemStatsProvider {
public:
    // `host` must outlive the provider.
    explicit SystemStatsProvider(HostStatistics& host) : host_(host) {}

    // One processor sample and one memory sample. A counter that cannot be read gives 0 for its part.
    SystemStatsSnapshot currentStats();

private:
    double sampleCPUPercent();
    std::pair<double, double> sampleMemoryGB();

    HostStatistics& host_;
    std::uint32_t prevUser_ = 0;
    std::uint32_t prevSystem_ = 0;
    std::uint32_t prevIdle_ = 0;
    std::uint32_t prevNice_ = 0;
};

}  // namespace cvn
