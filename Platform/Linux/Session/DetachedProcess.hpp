#pragma once
// Starting a program that lives on by itself: the relaunch starts the next instance of the program this way and
// ends. posix_spawn, no shell: the arguments reach the program exactly as given.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn::linux_backend {

inline constexpr const char* kDetachedProcessErrorDomain = "CVNDetachedProcess";
// What a relaunched instance is started with, followed by the old instance's pid.
inline constexpr std::string_view kRelaunchFlag = "--relaunch";

// Starts `executable` with `arguments` (argv[0] is the executable's path) in a session of its own, with standard
// input from /dev/null, the other two inherited, every other descriptor closed and every signal at its default.
// Returns its pid once the program runs; a file that is missing or cannot be run is an error. The caller never
// waits for it: a thread of its own collects it when it ends, so it leaves no zombie.
Result<pid_t> startDetachedProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments);

// The relaunch: starts `executable` (the running program's own file when absent) with `keptArguments` (the options
// the running program was started with) followed by "--relaunch <this pid>".
Status startNewInstance(const std::optional<std::filesystem::path>& executable = std::nullopt,
                        const std::vector<std::string>& keptArguments = {});

// The running program's file. After the file was replaced (a rebuild, an upgrade) the one now at its path, so a
// relaunch starts the new program; /proc/self/exe when the path is gone.
std::filesystem::path ownExecutable();

// The old instance's pid from the value after "--relaunch": a positive decimal number that fits a pid, else nothing.
std::optional<pid_t> parseRelaunchPid(std::string_view text);

}  // namespace cvn::linux_backend
