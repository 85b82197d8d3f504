#pragma once
// Counts the heap allocations of the whole program (the C++ ones, and the C ones ICU makes), so a benchmark can
// report how many an event costs. Include it in exactly one source file of a benchmark program: it stands in for
// glibc's allocation functions and forwards to them.

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* p, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
}

namespace bench {

inline std::atomic<std::uint64_t> allocationCount{0};

// Allocations made while the object lived.
class AllocationScope {
public:
    AllocationScope() : start_(allocationCount.load(std::memory_order_relaxed)) {}
    std::uint64_t count() const { return allocationCount.load(std::memory_order_relaxed) - start_; }

private:
    std::uint64_t start_;
};

inline void counted() {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace bench

extern "C" {
void* malloc(std::size_t size) noexcept {
    bench::counted();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    bench::counted();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    bench::counted();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    bench::counted();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    bench::counted();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    bench::counted();
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
