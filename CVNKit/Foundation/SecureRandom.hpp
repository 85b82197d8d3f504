#pragma once
// Randomness from the kernel's CSPRNG, for identifiers and access codes.

#include <cstddef>
#include <cstdint>

namespace cvn {

void fillSecureRandom(void* buffer, std::size_t size);
// A uniform value in [0, bound), without modulo bias. bound must be > 0.
std::uint64_t secureRandomBelow(std::uint64_t bound);

}  // namespace cvn
