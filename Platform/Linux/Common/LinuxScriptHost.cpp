#include "Platform/Linux/Common/LinuxScriptHost.hpp"

namespace cvn::linux_backend {

Result<std::optional<std::string>> LinuxScriptHost::runAppleScript(std::string_view) {
    // The source is never looked at: nothing on this desktop could run it.
    return fail(kScriptHostErrorDomain, static_cast<std::int64_t>(ScriptHostErrorCode::unavailable),
                "AppleScript does not exist on Linux.");
}

}  // namespace cvn::linux_backend
