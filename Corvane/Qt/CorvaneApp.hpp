#pragma once
// The program's start: its arguments, then one QApplication, the main executor before anything that posts to it,
// the ports (the Linux backends with the Qt pasteboard and capture, or the simulated desktop), the configuration
// store, the application state, the main window, the launch sequence with the tray, and the event loop. Quitting
// (the tray's quit row, SIGINT or SIGTERM) leaves the loop and writes a pending configuration save first.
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
    std::vector<std::string> urls;  // corvane:// URLs, in the order given
    bool operator==(const ProgramArguments&) const = default;
};

namespace CorvaneApp {

// The arguments after the program's name. An unknown option or a stray word is an error that names it.
Result<ProgramArguments> parseArguments(const std::vector<std::string>& arguments);
std::string usage();
// Hands command URLs to the running program; the one place URL arguments enter.
void handleURLArguments(AppDelegate& delegate, const std::vector<std::string>& urls);
// The whole program; its exit code (2 for bad arguments).
int main(int argc, char** argv);

}  // namespace CorvaneApp
}  // namespace cvn
