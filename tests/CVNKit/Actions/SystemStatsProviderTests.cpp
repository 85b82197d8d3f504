#include <gtest/gtest.h>

#include <optional>

#include "CVNKit/Actions/SystemStatsProvider.hpp"
#include "Platform/Simulated/SimulatedSystem.hpp"

namespace cvn {
namespace {

using sim::SimulatedHostStatistics;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

TEST(SystemStatsProvider, LoadIsTheShareOfBusyTicksSinceThePreviousSample) {
    SimulatedHostStatistics host;
    SystemStatsProvider provider(host);
    host.setProcessorTicks(ProcessorTicks{.user = 0xFFFFFFF0, .system = 100, .idle = 1000, .nice = 5});
    provider.currentStats();

    // User wrapped past 2^32 - 1: 0xFFFFFFF0 to 0x10 is 0x20 ticks. Busy 0x20 + 8 + 0 against 0x40 + 40 idle.
    host.setProcessorTicks(ProcessorTicks{.user = 0x10, .system = 108, .idle = 1000 + 0x40 + 40, .nice = 5});
    EXPECT_DOUBLE_EQ(provider.currentStats().cpuPercent, 40.0 / 144.0 * 100.0);

    // No tick in between: no load, not a division by zero.
    EXPECT_EQ(provider.currentStats().cpuPercent, 0.0);

    host.addTicks({.user = 3, .system = 0, .idle = 1, .nice = 0});
    EXPECT_DOUBLE_EQ(provider.currentStats().cpuPercent, 75.0);
}

TEST(SystemStatsProvider, AWrappedCounterGivesItsSmallForwardDifference) {
    SimulatedHostStatistics host;
    SystemStatsProvider provider(host);
    host.setProcessorTicks(ProcessorTicks{.user = 0xFFFFFFF0, .system = 0, .idle = 0, .nice = 0});
    provider.currentStats();
    // Only user moved, by 0x20 across the wrap, plus 0x20 idle: half the interval was busy. A huge difference
    // (0x20 - 0xFFFFFFF0 read without the wrap) would give almost 100.
    host.setProcessorTicks(ProcessorTicks{.user = 0x10, .system = 0, .idle = 0x20, .nice = 0});
    EXPECT_DOUBLE_EQ(provider.currentStats().cpuPercent, 50.0);
}

TEST(SystemStatsProvider, FirstSampleAveragesSinceStartWithoutOverflow) {
    SimulatedHostStatistics host;
    SystemStatsProvider provider(host);
    // Months of ticks: four counters near 2^32 sum past 32 bits.
    host.setProcessorTicks(
        ProcessorTicks{.user = 0xFFFFFFFF, .system = 0xFFFFFFFF, .idle = 0xFFFFFFFF, .nice = 0xFFFFFFFF});
    EXPECT_DOUBLE_EQ(provider.currentStats().cpuPercent, 75.0);
}

TEST(SystemStatsProvider, AFailedReadingGivesZeroAndKeepsThePreviousCounters) {
    SimulatedHostStatistics host;
    SystemStatsProvider provider(host);
    host.setProcessorTicks(ProcessorTicks{.user = 100, .system = 0, .idle = 100, .nice = 0});
    provider.currentStats();

    host.setProcessorTicks(std::nullopt);
    EXPECT_EQ(provider.currentStats().cpuPercent, 0.0);

    // Measured from the last good sample, not from zero (which would give 110 / 310).
    host.setProcessorTicks(ProcessorTicks{.user = 110, .system = 0, .idle = 200, .nice = 0});
    EXPECT_DOUBLE_EQ(provider.currentStats().cpuPercent, 10.0 / 110.0 * 100.0);
}

TEST(SystemStatsProvider, MemoryInUseIsActiveWiredAndCompressedPages) {
    SimulatedHostStatistics host;
    SystemStatsProvider provider(host);
    host.setPhysicalMemory(16 * kGiB);
    host.setMemoryPages(MemoryPages{.pageSize = 4096, .active = 262144, .wired = 131072, .compressed = 131072});
    auto stats = provider.currentStats();
    EXPECT_DOUBLE_EQ(stats.memoryTotalGB, 16.0);
    EXPECT_DOUBLE_EQ(stats.memoryUsedGB, 2.0);
    EXPECT_DOUBLE_EQ(stats.memoryRatio(), 0.125);

    // More pages than memory: used stops at the total.
    host.setMemoryPages(MemoryPages{.pageSize = 4096, .active = 32 * 262144, .wired = 0, .compressed = 0});
    stats = provider.currentStats();
    EXPECT_DOUBLE_EQ(stats.memoryUsedGB, 16.0);

    // Pages unreadable: the total is still given.
    host.setMemoryPages(std::nullopt);
    stats = provider.currentStats();
    EXPECT_EQ(stats.memoryUsedGB, 0.0);
    EXPECT_DOUBLE_EQ(stats.memoryTotalGB, 16.0);

    // Neither readable.
    host.setPhysicalMemory(std::nullopt);
    EXPECT_EQ(provider.currentStats(), (SystemStatsSnapshot{0, 0, 0}));
}

TEST(SystemStatsProvider, MemoryRatioIsClampedAndZeroWithoutATotal) {
    struct Case {
        SystemStatsSnapshot snapshot;
        double ratio;
    };
    for (const auto& c : {Case{{0, 4, 0}, 0.0}, Case{{0, 4, -1}, 0.0}, Case{{0, 20, 16}, 1.0}, Case{{0, -1, 16}, 0.0},
                          Case{{0, 4, 16}, 0.25}})
        EXPECT_DOUBLE_EQ(c.snapshot.memoryRatio(), c.ratio)
            << c.snapshot.memoryUsedGB << " of " << c.snapshot.memoryTotalGB;
}

}  // namespace
}  // namespace cvn
