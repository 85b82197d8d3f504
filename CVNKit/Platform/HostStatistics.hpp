#pragma once
// Port: the machine's processor and memory counters, as the system keeps them. Turning them into a load or a
// memory figure is the caller's work.
//
// Processor ticks are summed over all processors and kept in 32 bits: they wrap around at 2^32, so a caller takes
// differences modulo 2^32. Page counts are 64-bit.
//
// Threads: any thread; each call reads the system once (on Linux /proc/stat and /proc/meminfo) and returns.

#include <cstdint>
#include <optional>

namespace cvn {

struct ProcessorTicks {
    std::uint32_t user = 0;
    std::uint32_t system = 0;
    std::uint32_t idle = 0;
    std::uint32_t nice = 0;

    bool operator==(const ProcessorTicks&) const = default;
};

struct MemoryPages {
    std::uint64_t pageSize = 0;  // bytes
    std::uint64_t active = 0;
    std::uint64_t wired = 0;       // held by the kernel, never paged out
    std::uint64_t compressed = 0;  // held by the memory compressor (the zswap pool on Linux)

    bool operator==(const MemoryPages&) const = default;
};

struct HostStatisticsCapabilities {
    bool processorTicks = true;
    bool memory = true;  // physical memory and page counts

    bool operator==(const HostStatisticsCapabilities&) const = default;
};

class HostStatistics {
public:
    virtual ~HostStatistics() = default;

    virtual HostStatisticsCapabilities capabilities() const = 0;
    // Nothing when the counters cannot be read now; the next call tries again.
    virtual std::optional<ProcessorTicks> processorTicks() = 0;
    // Installed physical memory in bytes.
    virtual std::optional<std::uint64_t> physicalMemory() = 0;
    virtual std::optional<MemoryPages> memoryPages() = 0;
};

}  // namespace cvn
