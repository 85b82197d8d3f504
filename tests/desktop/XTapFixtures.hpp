#pragma once
// For the X11 input tap's desktop tests and its benchmark: an X server of the caller's own (which it may kill) and
// a large interest of distinct chords.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Platform/InputTap.hpp"
#include "Platform/Linux/X11/X11InputMapping.hpp"

extern char** environ;

namespace cvn::test {

// A bare Xvfb (no window manager), started and stopped by its owner.
class PrivateXServer {
public:
    PrivateXServer() {
        int fds[2];
        if (::pipe(fds) != 0) {
            failure_ = "no pipe for the display number";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The read end may itself be descriptor 3: it goes before the write end takes that number.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", nullptr};
        const int spawned = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            ::close(fds[0]);
            failure_ = "Xvfb could not be started";
            return;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[16];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
        ::close(fds[0]);
        if (auto end = number.find('\n'); end != std::string::npos && end > 0) {
            display_ = ":" + number.substr(0, end);
        } else {
            failure_ = "Xvfb did not say its display";
            kill();
        }
    }
    ~PrivateXServer() { kill(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::optional<std::string>& display() const { return display_; }
    const std::string& failure() const { return failure_; }

    // Ends the server at once, as a crash would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::optional<std::string> display_;
    std::string failure_;
};

// `count` distinct chords of keys with a PC position, with one to three of command, option, control and shift
// (chords with all four are left out, for a caller that needs one more).
inline std::vector<InterestItem> manyChords(std::size_t count) {
    std::vector<InterestItem> items;
    const CVNModifierFlags each[] = {CVNModifierFlags::command, CVNModifierFlags::option, CVNModifierFlags::control,
                                     CVNModifierFlags::shift};
    for (unsigned combination = 1; combination < 15 && items.size() < count; ++combination) {
        CVNModifierFlags modifiers{};
        for (unsigned bit = 0; bit < 4; ++bit)
            if (combination & (1u << bit)) modifiers = modifiers | each[bit];
        for (std::uint16_t key = 0; key <= 126 && items.size() < count; ++key)
            if (linux_backend::X11InputMapping::xKeycodeForVirtualKey(key))
                items.push_back(InterestItem::chord(key, modifiers));
    }
    return items;
}

}  // namespace cvn::test
