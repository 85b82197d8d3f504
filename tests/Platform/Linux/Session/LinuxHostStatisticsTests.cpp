#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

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
          "PageTables:        49124 kB\nZswap:              4096 kB\nHugePages_Total:       0\n");
    LinuxHostStatistics stats(proc.path(), 4096);
    EXPECT_EQ(stats.physicalMemory(), 24680700ull * 1024);
    auto pages = stats.memoryPages();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->pageSize, 4096u);
    EXPECT_EQ(pages->active, 6156644ull / 4);
    EXPECT_EQ(pages->wired, 24856ull / 4 + 90196ull / 4 + 7216ull / 4 + 49124ull / 4);
    EXPECT_EQ(pages->compressed, 4096ull / 4);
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
