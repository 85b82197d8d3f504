#pragma once
// Programs a test runs: to their end, or in the background until the test ends them.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace cvn::test {

// The test's environment ("NAME=value" lines) with the given names replaced or added.
std::vector<std::string> mergedEnvironment(const std::vector<std::pair<std::string, std::string>>& changes);

// Runs a program (looked up in PATH) to its end with the test's environment plus `environment`, its output
// discarded; its exit status, or -1 when it did not start or ended by a signal.
int runProgram(const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment = {});

// A program running in the background, its output discarded; stopped (SIGTERM, then waited for) when this goes.
class BackgroundProgram {
public:
    BackgroundProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // Its process id; -1 when it did not start or has been reaped.
    pid_t pid() const { return pid_; }
    // Whether it is still running.
    bool running();

private:
    pid_t pid_ = -1;
};

}  // namespace cvn::test
