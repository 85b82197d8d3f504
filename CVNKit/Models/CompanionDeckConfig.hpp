#pragma once
// The local web page through which a phone or tablet runs rules ("companionDeckConfig").

#include <cstdint>
#include <string>

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {

struct CompanionDeckConfig {
    // A new six-digit access code, 100000…999999, from the kernel's CSPRNG: it guards a
    // network service. Safe to call from any thread.
    static std::string generateToken();

    bool isEnabled = false;  // the server runs
    std::uint16_t port = 49490;
    // Secret: lives in the credential store. The writer never puts it into a document; the
    // reader takes it from an older one, or makes a new code when it is absent.
    std::string accessToken = generateToken();

    bool operator==(const CompanionDeckConfig&) const = default;
};

namespace detail {
// The code for a draw in [0, 900000): "100000" for 0, "999999" for 899999.
std::string deckTokenForDraw(std::uint64_t draw);
}  // namespace detail

// Tolerant: absent or null keys take their defaults. "accessToken" is read but never written.
template <>
struct JsonCoder<CompanionDeckConfig> {
    static void encode(Encoder& e, const CompanionDeckConfig& v);
    static CompanionDeckConfig decode(Decoder& d);
};

}  // namespace cvn
