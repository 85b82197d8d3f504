#pragma once
// Headless Chromium driven through the DevTools protocol over --remote-debugging-pipe (JSON messages ended by NUL:
// commands on the browser's fd 3, replies and events on its fd 4), for tests of pages the program serves.
#include <fcntl.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/TestSupport.hpp"

extern char** environ;

namespace cvn::test {

using namespace std::chrono_literals;
using nlohmann::json;

inline constexpr const char* kChromium = "/usr/bin/chromium";

class Browser {
public:
    explicit Browser(const std::filesystem::path& profile) {
        int commands[2], replies[2];
        if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
        posix_spawn_file_actions_adddup2(&actions, replies[1], 4);
        const std::string dataDir = "--user-data-dir=" + profile.string();
        std::vector<std::string> args = {kChromium,
                                         "--headless=new",
                                         "--no-sandbox",
                                         "--disable-gpu",
                                         "--remote-debugging-pipe",
                                         dataDir,
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--no-first-run",
                                         "--window-size=430,900",
                                         "about:blank"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, kChromium, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(commands[0]);
        close(replies[1]);
        out_ = commands[1];
        in_ = replies[0];
    }
    ~Browser() {
        if (out_ >= 0) close(out_);
        if (in_ >= 0) close(in_);
        if (pid_ > 0) {
            if (!test::eventually([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 3000ms)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
    }

    bool started() const { return pid_ > 0; }

    // Sends one command and waits for its reply; events that arrive meanwhile are kept.
    std::optional<json> call(const std::string& method, json params = json::object(), const std::string& session = {}) {
        json message = {{"id", ++lastId_}, {"method", method}, {"params", std::move(params)}};
        if (!session.empty()) message["sessionId"] = session;
        const std::string text = message.dump() + '\0';
        if (write(out_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return std::nullopt;
        while (auto next = read(15s)) {
            if (next->contains("id") && (*next)["id"] == lastId_) return next;
            events_.push_back(std::move(*next));
        }
        return std::nullopt;
    }

    bool waitForEvent(const std::string& method) {
        for (auto& e : events_) {
            if (e.value("method", "") == method) return true;
        }
        while (auto next = read(15s)) {
            if (next->value("method", "") == method) return true;
        }
        return false;
    }

    // The value of an expression in the page.
    std::optional<json> evaluate(const std::string& session, const std::string& expression) {
        auto reply = call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, session);
        if (!reply || !reply->contains("result")) return std::nullopt;
        return (*reply)["result"]["result"].value("value", json());
    }

private:
    std::optional<json> read(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (true) {
            if (const auto nul = buffer_.find('\0'); nul != std::string::npos) {
                auto message = json::parse(buffer_.substr(0, nul), nullptr, false);
                buffer_.erase(0, nul + 1);
                if (message.is_discarded()) return std::nullopt;
                return message;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{in_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char chunk[65536];
            const auto n = ::read(in_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    int lastId_ = 0;
    std::string buffer_;
    std::vector<json> events_;
};

inline std::string base64Decoded(const std::string& text) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    // The block decoder counts padding as zero bytes.
    std::size_t size = static_cast<std::size_t>(n);
    if (text.ends_with("=="))
        size -= 2;
    else if (text.ends_with('='))
        size -= 1;
    out.resize(size);
    return out;
}

}  // namespace cvn::test
