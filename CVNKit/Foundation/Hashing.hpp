#pragma once
// Hash combination for value types hashed over their fields in declaration order, and SHA-256 digests.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cvn {

template <class T>
struct Hasher {
    std::size_t operator()(const T& value) const { return std::hash<T>{}(value); }
};
template <class T>
struct Hasher<std::optional<T>> {
    std::size_t operator()(const std::optional<T>& value) const {
        return value ? Hasher<T>{}(*value) * 31 + 1 : 0x9e3779b9u;
    }
};
template <class T>
struct Hasher<std::vector<T>> {
    std::size_t operator()(const std::vector<T>& values) const {
        std::size_t seed = values.size();
        for (const auto& v : values) seed ^= Hasher<T>{}(v) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
        return seed;
    }
};

inline void hashCombine(std::size_t&) {}
template <class T, class... Rest>
void hashCombine(std::size_t& seed, const T& value, const Rest&... rest) {
    seed ^= Hasher<T>{}(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    hashCombine(seed, rest...);
}
template <class... Ts>
std::size_t hashValues(const Ts&... values) {
    std::size_t seed = 0;
    hashCombine(seed, values...);
    return seed;
}

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace cvn
