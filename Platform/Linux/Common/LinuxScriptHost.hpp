#pragma once
// The script host of Linux, which has no AppleScript: it runs nothing, and every run fails with unavailable, so an
// AppleScript step or a system command built on one fails the way its failure path says.

#include "CVNKit/Platform/ScriptHost.hpp"

namespace cvn::linux_backend {

class LinuxScriptHost final : public ScriptHost {
public:
    ScriptHostCapabilities capabilities() const override { return {.runsScripts = false}; }
    Result<std::optional<std::string>> runAppleScript(std::string_view source) override;
};

}  // namespace cvn::linux_backend
