// The start's decision over the environment: which session it is and whether the program asks for xcb itself.
#include "Corvane/Qt/DisplaySession.hpp"

#include <gtest/gtest.h>

#include "CVNKit/Foundation/Environment.hpp"

namespace cvn {
namespace {

TEST(DisplaySession, TheStartDecidesOverTheEnvironment) {
    struct Case {
        const char* name;
        MapEnvironment environment;
        bool isWayland;
        std::optional<std::string> platform;
        const char* logged;  // part of the log line
    };
    const std::vector<Case> cases = {
        {"an X11 session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, false, std::nullopt, "X11 (DISPLAY :0)"},
        {"Wayland with XWayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}},
         true,
         "xcb",
         "with XWayland (DISPLAY :0)"},
        {"Wayland named by the session type only",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}},
         true,
         "xcb",
         "with XWayland (DISPLAY :1)"},
        {"the user chose wayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         true,
         std::nullopt,
         "Qt platform wayland as QT_QPA_PLATFORM chose"},
        {"the user chose offscreen",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}},
         true,
         std::nullopt,
         "offscreen"},
        {"an empty choice is none",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
         true,
         "xcb",
         "XWayland"},
        {"Wayland without an X display", {{"WAYLAND_DISPLAY", "wayland-0"}}, true, std::nullopt, "without an X display"},
        {"an empty WAYLAND_DISPLAY is none", {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}}, false, std::nullopt, "X11"},
        {"no display at all", {}, false, std::nullopt, "no X display"},
        {"X11 with a chosen platform", {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}}, false, std::nullopt,
         "Qt platform xcb as QT_QPA_PLATFORM chose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplaySessionStart start = DisplaySession::decide(c.environment);
        EXPECT_EQ(start.isWayland, c.isWayland);
        EXPECT_EQ(start.platform, c.platform);
        EXPECT_NE(start.logLine.find(c.logged), std::string::npos) << start.logLine;
        EXPECT_EQ(start.logLine.find("Wayland-native") != std::string::npos, c.isWayland) << start.logLine;
    }
}

}  // namespace
}  // namespace cvn
