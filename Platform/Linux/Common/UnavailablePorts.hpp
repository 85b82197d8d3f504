#pragma once
// Stand-ins for ports whose Linux backend cannot serve in this session or is not built yet: every query answers
// nothing, every request fails with the port's "unavailable" error carrying the reason given, and capabilities()
// says nothing can be done, so callers take their documented fallback instead of failing oddly.

#include <memory>
#include <string>

#include "CVNKit/Platform/Accessibility.hpp"
#include "CVNKit/Platform/Displays.hpp"

namespace cvn::linux_backend {

std::unique_ptr<Accessibility> makeUnavailableAccessibility(std::string reason);
std::unique_ptr<Displays> makeUnavailableDisplays();

}  // namespace cvn::linux_backend
