#pragma once
// The program's start: its arguments, then one QApplication (on xcb in a Wayland session with XWayland), the main
// executor before anything that posts to it, the ports (the Linux backends with the Qt pasteboard and capture, or
// the simulated desktop), the configuration store, the application state, the main window, the launch sequence with
// the tray, and the event loop. Quitting (the tray's or the main window's quit, closing the main window without a
// tray, SIGINT or SIGTERM) leaves the loop and writes a pending configuration save first; then the state's running
// work is cancelled and dropped before anything goes. SIGHUP relaunches it. One instance runs per user (Platform/Linux/Session/SingleInstanceChannel): a later start hands
// it its URLs or asks it to show its window.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

class AppDelegate;

struct ProgramArguments {
    bool simulated = false;  // the simulated desktop instead of the Linux backends
    bool verbose = false;    // debug lines in the log
    bool help = false;
    std::vector<std::string> urls;    // corvane:// URLs, in the order given
    std::optional<pid_t> relaunchOf;  // --relaunch <pid>: the instance this one replaces
    bool ifRunning = false;           // --if-running: hand the URLs to a running instance, never start one
    bool operator==(const ProgramArguments&) const = default;
};

namespace CorvaneApp {

// The arguments after the program's name. An unknown option or a stray word is an error that names it.
Result<ProgramArguments> parseArguments(const std::vector<std::string>& arguments);
std::string usage();
// The options a relaunch passes on to the next instance (not the URLs, already handled, nor --relaunch).
std::vector<std::string> keptArguments(const ProgramArguments& arguments);
// Hands command URLs to the running program; the one place URL arguments enter.
void handleURLArguments(AppDelegate& delegate, const std::vector<std::string>& urls);
// The whole program; its exit code (2 for bad arguments). A start while another instance runs hands that instance
// its URLs (or asks it to show its window) and exits: 0 once handed over, 1 when it refused or did not answer.
int main(int argc, char** argv);

}  // namespace CorvaneApp
}  // namespace cvn
