#pragma once
// The desktop session the program starts in, and the Qt platform it asks for there. The backends speak X11: in a
// Wayland session with an X display (XWayland) the program asks for the xcb platform itself, as scripts/run does,
// unless the user chose one (QT_QPA_PLATFORM), so a start from the desktop entry or autostart behaves the same.
#include <optional>
#include <string>

namespace cvn {

class Environment;

struct DisplaySessionStart {
    // WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE says wayland.
    bool isWayland = false;
    // The platform the program asks Qt for; nothing leaves Qt's own choice (or the user's).
    std::optional<std::string> platform;
    // The session kind, for the log.
    std::string logLine;
    bool operator==(const DisplaySessionStart&) const = default;
};

namespace DisplaySession {

// From WAYLAND_DISPLAY, XDG_SESSION_TYPE, DISPLAY and QT_QPA_PLATFORM; an empty value counts as unset.
DisplaySessionStart decide(const Environment& environment);

}  // namespace DisplaySession
}  // namespace cvn
