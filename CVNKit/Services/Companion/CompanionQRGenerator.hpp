#pragma once
// The deck's pairing QR code and the address the phone reaches the deck at. Stateless.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Platform/NetworkInterfaces.hpp"

namespace cvn::CompanionQRGenerator {

inline constexpr std::string_view kFallbackAddress = "127.0.0.1";
// Light modules around the code, as readers expect.
inline constexpr int kQuietZoneModules = 4;

// A QR code (medium error correction) of the text's UTF-8 bytes as a greyscale PNG, each module scale × scale
// pixels. Nothing when the text cannot be encoded, the scale is not positive, or the image would be unreasonably
// large.
std::optional<std::vector<std::uint8_t>> generatePNGData(std::string_view text, double scale);

// The IPv4 address a phone on the same network most likely reaches: of an interface that is up, the one carrying
// the default route first (unless it is a tunnel or bridge), then wired, then wireless, then tunnels and bridges,
// then loopback; within each, the first in the list. "127.0.0.1" when there is none.
std::string chooseLANIPv4Address(const std::vector<NetworkInterfaceAddress>& addresses);

// The same over the machine's list; the fallback when it cannot be read.
std::string localLANIPv4Address(NetworkInterfaces& interfaces);

}  // namespace cvn::CompanionQRGenerator
