#pragma once
// What a window says about its application, the input of the desktop entries' resolver. A header of its own: the X11
// backends read the hints without needing the entries.

#include <filesystem>
#include <optional>
#include <string>

namespace cvn::linux_backend {

// What a window says about its application.
struct WindowHints {
    std::optional<std::string> gtkApplicationId;  // _GTK_APPLICATION_ID
    std::optional<std::string> wmClassInstance;   // WM_CLASS, first string
    std::optional<std::string> wmClass;           // WM_CLASS, second string
    std::optional<std::string> executable;        // /proc/<_NET_WM_PID>/exe
    std::optional<std::string> commandName;       // argv[0] of that process
};

// Reads the hints that come from the window's process: /proc/<pid>/exe and argv[0].
void addProcessHints(WindowHints& hints, int pid, const std::filesystem::path& procRoot = "/proc");

}  // namespace cvn::linux_backend
