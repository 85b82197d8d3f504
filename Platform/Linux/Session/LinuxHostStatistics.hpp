#pragma once
// Processor and memory counters from the kernel: the "cpu" line of /proc/stat and /proc/meminfo.
//
// The kernel's 64-bit tick counters are cut to 32 bits, so they wrap as the port promises. Time spent on interrupts
// and stolen by a hypervisor counts as system time, waiting for input and output as idle time (guest time is part of
// user time already). Held by the kernel ("wired"): unevictable memory, unreclaimable slab, kernel stacks and page
// tables; compressed: the zswap pool; active: the rest of what is in use, so that the three add up to MemTotal less
// MemAvailable (the page cache, which the kernel's own "Active" counts, is not in use).

#include <cstdint>
#include <filesystem>

#include "CVNKit/Platform/HostStatistics.hpp"

namespace cvn::linux_backend {

class LinuxHostStatistics final : public HostStatistics {
public:
    // `pageSize` zero: the system's.
    explicit LinuxHostStatistics(std::filesystem::path proc = "/proc", std::uint64_t pageSize = 0);

    HostStatisticsCapabilities capabilities() const override { return {}; }
    std::optional<ProcessorTicks> processorTicks() override;
    std::optional<std::uint64_t> physicalMemory() override;
    std::optional<MemoryPages> memoryPages() override;

private:
    std::filesystem::path proc_;
    std::uint64_t pageSize_;
};

}  // namespace cvn::linux_backend
