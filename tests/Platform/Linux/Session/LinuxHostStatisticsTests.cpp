#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Actions/SystemStatsProvider.hpp"
#include "Platform/Linux/Session/LinuxHostStatistics.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

TEST(LinuxHostStatistics, TheCpuLineGivesTicksCutTo32Bits) {
    struct Case {
        const char* name;
        std::string stat;
        std::optional<ProcessorTicks> expected;
    };
    const std::vector<Case> cases = {
        {"a current kernel",
         "cpu  4710623 161428 749379 755513 5257 0 4794 1002202 0 0\ncpu0 312131 11027 51656 51161 374 0 179 66467 0 "
         "0\n",
         ProcessorTicks{.user = 4710623, .system = 749379 + 4794 + 1002202, .idle = 755513 + 5257, .nice = 161428}},
        {"an old kernel with four counters", "cpu 10 20 30 40\n", ProcessorTicks{10, 30, 40, 20}},
        {"months of uptime past 2^32", "cpu 4294967306 0 4294967296 8589934593 0 0 0 0 0 0\n",
         ProcessorTicks{.user = 10, .system = 0, .idle = 1, .nice = 0}},
        {"not a cpu line first", "intr 1 2 3\n", std::nullopt},
        {"too few counters", "cpu 1 2 3\n", std::nullopt},
        {"a counter that is no number", "cpu 1 2 x 4\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder proc;
        write(proc / "stat", c.stat);
        LinuxHostStatistics stats(proc.path(), 4096);
        EXPECT_EQ(stats.processorTicks(), c.expected);
    }
}

TEST(LinuxHostStatistics, MeminfoGivesTheTotalAndPageCounts) {
    test::TemporaryFolder proc;
    write(proc / "meminfo",
          "MemTotal:       24680700 kB\nMemFree:         1000000 kB\nActive:          6156644 kB\n"
          "Unevictable:       24856 kB\nSUnreclaim:        90196 kB\nKernelStack:        7216 kB\n"
          "PageTables:        49124 kB\nZswap:              4096 kB\nHugePages_Total:       0\n"
          "MemAvailable:   18000000 kB\n");
    LinuxHostStatistics stats(proc.path(), 4096);
    EXPECT_EQ(stats.physicalMemory(), 24680700ull * 1024);
    auto pages = stats.memoryPages();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->pageSize, 4096u);
    // In use (total less available) less the kernel's and the compressor's share.
    EXPECT_EQ(pages->active,
              (24680700ull - 18000000ull) / 4 - (24856ull / 4 + 90196ull / 4 + 7216ull / 4 + 49124ull / 4) - 4096ull / 4);
    EXPECT_EQ(pages->wired, 24856ull / 4 + 90196ull / 4 + 7216ull / 4 + 49124ull / 4);
    EXPECT_EQ(pages->compressed, 4096ull / 4);
}

