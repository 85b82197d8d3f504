#pragma once
// Which application a window of the client list belongs to, one answer for the workspace and the windows: the
// identity its desktop entry gives it (one application whatever its processes: xterm runs one per window), else its
// process, else the window alone. The key groups a window with its application's other windows.
// Not thread-safe: the worker thread that owns the connection asks.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Session/DesktopEntries.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

struct WindowOwner {
    std::optional<ApplicationIdentity> identity;
    std::string appKey;  // "app:<id>", "pid:<pid>" or "window:<xid>"
    std::optional<int> pid;
};

class X11WindowIdentities {
public:
    // The desktop entries of the session's folders, read again at most once per interval when a window's
    // application is not among them.
    X11WindowIdentities(const Environment& environment, Duration entryReloadInterval,
                        std::filesystem::path procRoot = "/proc");

    // `now` is monotonic time.
    WindowOwner describe(XcbConnection& x, XWindow window, Duration now);
    // The entry of that id (see ReloadingDesktopEntries::find).
    const DesktopEntry* entry(std::string_view id, Duration now);
    const std::string& language() const { return language_; }

private:
    ReloadingDesktopEntries entries_;
    std::string language_;
    std::filesystem::path procRoot_;
};

}  // namespace cvn::linux_backend
