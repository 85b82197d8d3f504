#include "Platform/Linux/Session/LinuxHostStatistics.hpp"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace cvn::linux_backend {

namespace {

std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// /proc/meminfo's fields in bytes ("Active:  6156644 kB"); nothing when the file cannot be read.
std::optional<std::map<std::string, std::uint64_t, std::less<>>> memoryFields(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::map<std::string, std::uint64_t, std::less<>> fields;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, amount, unit;
        if (!(words >> name >> amount) || name.size() < 2 || name.back() != ':') continue;
        words >> unit;
        auto value = number(amount);
        if (!value) continue;
        std::uint64_t scale = unit == "kB" ? 1024 : 1;
        fields[name.substr(0, name.size() - 1)] = *value * scale;
    }
    return fields;
}

}  // namespace

LinuxHostStatistics::LinuxHostStatistics(std::filesystem::path proc, std::uint64_t pageSize)
    : proc_(std::move(proc)), pageSize_(pageSize) {
    if (pageSize_ == 0) {
        long size = sysconf(_SC_PAGESIZE);
        pageSize_ = size > 0 ? static_cast<std::uint64_t>(size) : 4096;
    }
}

std::optional<ProcessorTicks> LinuxHostStatistics::processorTicks() {
    std::ifstream in(proc_ / "stat");
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    std::istringstream words(line);
    std::string label;
    if (!(words >> label) || label != "cpu") return std::nullopt;
    // user nice system idle iowait irq softirq steal (guest and guest_nice are inside user and nice).
    std::vector<std::uint64_t> t;
    for (std::string word; t.size() < 8 && words >> word;) {
        auto value = number(word);
        if (!value) return std::nullopt;
        t.push_back(*value);
    }
    if (t.size() < 4) return std::nullopt;  // the first four are there on every kernel
    t.resize(8, 0);
    auto cut = [](std::uint64_t v) { return static_cast<std::uint32_t>(v); };  // modulo 2^32
    return ProcessorTicks{
        .user = cut(t[0]), .system = cut(t[2] + t[5] + t[6] + t[7]), .idle = cut(t[3] + t[4]), .nice = cut(t[1])};
}

std::optional<std::uint64_t> LinuxHostStatistics::physicalMemory() {
    auto fields = memoryFields(proc_ / "meminfo");
    if (!fields) return std::nullopt;
    auto it = fields->find("MemTotal");
    if (it == fields->end()) return std::nullopt;
    return it->second;
}

std::optional<MemoryPages> LinuxHostStatistics::memoryPages() {
    auto fields = memoryFields(proc_ / "meminfo");
    if (!fields || !fields->contains("MemTotal")) return std::nullopt;
    auto bytes = [&](std::string_view name) -> std::uint64_t {
        auto it = fields->find(name);
        return it == fields->end() ? 0 : it->second;
    };
    // In use is what a program could not have without something being swapped out: the page cache and reclaimable
    // caches are not (the kernel's "Active" counts cached files too). Kernels before 3.14 say nothing available.
    const std::uint64_t available = fields->contains("MemAvailable")
                                        ? bytes("MemAvailable")
                                        : bytes("MemFree") + bytes("Buffers") + bytes("Cached");
    const std::uint64_t total = bytes("MemTotal");
    const std::uint64_t inUse = (total > available ? total - available : 0) / pageSize_;
    const std::uint64_t wired =
        (bytes("Unevictable") + bytes("SUnreclaim") + bytes("KernelStack") + bytes("PageTables")) / pageSize_;
    const std::uint64_t compressed = bytes("Zswap") / pageSize_;
    // The three add up to what is in use, as a reader sums them.
    const std::uint64_t rest = inUse > wired + compressed ? inUse - wired - compressed : 0;
    return MemoryPages{.pageSize = pageSize_, .active = rest, .wired = wired, .compressed = compressed};
}

}  // namespace cvn::linux_backend
