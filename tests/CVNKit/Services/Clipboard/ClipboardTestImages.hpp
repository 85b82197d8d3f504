#pragma once
// PNG pictures for the clipboard tests, with a stated physical density where a test needs points that are not
// whole pixels.

#include <cstdint>
#include <optional>
#include <string>

namespace cvn::test {

// A grey picture of width × height pixels; with pixelsPerMetre, a pHYs chunk that states it for both axes.
std::string greyPng(std::uint32_t width, std::uint32_t height, std::optional<std::uint32_t> pixelsPerMetre = {});

}  // namespace cvn::test
