#include "Platform/Linux/Session/DetachedProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

#include "CVNKit/Foundation/ThreadName.hpp"
#include "Platform/Linux/Session/XdgAutostartLoginItems.hpp"

extern char** environ;

namespace cvn::linux_backend {

namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// The child is ours until it ends; collecting it on a thread of its own keeps every caller from waiting.
void collectWhenItEnds(pid_t pid) {
    std::thread([pid] {
        nameCurrentThread("com.corvane.reaper");
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

Result<pid_t> startDetachedProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
    if (executable.empty()) return fail(kDetachedProcessErrorDomain, EINVAL, "no program to start");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argvStrings{executable.string()};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointers(argvStrings);

    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return fail(kDetachedProcessErrorDomain, error,
                    "cannot start " + executable.string() + ": " + std::strerror(error));
    collectWhenItEnds(pid);
    return pid;
}

Status startNewInstance(const std::optional<std::filesystem::path>& executable,
                        const std::vector<std::string>& keptArguments) {
    std::vector<std::string> arguments = keptArguments;
    arguments.push_back(std::string(kRelaunchFlag));
    arguments.push_back(std::to_string(::getpid()));
    auto started = startDetachedProcess(executable.value_or(ownExecutable()), arguments);
    if (!started) return fail(started.error());
    return {};
}

std::filesystem::path ownExecutable() {
    const std::filesystem::path self = "/proc/self/exe";
    auto path = XdgAutostartLoginItems::currentExecutable();
    if (!path) return self;
    std::string text = path->string();
    if (text.ends_with(kDeletedSuffix)) text.resize(text.size() - kDeletedSuffix.size());
    std::error_code error;
    if (std::filesystem::is_regular_file(text, error)) return text;
    return self;
}

std::optional<pid_t> parseRelaunchPid(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value <= 0 || value > std::numeric_limits<pid_t>::max()) return std::nullopt;
    return static_cast<pid_t>(value);
}

}  // namespace cvn::linux_backend
