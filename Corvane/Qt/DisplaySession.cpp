#include "Corvane/Qt/DisplaySession.hpp"

#include "CVNKit/Foundation/Environment.hpp"

namespace cvn::DisplaySession {
namespace {

std::optional<std::string> nonEmpty(const Environment& environment, std::string_view name) {
    std::optional<std::string> value = environment.get(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

}  // namespace

DisplaySessionStart decide(const Environment& environment) {
    std::optional<std::string> wayland = nonEmpty(environment, "WAYLAND_DISPLAY");
    std::optional<std::string> display = nonEmpty(environment, "DISPLAY");
    std::optional<std::string> chosen = nonEmpty(environment, "QT_QPA_PLATFORM");
    DisplaySessionStart start;
    start.isWayland = wayland || nonEmpty(environment, "XDG_SESSION_TYPE") == "wayland";
    if (!start.isWayland) {
        start.logLine = display ? "X11 (DISPLAY " + *display + ")" : "no X display (DISPLAY is not set)";
        if (chosen) start.logLine += ", Qt platform " + *chosen + " as QT_QPA_PLATFORM chose";
        return start;
    }
    start.logLine = "Wayland (WAYLAND_DISPLAY " + wayland.value_or("not set") + ")";
    if (chosen) {
        start.logLine += ", Qt platform " + *chosen + " as QT_QPA_PLATFORM chose";
    } else if (display) {
        start.platform = "xcb";
        start.logLine += " with XWayland (DISPLAY " + *display + "): the program runs on X11 (xcb)";
    } else {
        start.logLine += " without an X display: X11 applications and the X11 input tap are out of reach";
    }
    start.logLine += "; Wayland-native applications are out of reach";
    return start;
}

}  // namespace cvn::DisplaySession
