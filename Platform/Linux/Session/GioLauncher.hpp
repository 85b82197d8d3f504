#pragma once
// Starting applications from their desktop entries and opening URLs with the handler the desktop registered for
// their scheme, through GIO: the Desktop Entry rules (field codes, Path, Terminal, TryExec) apply and no shell ever
// reads the command line or the URL.
//
// Threads: any thread; each call returns once the program was started, without waiting for it.

#include <filesystem>
#include <string_view>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn::linux_backend {

namespace GioLauncher {

// Starts the application of the desktop entry at `file`. Fails with the workspace's notInstalled when the file is
// no launchable entry or its program is not installed, refused when the program cannot be started.
Status launchDesktopEntry(const std::filesystem::path& file);

// Opens the URL with the default handler of its scheme (a web browser for http and https). Fails with invalidURL for
// a text that is no absolute URL, refused when no handler is registered or it cannot be started.
Status openURL(std::string_view url);

}  // namespace GioLauncher

}  // namespace cvn::linux_backend
