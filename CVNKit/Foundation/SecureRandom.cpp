#include "CVNKit/Foundation/SecureRandom.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace cvn {

void fillSecureRandom(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ssize_t n = getrandom(bytes, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Without the kernel's generator nothing secret can be made; continuing would be worse.
            std::abort();
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::uint64_t secureRandomBelow(std::uint64_t bound) {
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % bound;
    std::uint64_t value = 0;
    do {
        fillSecureRandom(&value, sizeof value);
    } while (value >= limit);
    return value % bound;
}

}  // namespace cvn
