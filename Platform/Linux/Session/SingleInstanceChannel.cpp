#include "Platform/Linux/Session/SingleInstanceChannel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"

namespace cvn::linux_backend {

namespace {

constexpr std::string_view kFolderName = "corvane";
constexpr std::string_view kSocketName = "instance.socket";
constexpr std::string_view kLockName = "instance.lock";
constexpr std::string_view kOpenVerb = "open ";
constexpr std::string_view kShowLine = "show";
constexpr std::string_view kOkAnswer = "ok";
constexpr std::string_view kRefusedPrefix = "refused ";
constexpr std::size_t kMaxAnswerBytes = 512;

Failure<Error> failure(SingleInstanceError code, std::string description) {
    return fail(kSingleInstanceErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

Failure<Error> systemFailure(const std::string& what, int code) {
    return failure(SingleInstanceError::system, what + ": " + std::strerror(code));
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

struct FileDescriptor {
    int fd = -1;
    FileDescriptor() = default;
    explicit FileDescriptor(int value) : fd(value) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    ~FileDescriptor() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int release() { return std::exchange(fd, -1); }
};

sockaddr_un socketAddress(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    std::memcpy(address.sun_path, text.data(), text.size());  // resolve() made sure it fits with its NUL
    return address;
}

std::optional<uid_t> peerUid(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

// The folder must be a real folder of ours that nobody else can enter: the socket's only wall against other users
// besides the peer check.
Status makePrivateFolder(const std::filesystem::path& folder) {
    if (auto made = createPrivateDirectories(folder); !made)
        return failure(SingleInstanceError::unsafeFolder, made.error().description);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return systemFailure("cannot inspect " + folder.string(), errno);
    if (!S_ISDIR(info.st_mode)) return failure(SingleInstanceError::unsafeFolder, folder.string() + " is not a folder");
    if (info.st_uid != ::geteuid())
        return failure(SingleInstanceError::unsafeFolder, folder.string() + " belongs to another user");
    if ((info.st_mode & 077) != 0)
        return failure(SingleInstanceError::unsafeFolder, folder.string() + " is open to other users");
    return {};
}

bool processExists(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

}  // namespace

// --- wire form ---

bool InstanceMessages::isAcceptableUrl(std::string_view url) {
    if (url.empty() || url.size() > kMaxMessageBytes - kOpenVerb.size() - 1) return false;
    if (!unicode::isValidUtf8(url)) return false;
    if (!startsWithIgnoringAsciiCase(url, "corvane://")) return false;
    return UrlComponents::parse(url).has_value();
}

Result<std::string> InstanceMessages::encode(const InstanceRequest& request) {
    if (request.kind == InstanceRequest::Kind::show) return std::string(kShowLine) + "\n";
    if (!isAcceptableUrl(request.url))
        return failure(SingleInstanceError::invalidRequest,
                       "not a corvane:// URL: the running instance takes no other");
    return std::string(kOpenVerb) + request.url + "\n";
}

Result<InstanceRequest> InstanceMessages::decode(std::string_view line) {
    if (line == kShowLine) return InstanceRequest::show();
    if (line.starts_with(kOpenVerb)) {
        const std::string_view url = line.substr(kOpenVerb.size());
        if (isAcceptableUrl(url)) return InstanceRequest::openUrl(std::string(url));
        return failure(SingleInstanceError::invalidRequest, "not a corvane:// URL");
    }
    return failure(SingleInstanceError::invalidRequest, "unknown request");
}

Result<SingleInstancePaths> SingleInstancePaths::resolve(const Environment& environment) {
    const auto runtime = environment.runtimeDir();
    if (!runtime)
        return failure(SingleInstanceError::noRuntimeDir,
                       "XDG_RUNTIME_DIR is not set (or not an absolute path): without a private runtime folder "
                       "there is no safe place for the single-instance socket");
    SingleInstancePaths paths;
    paths.folder = *runtime / kFolderName;
    paths.socket = paths.folder / kSocketName;
    paths.lock = paths.folder / kLockName;
    if (paths.socket.native().size() >= sizeof(sockaddr_un::sun_path))
        return failure(SingleInstanceError::unsafeFolder,
                       "the socket path " + paths.socket.string() + " is too long for a Unix socket");
    return paths;
}

// --- the listener ---

struct SingleInstanceChannel::Core : std::enable_shared_from_this<Core> {
    struct Connection {
        FileDescriptor socket;
        std::string received;
        ScopedCancellable readWatch;
        ScopedCancellable timer;
    };

    Core(SingleInstancePaths p, Executor& mainExecutor, Handler h, Options o)
        : paths(std::move(p)),
          main(mainExecutor),
          handler(std::move(h)),
          options(o),
          allowedUid(o.allowedUid.value_or(::geteuid())),
          queue(std::make_unique<SerialQueue>(std::string(kQueueLabel))) {}

    ~Core() { queue.reset(); }

    Executor& timers() { return options.timers ? *options.timers : *queue; }

    // Queue only from here on.
    void acceptAll() {
        while (true) {
            FileDescriptor peer(::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (peer.fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;  // drained, or out of descriptors: the next readiness tries again
            }
            // Other users never get a word from us, not even a refusal.
            if (peerUid(peer.fd) != allowedUid) continue;
            if (connections.size() >= kMaxConnections) continue;
            const std::uint64_t id = nextId++;
            auto connection = std::make_unique<Connection>();
            connection->socket = std::move(peer);
            std::weak_ptr<Core> weak = weak_from_this();
            auto watch = queue->watchReadable(connection->socket.fd, [weak, id] {
                if (auto core = weak.lock()) core->readFrom(id);
            });
            if (!watch) continue;
            connection->readWatch = std::move(*watch);
            connection->timer = timers().postAfter(options.readTimeout, ClockKind::monotonic, [weak, id] {
                if (auto core = weak.lock())
                    core->queue->post([weak, id] {
                        if (auto c = weak.lock()) c->drop(id);
                    });
            });
            connections.emplace(id, std::move(connection));
            openCount.store(connections.size());
        }
    }

    void readFrom(std::uint64_t id) {
        auto found = connections.find(id);
        if (found == connections.end()) return;
        Connection& connection = *found->second;
        char buffer[4096];
        while (true) {
            const std::size_t room = InstanceMessages::kMaxMessageBytes + 1 - connection.received.size();
            const ssize_t n = ::recv(connection.socket.fd, buffer, std::min(room, sizeof buffer), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) return drop(id);  // closed before a whole line: a probe or a client that gave up
            connection.received.append(buffer, static_cast<std::size_t>(n));
            const auto end = connection.received.find('\n');
            if (end != std::string::npos) {
                if (end + 1 > InstanceMessages::kMaxMessageBytes) return answer(id, "refused too long");
                auto request = InstanceMessages::decode(std::string_view(connection.received).substr(0, end));
                if (!request) return answer(id, std::string(kRefusedPrefix) + request.error().description);
                deliver(std::move(*request));
                return answer(id, std::string(kOkAnswer));
            }
            if (connection.received.size() > InstanceMessages::kMaxMessageBytes) return answer(id, "refused too long");
        }
    }

    void answer(std::uint64_t id, const std::string& text) {
        auto found = connections.find(id);
        if (found == connections.end()) return;
        const std::string line = text + "\n";
        // A few bytes into an empty socket buffer: one send, never blocking.
        (void)::send(found->second->socket.fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        drop(id);
    }

    void drop(std::uint64_t id) {
        connections.erase(id);
        openCount.store(connections.size());
    }

    void deliver(InstanceRequest request) {
        std::weak_ptr<Core> weak = weak_from_this();
        main.post([weak, request = std::move(request)]() mutable {
            auto core = weak.lock();
            if (!core || core->closed.load()) return;
            core->handler(std::move(request));
        });
    }

    void closeAll() {
        listenWatch.cancel();
        connections.clear();
        openCount.store(0);
        // Only the socket this instance bound: never one a successor made.
        struct stat info {};
        if (::lstat(paths.socket.c_str(), &info) == 0 && info.st_ino == socketInode && info.st_dev == socketDevice)
            ::unlink(paths.socket.c_str());
        listener.reset();
    }

    const SingleInstancePaths paths;
    Executor& main;
    const Handler handler;
    const Options options;
    const uid_t allowedUid;
    std::atomic<bool> closed{false};
    std::atomic<std::size_t> openCount{0};
    FileDescriptor lock;
    FileDescriptor listener;
    ino_t socketInode = 0;
    dev_t socketDevice = 0;
    std::unique_ptr<SerialQueue> queue;
    // Queue only.
    ScopedCancellable listenWatch;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections;
    std::uint64_t nextId = 1;
};

SingleInstanceChannel::SingleInstanceChannel(std::shared_ptr<Core> core) : core_(std::move(core)) {}

SingleInstanceChannel::~SingleInstanceChannel() {
    core_->closed.store(true);
    Core* core = core_.get();
    core->queue->sync([core] { core->closeAll(); });
    // Last: a successor may bind only once this socket is gone.
    core->lock.reset();
}

const SingleInstancePaths& SingleInstanceChannel::paths() const {
    return core_->paths;
}

std::size_t SingleInstanceChannel::openConnectionCount() const {
    return core_->openCount.load();
}

Result<std::unique_ptr<SingleInstanceChannel>> SingleInstanceChannel::listen(const Environment& environment,
                                                                             Executor& main, Handler handler) {
    return listen(environment, main, std::move(handler), Options{});
}

Result<std::unique_ptr<SingleInstanceChannel>> SingleInstanceChannel::listen(const Environment& environment,
                                                                             Executor& main, Handler handler,
                                                                             Options options) {
    auto paths = SingleInstancePaths::resolve(environment);
    if (!paths) return fail(paths.error());
    if (auto folder = makePrivateFolder(paths->folder); !folder) return fail(folder.error());

    FileDescriptor lock(::open(paths->lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.fd < 0) return systemFailure("cannot open " + paths->lock.string(), errno);
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return failure(SingleInstanceError::alreadyRunning,
                           "another instance of Corvane is running (it holds " + paths->lock.string() + ")");
        return systemFailure("cannot lock " + paths->lock.string(), errno);
    }

    // Holding the lock, any socket still there was left by an instance that ended without removing it.
    struct stat existing {};
    if (::lstat(paths->socket.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode))
            return failure(SingleInstanceError::unsafeFolder,
                           paths->socket.string() + " is not a socket; remove it to let Corvane listen there");
        if (::unlink(paths->socket.c_str()) != 0 && errno != ENOENT)
            return systemFailure("cannot remove the stale socket " + paths->socket.string(), errno);
    } else if (errno != ENOENT) {
        return systemFailure("cannot inspect " + paths->socket.string(), errno);
    }

    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (listener.fd < 0) return systemFailure("cannot make a socket", errno);
    const sockaddr_un address = socketAddress(paths->socket);
    if (::bind(listener.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return systemFailure("cannot bind " + paths->socket.string(), errno);
    struct stat bound {};
    if (::chmod(paths->socket.c_str(), 0600) != 0 || ::lstat(paths->socket.c_str(), &bound) != 0) {
        const int code = errno;
        ::unlink(paths->socket.c_str());
        return systemFailure("cannot restrict " + paths->socket.string(), code);
    }
    if (::listen(listener.fd, 16) != 0) {
        const int code = errno;
        ::unlink(paths->socket.c_str());
        return systemFailure("cannot listen on " + paths->socket.string(), code);
    }

    auto core = std::make_shared<Core>(std::move(*paths), main, std::move(handler), options);
    core->lock = std::move(lock);
    core->listener = std::move(listener);
    core->socketInode = bound.st_ino;
    core->socketDevice = bound.st_dev;
    std::unique_ptr<SingleInstanceChannel> channel(new SingleInstanceChannel(core));
    Core* raw = core.get();
    auto watched = raw->queue->sync([raw]() -> Status {
        std::weak_ptr<Core> weak = raw->weak_from_this();
        auto watch = raw->queue->watchReadable(raw->listener.fd, [weak] {
            if (auto c = weak.lock()) c->acceptAll();
        });
        if (!watch) return fail(watch.error());
        raw->listenWatch = std::move(*watch);
        return {};
    });
    if (!watched) return failure(SingleInstanceError::system, watched.error().description);
    return channel;
}

namespace {

struct TakeoverState {
    const Environment& environment;
    Executor& main;
    pid_t oldPid;
    SingleInstanceChannel::Handler handler;
    SingleInstanceChannel::TakeoverCompletion completion;
    SingleInstanceChannel::Options options;
    Duration deadline;
    Cancellable timer;
    bool done = false;
};

void attemptTakeover(const std::shared_ptr<TakeoverState>& state) {
    if (state->done) return;
    auto finish = [&](Result<std::unique_ptr<SingleInstanceChannel>> result) {
        state->done = true;
        state->timer.cancel();
        auto completion = std::move(state->completion);
        if (completion) completion(std::move(result));
    };
    auto channel = SingleInstanceChannel::listen(state->environment, state->main, state->handler, state->options);
    if (channel) return finish(std::move(channel));
    if (channel.error().code != static_cast<std::int64_t>(SingleInstanceError::alreadyRunning))
        return finish(std::move(channel));
    // The old instance's descriptors close before its pid goes, so a holder after that is someone else.
    if (!processExists(state->oldPid)) return finish(std::move(channel));
    if (state->main.clock().now(ClockKind::monotonic) >= state->deadline)
        return finish(failure(
            SingleInstanceError::oldInstanceStayed,
            "the old instance (pid " + std::to_string(state->oldPid) + ") still holds the single-instance socket"));
}

}  // namespace

Cancellable SingleInstanceChannel::takeOver(const Environment& environment, Executor& main, pid_t oldPid,
                                            Handler handler, TakeoverCompletion completion) {
    return takeOver(environment, main, oldPid, std::move(handler), std::move(completion), TakeoverOptions{}, Options{});
}

Cancellable SingleInstanceChannel::takeOver(const Environment& environment, Executor& main, pid_t oldPid,
                                            Handler handler, TakeoverCompletion completion, TakeoverOptions takeover,
                                            Options options) {
    CVN_ASSERT_CURRENT(main);
    auto state =
        std::make_shared<TakeoverState>(TakeoverState{environment,
                                                      main,
                                                      oldPid,
                                                      std::move(handler),
                                                      std::move(completion),
                                                      options,
                                                      main.clock().now(ClockKind::monotonic) + takeover.timeout,
                                                      {},
                                                      false});
    const Duration interval =
        takeover.pollInterval > Duration::zero() ? takeover.pollInterval : std::chrono::milliseconds(50);
    state->timer = main.postRepeating(
        interval, ClockKind::monotonic, [state] { attemptTakeover(state); }, Duration::zero(), FirstFire::immediately);
    return state->timer;
}

// --- the client ---

namespace {

Duration monotonicNow() {
    return SystemClock::shared().now(ClockKind::monotonic);
}

int pollMilliseconds(Duration deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - monotonicNow()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// True when fd became ready for `events` before the deadline.
bool waitFor(int fd, short events, Duration deadline) {
    while (true) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, pollMilliseconds(deadline));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

Result<Delivery> deliverToRunningInstance(const Environment& environment, const InstanceRequest& request,
                                          Duration timeout) {
    auto line = InstanceMessages::encode(request);
    if (!line) return fail(line.error());
    auto paths = SingleInstancePaths::resolve(environment);
    if (!paths) return fail(paths.error());
    const Duration deadline = monotonicNow() + timeout;

    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd < 0) return systemFailure("cannot make a socket", errno);
    const sockaddr_un address = socketAddress(paths->socket);
    while (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        if (errno == ENOENT || errno == ECONNREFUSED) return Delivery::noRunningInstance;
        if (errno == EAGAIN && monotonicNow() < deadline) {
            // The listener's backlog is full: it is busy, not gone.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (errno == EAGAIN)
            return failure(SingleInstanceError::noAnswer, "the running instance accepts no connection");
        return systemFailure("cannot connect to " + paths->socket.string(), errno);
    }
    // Only a listener of our own may learn what we open.
    if (peerUid(socket.fd) != ::geteuid())
        return failure(SingleInstanceError::untrustedListener,
                       paths->socket.string() + " is served by another user's process");

    std::string_view rest = *line;
    while (!rest.empty()) {
        const ssize_t n = ::send(socket.fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n > 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(socket.fd, POLLOUT, deadline)) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return failure(SingleInstanceError::noAnswer, "the running instance did not take the request in time");
        return failure(SingleInstanceError::noAnswer, "the running instance closed the connection");
    }

    std::string answer;
    while (answer.find('\n') == std::string::npos && answer.size() <= kMaxAnswerBytes) {
        char buffer[256];
        const ssize_t n = ::recv(socket.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            answer.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(socket.fd, POLLIN, deadline)) continue;
            return failure(SingleInstanceError::noAnswer, "the running instance did not answer in time");
        }
        return failure(SingleInstanceError::noAnswer, "the running instance closed the connection without an answer");
    }
    const auto end = answer.find('\n');
    if (end == std::string::npos)
        return failure(SingleInstanceError::noAnswer, "the running instance's answer is too long");
    const std::string_view first = std::string_view(answer).substr(0, end);
    if (first == kOkAnswer) return Delivery::delivered;
    if (first.starts_with(kRefusedPrefix)) {
        const std::string_view reason = first.substr(kRefusedPrefix.size());
        const bool printable = unicode::isValidUtf8WithoutControls(reason);
        return failure(SingleInstanceError::refused,
                       "the running instance refused the request: " + std::string(printable ? reason : "(no reason)"));
    }
    return failure(SingleInstanceError::noAnswer, "the running instance gave an answer this program does not know");
}

}  // namespace cvn::linux_backend