// A desktop with much in its page cache: "Active" counts cached files the kernel hands back at once; memory in use
// is what is not available (MemTotal − MemAvailable), 4.68 GiB here, not the 6.98 GiB the active pages and the
// kernel's own add up to.
TEST(LinuxHostStatistics, MemoryInUseIsWhatIsNotAvailableLeavingThePageCacheOut) {
    test::TemporaryFolder proc;
    write(proc / "meminfo",
          "MemTotal:       16318412 kB\nMemFree:         2176412 kB\nMemAvailable:    11411176 kB\n"
          "Buffers:          402604 kB\nCached:          8832044 kB\nActive:          7145416 kB\n"
          "Active(anon):    3060944 kB\nActive(file):    4084472 kB\nUnevictable:       96432 kB\n"
          "SUnreclaim:       121060 kB\nKernelStack:       18272 kB\nPageTables:        42612 kB\n"
          "Zswap:                 0 kB\n");
    LinuxHostStatistics stats(proc.path(), 4096);
    SystemStatsProvider provider(stats);
    const auto snapshot = provider.currentStats();
    EXPECT_NEAR(snapshot.memoryUsedGB, (16318412.0 - 11411176.0) / (1024 * 1024), 1e-9);
    EXPECT_NEAR(snapshot.memoryUsedGB, 4.68, 0.005);
    EXPECT_DOUBLE_EQ(snapshot.memoryTotalGB, 16318412.0 / (1024 * 1024));
    // The kernel's own share stays apart from the rest of what is in use.
    auto pages = stats.memoryPages();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->wired, 96432ull / 4 + 121060ull / 4 + 18272ull / 4 + 42612ull / 4);
    EXPECT_EQ(pages->active + pages->wired + pages->compressed, (16318412ull - 11411176ull) / 4);

    // A kernel without MemAvailable (before 3.14): free memory, buffers and the page cache are available.
    write(proc / "meminfo",
          "MemTotal:        8000000 kB\nMemFree:         1000000 kB\nBuffers:          500000 kB\n"
          "Cached:          2500000 kB\nActive:          6000000 kB\n");
    pages = stats.memoryPages();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->active + pages->wired + pages->compressed, 4000000ull / 4);
}

TEST(LinuxHostStatistics, MissingFilesGiveNothing) {
    test::TemporaryFolder proc;
    LinuxHostStatistics stats(proc.path());
    EXPECT_EQ(stats.processorTicks(), std::nullopt);
    EXPECT_EQ(stats.physicalMemory(), std::nullopt);
    EXPECT_EQ(stats.memoryPages(), std::nullopt);
    write(proc / "meminfo", "MemFree: 5 kB\n");
    EXPECT_EQ(stats.physicalMemory(), std::nullopt);
    EXPECT_EQ(stats.memoryPages(), std::nullopt);
}

// Two samples of fixture files whose counters crossed 2^32 in between (months of uptime on many processors): the
// load over the interval is the small forward difference, not a huge or negative one.
TEST(LinuxHostStatistics, ACounterThatWrapsBetweenSamplesGivesTheLoadOfTheInterval) {
    test::TemporaryFolder proc;
    write(proc / "meminfo", "MemTotal: 16777216 kB\nMemAvailable: 12582912 kB\nActive: 4194304 kB\n");
    LinuxHostStatistics stats(proc.path(), 4096);
    SystemStatsProvider provider(stats);
    // user 2^32 - 100, system 2^33 - 50 (one wrap already), idle 2^32 - 10, nice 5.
    write(proc / "stat", "cpu 4294967196 5 8589934542 4294967286 0 0 0 0 0 0\n");
    provider.currentStats();
    // +300 user and +50 system, each across 2^32; +100 idle across it too; nice unchanged: 350 of 450 busy.
    write(proc / "stat", "cpu 4294967496 5 8589934592 4294967386 0 0 0 0 0 0\n");
    auto snapshot = provider.currentStats();
    EXPECT_DOUBLE_EQ(snapshot.cpuPercent, 350.0 / 450.0 * 100.0);
    EXPECT_DOUBLE_EQ(snapshot.memoryTotalGB, 16.0);
    EXPECT_DOUBLE_EQ(snapshot.memoryUsedGB, 4.0);
}

// The machine's own files read as a whole: the counters are there and memory is in use.
TEST(LinuxHostStatistics, TheRunningKernelAnswers) {
    LinuxHostStatistics stats;
    EXPECT_TRUE(stats.processorTicks().has_value());
    auto total = stats.physicalMemory();
    ASSERT_TRUE(total);
    EXPECT_GT(*total, 0u);
    auto pages = stats.memoryPages();
    ASSERT_TRUE(pages);
    EXPECT_GT(pages->active, 0u);
    EXPECT_LE((pages->active + pages->wired) * pages->pageSize, *total);
}

}  // namespace
}  // namespace cvn::linux_backend
