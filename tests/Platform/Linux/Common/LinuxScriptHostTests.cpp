#include <gtest/gtest.h>

#include "Platform/Linux/Common/LinuxScriptHost.hpp"

namespace cvn::linux_backend {
namespace {

// Linux has no AppleScript: whatever the source, nothing runs and the run says so.
TEST(LinuxScriptHost, RunsNothingAndSaysSo) {
    LinuxScriptHost host;
    EXPECT_FALSE(host.capabilities().runsScripts);
    for (const char* source : {"", "return 1",
                               "tell application \"System Events\"\n    tell appearance preferences\n"
                               "        set dark mode to not dark mode\n    end tell\nend tell"}) {
        SCOPED_TRACE(source);
        auto ran = host.runAppleScript(source);
        ASSERT_FALSE(ran);
        EXPECT_EQ(ran.error().domain, kScriptHostErrorDomain);
        EXPECT_EQ(ran.error().code, static_cast<std::int64_t>(ScriptHostErrorCode::unavailable));
    }
}

}  // namespace
}  // namespace cvn::linux_backend
