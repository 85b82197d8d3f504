#pragma once
// One running program per user: the running instance listens on a Unix socket in a folder of its own under
// $XDG_RUNTIME_DIR ("corvane", 0700), and a later start hands it a corvane:// URL or a request to show itself,
// then exits. Only peers of the listener's own uid are heard (SO_PEERCRED); the client checks the listener the
// same way. A lock file beside the socket, held for the listener's life, says who owns the channel: a socket
// left behind by a crashed instance has no lock holder and is replaced; two starts at once cannot both listen.
//
// A start goes like this:
//   1. Unless it is a relaunch: deliverToRunningInstance(its URL, or show). delivered → exit; refused or no
//      answer → say so and exit; noRunningInstance → go on.
//   2. SingleInstanceChannel::listen(...). alreadyRunning means another start won the race: deliver again.
//   A relaunch (--relaunch <old pid>) skips step 1 and calls takeOver(...) instead, which waits, bounded, for the
//   old instance to let the channel go.
// Without XDG_RUNTIME_DIR every call fails with noRuntimeDir: there is no other folder that is private for
// sure, so the program runs without the channel rather than listen somewhere shared.
//
// Wire form: one line per connection, "open <url>\n" or "show\n" (at most kMaxMessageBytes with the line end);
// the answer is "ok\n" or "refused <reason>\n", then the listener closes the connection.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Executor.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

inline constexpr const char* kSingleInstanceErrorDomain = "CVNSingleInstance";

enum class SingleInstanceError : int {
    noRuntimeDir = 1,       // XDG_RUNTIME_DIR unset or not absolute
    unsafeFolder = 2,       // the channel's folder or socket path is not ours, not private, or too long
    system = 3,             // a system call failed (errno in the description)
    alreadyRunning = 4,     // another instance holds the channel
    oldInstanceStayed = 5,  // a relaunch waited its time and the old instance still holds the channel
    refused = 6,            // the running instance answered "refused"
    noAnswer = 7,           // the running instance did not answer in time, or closed without an answer
    invalidRequest = 8,     // a URL that is not valid UTF-8 or not corvane://, or a request too long
    untrustedListener = 9,  // the socket's listener runs as another user
};

struct InstanceRequest {
    enum class Kind { openUrl, show };
    Kind kind = Kind::show;
    std::string url;  // openUrl only

    static InstanceRequest show() { return {}; }
    static InstanceRequest openUrl(std::string url) { return {Kind::openUrl, std::move(url)}; }
    bool operator==(const InstanceRequest&) const = default;
};

// The wire form, without I/O.
namespace InstanceMessages {
inline constexpr std::size_t kMaxMessageBytes = 8192;
// Valid UTF-8, a URL by UrlComponents' rules, and the corvane scheme (any letter case) followed by "//".
bool isAcceptableUrl(std::string_view url);
// The line to send, or invalidRequest.
Result<std::string> encode(const InstanceRequest& request);
// One line without its line end; invalidRequest for anything but the two messages with an acceptable URL.
Result<InstanceRequest> decode(std::string_view line);
}  // namespace InstanceMessages

struct SingleInstancePaths {
    std::filesystem::path folder;  // $XDG_RUNTIME_DIR/corvane
    std::filesystem::path socket;  // …/instance.socket
    std::filesystem::path lock;    // …/instance.lock

    // noRuntimeDir without XDG_RUNTIME_DIR; unsafeFolder when the socket path does not fit a socket address.
    static Result<SingleInstancePaths> resolve(const Environment& environment);
};

class SingleInstanceChannel {
public:
    using Handler = std::function<void(InstanceRequest)>;

    static constexpr std::string_view kQueueLabel = "com.corvane.singleinstance";
    static constexpr std::size_t kMaxConnections = 8;

    struct Options {
        // A peer that has not sent its whole line by then is closed without an answer.
        Duration readTimeout = std::chrono::seconds(2);
        // Runs the read timeouts; the channel's own queue when absent. Its jobs only post to that queue.
        Executor* timers = nullptr;
        // The one uid whose peers are heard; the process's effective uid when absent.
        std::optional<uid_t> allowedUid;
    };

    struct TakeoverOptions {
        // How long a relaunch waits for the old instance to let the channel go, on the executor's clock.
        Duration timeout = std::chrono::seconds(5);
        Duration pollInterval = std::chrono::milliseconds(50);
    };
    using TakeoverCompletion = std::function<void(Result<std::unique_ptr<SingleInstanceChannel>>)>;

    // Becomes the listening instance now. Each accepted request reaches `handler` on `main`, in arrival order.
    // alreadyRunning while another instance holds the channel.
    static Result<std::unique_ptr<SingleInstanceChannel>> listen(const Environment& environment, Executor& main,
                                                                 Handler handler, Options options);
    static Result<std::unique_ptr<SingleInstanceChannel>> listen(const Environment& environment, Executor& main,
                                                                 Handler handler);

    // For a relaunch: tries at once, then every poll interval on `main`'s clock, to listen, until the old instance
    // has let the channel go; `completion` runs once on `main` with the channel or the error: oldInstanceStayed when
    // the timeout passes, alreadyRunning when `oldPid` has ended but another instance holds the channel, any other
    // error of listen() at once. Cancelling the handle stops the wait; completion then never runs. Call it on `main`.
    [[nodiscard]] static Cancellable takeOver(const Environment& environment, Executor& main, pid_t oldPid,
                                              Handler handler, TakeoverCompletion completion, TakeoverOptions takeover,
                                              Options options);
    [[nodiscard]] static Cancellable takeOver(const Environment& environment, Executor& main, pid_t oldPid,
                                              Handler handler, TakeoverCompletion completion);

    // Stops listening, removes the socket and lets the channel go; requests not yet handed to `main` are dropped,
    // and the handler is not called after this returns on `main`.
    ~SingleInstanceChannel();
    SingleInstanceChannel(const SingleInstanceChannel&) = delete;
    SingleInstanceChannel& operator=(const SingleInstanceChannel&) = delete;

    const SingleInstancePaths& paths() const;
    // Connections being read now, for tests.
    std::size_t openConnectionCount() const;

    struct Core;

private:
    explicit SingleInstanceChannel(std::shared_ptr<Core> core);
    std::shared_ptr<Core> core_;
};

enum class Delivery { delivered, noRunningInstance };

// A later start's side: hands the request to the running instance and waits, at most `timeout`, for its answer.
// noRunningInstance when no socket exists or nothing listens on it; errors: refused (with the instance's reason),
// noAnswer, untrustedListener, invalidRequest, noRuntimeDir, system.
Result<Delivery> deliverToRunningInstance(const Environment& environment, const InstanceRequest& request,
                                          Duration timeout = std::chrono::seconds(3));

}  // namespace cvn::linux_backend
