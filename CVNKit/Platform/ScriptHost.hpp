#pragma once
// Port: scripts in the desktop's own automation language (AppleScript), compiled and run in process. Linux has no
// such language: its backend runs nothing and every run fails with unavailable, which is how the script steps and
// the system commands that use one fail there.
//
// Threads: any thread. A run is synchronous and lasts as long as the script does (one that waits or shows a dialog
// holds its caller), so callers keep it off the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

inline constexpr const char* kScriptHostErrorDomain = "CVNScriptHost";

enum class ScriptHostErrorCode : std::int64_t {
    unavailable = 1,    // this desktop runs no such scripts (see capabilities)
    compileFailed = 2,  // the source is not a script
    runFailed = 3,      // the script raised an error
};

struct ScriptHostCapabilities {
    bool runsScripts = true;

    bool operator==(const ScriptHostCapabilities&) const = default;
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    virtual ScriptHostCapabilities capabilities() const = 0;
    // Compiles and runs the source; the text value of its result, or nothing when the result has none.
    virtual Result<std::optional<std::string>> runAppleScript(std::string_view source) = 0;
};

}  // namespace cvn
