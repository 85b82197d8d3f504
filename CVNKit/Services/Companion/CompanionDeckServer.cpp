#include "CVNKit/Services/Companion/CompanionDeckServer.hpp"

#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <asio.hpp>
#include <atomic>
#include <map>
#include <optional>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"
#include "CVNKit/Services/Companion/CompanionDeckAuth.hpp"
#include "CVNKit/Services/Companion/CompanionDeckCommands.hpp"
#include "CVNKit/Services/Companion/CompanionDeckPage.hpp"
#include "CVNKit/Services/Companion/CompanionDeckRequest.hpp"

namespace cvn {

namespace {

using asio::ip::tcp;

// Any syntactically valid host that is never contacted: it only lets the target split as an absolute URL.
constexpr std::string_view kPlaceholderHost = "deck.invalid";
constexpr std::string_view kJsonOk = R"({"ok":true})";
constexpr std::string_view kJsonRefused = R"({"ok":false})";

struct Response {
    std::string_view status;
    std::string_view contentType;
    std::string body;
};

std::string httpResponse(const Response& r) {
    std::string text = "HTTP/1.1 ";
    text += r.status;
    text += "\r\nContent-Type: ";
    text += r.contentType;
    text += "\r\nContent-Length: ";
    text += std::to_string(r.body.size());
    text += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    text += r.body;
    return text;
}

Response plain(std::string_view status, std::string_view body) {
    return {status, "text/plain", std::string(body)};
}

bool isPortText(std::string_view s) {
    if (s.empty() || s.size() > 5) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A Host naming the machine by address or as localhost. A DNS name is what a rebinding page would send.
bool isAcceptableHost(std::string_view host) {
    asio::error_code ec;
    if (host.starts_with('[')) {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty() && !(rest.front() == ':' && isPortText(rest.substr(1)))) return false;
        (void)asio::ip::make_address_v6(std::string(host.substr(1, close - 1)), ec);
        return !ec;
    }
    const auto colon = host.find(':');
    const std::string_view name = host.substr(0, colon);
    if (colon != std::string_view::npos && !isPortText(host.substr(colon + 1))) return false;
    if (CompanionDeckRequest::equalsIgnoringAsciiCase(name, "localhost")) return true;
    (void)asio::ip::make_address_v4(std::string(name), ec);
    return !ec;
}

void closeOnExec(int fd) {
    if (fd >= 0) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

struct CompanionDeckServer::Core : std::enable_shared_from_this<Core> {
    struct State {
        bool isRunning = false;
        std::optional<std::string> listenError;
        std::uint16_t failedPort = 0;  // the port listenError is about
        std::uint16_t port = kDefaultPort;
        std::string token;
        AppLanguage language = AppLanguage::tr;
        std::vector<std::string> ruleNames;
        // Every start and stop moves it on; work of an older listener finds it changed and does nothing.
        std::uint64_t generation = 0;
        // The code given last, which `token` was resolved from.
        std::optional<std::string> givenToken;
    };

    struct Connection {
        explicit Connection(asio::io_context& io) : socket(io) {}
        tcp::socket socket;
        std::string peer;
        std::string received;
        std::string answer;
        std::size_t sent = 0;
        bool draining = false;
        bool awaitsWritable = false;
        ScopedCancellable readWatch;
        ScopedCancellable timer;
    };

    Core(CommandHandler handler, CredentialStore& store, Options opts)
        : onCommand(std::move(handler)),
          credentials(store),
          options(opts),
          clock(opts.clock ? *opts.clock : SystemClock::shared()),
          queue(std::make_unique<SerialQueue>(std::string(kQueueLabel))),
          jobs(*queue) {
        writable = epoll_create1(EPOLL_CLOEXEC);
        if (writable >= 0) {
            auto watch = jobs.watchReadable(writable, [this] { onWritable(); });
            if (watch) writableWatch = std::move(*watch);
        }
    }

    ~Core() {
        // The queue goes first: nothing runs on it any more while the rest is torn down.
        writableWatch.cancel();
        queue.reset();
        if (writable >= 0) close(writable);
    }

    Executor& timers() { return options.timers ? *options.timers : jobs; }

    // The code in force for the given one: the store's item, read once for each code given.
    std::string resolvedToken(const std::string& token) {
        auto known = state.withLock([&](const State& s) -> std::optional<std::string> {
            if (s.givenToken == token) return s.token;
            return std::nullopt;
        });
        if (known) return *known;
        auto stored = credentials.read(CredentialItems::companionDeckAccessCode().key);
        if (stored && stored->has_value() && !(*stored)->empty()) return **stored;
        return token;
    }

    // --- the listener (queue only) ---

    void openListener(std::uint16_t requestedPort, std::uint64_t gen) {
        if (state.withLock([](State& s) { return s.generation; }) != gen) return;
        closeListener();
        asio::error_code ec;
        auto next = std::make_unique<tcp::acceptor>(io);
        // Every interface, IPv4 and IPv6 alike; IPv4 alone where the machine has no IPv6.
        next->open(tcp::v6(), ec);
        if (!ec) next->set_option(asio::ip::v6_only(false), ec);
        tcp::endpoint endpoint(tcp::v6(), requestedPort);
        if (ec) {
            next = std::make_unique<tcp::acceptor>(io);
            ec.clear();
            next->open(tcp::v4(), ec);
            endpoint = tcp::endpoint(tcp::v4(), requestedPort);
        }
        if (!ec) next->set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) next->bind(endpoint, ec);
        if (!ec) next->listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) next->non_blocking(true, ec);
        std::optional<Cancellable> watch;
        std::string reason;
        if (ec) {
            reason = ec.message();
        } else {
            closeOnExec(next->native_handle());
            auto w = jobs.watchReadable(next->native_handle(), [this, gen] { onAcceptable(gen); });
            if (w) watch = std::move(*w);
            else reason = w.error().description;
        }
        if (!watch) {
            const bool current = state.withLock([&](State& s) {
                if (s.generation != gen) return false;
                s.isRunning = false;
                s.listenError = reason;
                s.failedPort = requestedPort;
                return true;
            });
            if (current && options.onListenerChanged) options.onListenerChanged();
            return;
        }
        acceptor = std::move(next);
        acceptWatch = std::move(*watch);
        listenerGeneration = gen;
        acceptPaused = false;
        const bool current = state.withLock([&](State& s) {
            if (s.generation != gen) return false;
            s.isRunning = true;
            s.listenError.reset();
            s.port = requestedPort;
            return true;
        });
        if (current && options.onListenerChanged) options.onListenerChanged();
    }

    void closeListener() {
        acceptWatch.cancel();
        if (acceptor) {
            asio::error_code ec;
            acceptor->close(ec);
            acceptor.reset();
        }
        acceptPaused = false;
    }

    void onAcceptable(std::uint64_t gen) {
        if (!acceptor || gen != listenerGeneration) return;
        for (int i = 0; i < 16; ++i) {
            if (connections.size() >= kMaxConnections) {
                // Further peers wait in the backlog until a connection closes.
                acceptWatch.cancel();
                acceptPaused = true;
                return;
            }
            auto connection = std::make_unique<Connection>(io);
            asio::error_code ec;
            acceptor->accept(connection->socket, ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) return;
            if (ec) {
                // Out of descriptors, most likely: wait for a connection to close.
                if (!connections.empty()) {
                    acceptWatch.cancel();
                    acceptPaused = true;
                }
                return;
            }
            addConnection(std::move(connection));
        }
    }

    void resumeAccepting() {
        if (!acceptPaused || !acceptor || connections.size() >= kMaxConnections) return;
        const auto gen = listenerGeneration;
        auto w = jobs.watchReadable(acceptor->native_handle(), [this, gen] { onAcceptable(gen); });
        if (!w) return;
        acceptWatch = std::move(*w);
        acceptPaused = false;
    }

    // --- connections (queue only) ---

    void addConnection(std::unique_ptr<Connection> connection) {
        asio::error_code ec;
        connection->socket.non_blocking(true, ec);
        closeOnExec(connection->socket.native_handle());
        auto remote = connection->socket.remote_endpoint(ec);
        if (!ec) {
            auto address = remote.address();
            if (address.is_v6() && address.to_v6().is_v4_mapped()) {
                address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
            }
            connection->peer = address.to_string();
        }
        // An address that holds its share already is closed on at once: the slots stay free for the others.
        if (perAddress[connection->peer] >= kMaxConnectionsPerAddress) return;
        const auto id = nextConnectionId++;
        auto watch = jobs.watchReadable(connection->socket.native_handle(), [this, id] { onReadable(id); });
        if (!watch) return;  // the socket closes with the record
        connection->readWatch = std::move(*watch);
        connection->timer = armTimer(id, options.requestTimeout);
        ++perAddress[connection->peer];
        connections.emplace(id, std::move(connection));
        openCount.store(connections.size());
    }

    Cancellable armTimer(std::uint64_t id, Duration delay) {
        return timers().postAfter(delay, ClockKind::monotonic, [weak = weak_from_this(), id] {
            if (auto core = weak.lock()) {
                Core* raw = core.get();
                raw->jobs.post([raw, id] { raw->closeConnection(id); });
            }
        });
    }

    void closeConnection(std::uint64_t id) {
        const auto it = connections.find(id);
        if (it == connections.end()) return;
        auto& c = *it->second;
        c.readWatch.cancel();
        c.timer.cancel();
        if (c.awaitsWritable) epoll_ctl(writable, EPOLL_CTL_DEL, c.socket.native_handle(), nullptr);
        asio::error_code ec;
        c.socket.close(ec);
        if (auto held = perAddress.find(c.peer); held != perAddress.end() && --held->second == 0) perAddress.erase(held);
        connections.erase(it);
        openCount.store(connections.size());
        resumeAccepting();
    }

    void onReadable(std::uint64_t id) {
        const auto it = connections.find(id);
        if (it == connections.end()) return;
        auto& c = *it->second;
        std::array<char, 4096> buffer;
        asio::error_code ec;
        const std::size_t n = c.socket.read_some(asio::buffer(buffer), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) return;
        if (ec || n == 0) {
            // The peer is gone; a request it left unfinished gets no answer.
            closeConnection(id);
            return;
        }
        if (c.draining) return;
        const std::size_t room = CompanionDeckRequest::kMaxHeadBytes - c.received.size();
        c.received.append(buffer.data(), std::min(n, room));

        const auto parsed = CompanionDeckRequest::parse(c.received);
        switch (parsed.status) {
            case CompanionDeckRequestStatus::incomplete:
                return;
            case CompanionDeckRequestStatus::notUtf8:
                closeConnection(id);
                return;
            case CompanionDeckRequestStatus::tooLarge:
                answer(id, plain("431 Request Header Fields Too Large", "Request Header Fields Too Large"));
                return;
            case CompanionDeckRequestStatus::badRequestLine:
            case CompanionDeckRequestStatus::badHeaders:
                answer(id, plain("400 Bad Request", "Bad Request"));
                return;
            case CompanionDeckRequestStatus::complete:
                answer(id, route(parsed.head, c.peer));
                return;
        }
    }

    void answer(std::uint64_t id, const Response& response) {
        const auto it = connections.find(id);
        if (it == connections.end()) return;
        auto& c = *it->second;
        // Nothing more is read until the answer is out: a peer that half-closes after its request still gets it.
        c.readWatch.cancel();
        c.answer = httpResponse(response);
        c.sent = 0;
        flush(id);
    }

    void flush(std::uint64_t id) {
        const auto it = connections.find(id);
        if (it == connections.end()) return;
        auto& c = *it->second;
        const int fd = c.socket.native_handle();
        while (c.sent < c.answer.size()) {
            asio::error_code ec;
            const std::size_t n =
                c.socket.write_some(asio::buffer(c.answer.data() + c.sent, c.answer.size() - c.sent), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) {
                if (!c.awaitsWritable) {
                    epoll_event event{};
                    event.events = EPOLLOUT;
                    event.data.u64 = id;
                    if (epoll_ctl(writable, EPOLL_CTL_ADD, fd, &event) != 0) {
                        closeConnection(id);
                        return;
                    }
                    c.awaitsWritable = true;
                }
                return;
            }
            if (ec) {
                closeConnection(id);
                return;
            }
            c.sent += n;
        }
        if (c.awaitsWritable) {
            epoll_ctl(writable, EPOLL_CTL_DEL, fd, nullptr);
            c.awaitsWritable = false;
        }
        // Close gracefully: end our side, then wait briefly for the peer's end, so unread bytes of its request do
        // not turn the close into a reset that could discard the answer.
        asio::error_code ec;
        c.socket.shutdown(tcp::socket::shutdown_send, ec);
        c.draining = true;
        c.answer.clear();
        auto watch = jobs.watchReadable(fd, [this, id] { onReadable(id); });
        if (!watch) {
            closeConnection(id);
            return;
        }
        c.readWatch = std::move(*watch);
        c.timer = armTimer(id, options.lingerTimeout);
    }

    void onWritable() {
        std::array<epoll_event, 32> events{};
        const int n = epoll_wait(writable, events.data(), static_cast<int>(events.size()), 0);
        for (int i = 0; i < n; ++i) flush(events[static_cast<std::size_t>(i)].data.u64);
    }

    // --- one request ---

    Response route(const CompanionDeckRequestHead& head, const std::string& peer) {
        const auto snapshot =
            state.withLock([](const State& s) { return std::tuple(s.token, s.language, s.ruleNames); });
        const auto& [token, language, ruleNames] = snapshot;

        std::string absolute = "http://";
        absolute += kPlaceholderHost;
        absolute += head.target;
        const auto url = UrlComponents::parse(absolute);
        if (!url || url->host() != kPlaceholderHost || url->user() || url->port()) {
            return plain("400 Bad Request", "Invalid URL");
        }

        // Every browser names the host; a request without one would pass by the check below.
        if (!head.host) return plain("400 Bad Request", "Bad Request");
        if (!isAcceptableHost(*head.host)) return plain("403 Forbidden", "Forbidden");
        if (head.origin &&
            !(head.host && CompanionDeckRequest::equalsIgnoringAsciiCase(*head.origin, "http://" + *head.host))) {
            return plain("403 Forbidden", "Forbidden");
        }

        std::map<std::string, std::string> query;
        for (const auto& item : url->queryItems().value_or(std::vector<UrlQueryItem>{})) {
            query.emplace(item.name, item.value.value_or(""));  // the first of a name wins
        }
        std::optional<std::string> provided;
        if (auto it = query.find("token"); it != query.end()) provided = it->second;

        bool admitted = false;
        if (provided && !token.empty()) {
            const Duration now = clock.now(ClockKind::continuous);
            if (!limiter.allows(peer, now)) return plain("429 Too Many Requests", "Too Many Requests");
            admitted = CompanionDeckAuth::isAuthorized(provided, token);
            if (auto wrongCodes = limiter.record(peer, admitted, now); wrongCodes && options.onWrongCodes)
                options.onWrongCodes(*wrongCodes);
        }
        if (!admitted) {
            return {"401 Unauthorized", "text/html; charset=utf-8", std::string(CompanionDeckPage::lockedPage())};
        }

        if (url->path() == "/api/trigger" && (head.method == "POST" || head.method == "GET")) {
            const auto cmd = query.find("cmd");
            if (cmd == query.end() || cmd->second.empty()) return {"200 OK", "application/json", std::string(kJsonOk)};
            if (!CompanionDeckCommands::isOffered(cmd->second, ruleNames)) {
                return {"403 Forbidden", "application/json", std::string(kJsonRefused)};
            }
            if (onCommand) onCommand(cmd->second);
            return {"200 OK", "application/json", std::string(kJsonOk)};
        }
        return {"200 OK", "text/html; charset=utf-8", CompanionDeckPage::build(token, language, ruleNames)};
    }

    CommandHandler onCommand;
    CredentialStore& credentials;
    Options options;
    const Clock& clock;
    Guarded<State> state;
    std::atomic<std::size_t> openCount{0};

    // Touched on the queue only.
    asio::io_context io;  // never run: the queue's watches drive the non-blocking sockets
    std::unique_ptr<tcp::acceptor> acceptor;
    ScopedCancellable acceptWatch;
    bool acceptPaused = false;
    std::uint64_t listenerGeneration = 0;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections;
    std::map<std::string, std::size_t> perAddress;  // open connections of each peer address
    std::uint64_t nextConnectionId = 1;
    CompanionDeckAttemptLimiter limiter;
    // Connections whose answer did not fit the socket at once wait here for room.
    int writable = -1;
    ScopedCancellable writableWatch;

    std::unique_ptr<SerialQueue> queue;
    // The queue itself, reachable while its destructor waits for the job in progress.
    SerialQueue& jobs;
};

CompanionDeckServer::CompanionDeckServer(CommandHandler onCommand, CredentialStore& credentials)
    : CompanionDeckServer(std::move(onCommand), credentials, Options{}) {}

CompanionDeckServer::CompanionDeckServer(CommandHandler onCommand, CredentialStore& credentials, Options options)
    : core_(std::make_shared<Core>(std::move(onCommand), credentials, options)) {}

CompanionDeckServer::~CompanionDeckServer() = default;

bool CompanionDeckServer::isRunning() const {
    return core_->state.withLock([](const Core::State& s) { return s.isRunning; });
}

std::optional<std::string> CompanionDeckServer::listenError() const {
    return core_->state.withLock([](const Core::State& s) { return s.listenError; });
}

std::uint16_t CompanionDeckServer::port() const {
    return core_->state.withLock([](const Core::State& s) { return s.port; });
}

std::vector<std::string> CompanionDeckServer::ruleNames() const {
    return core_->state.withLock([](const Core::State& s) { return s.ruleNames; });
}

std::size_t CompanionDeckServer::openConnectionCount() const {
    return core_->openCount.load();
}

void CompanionDeckServer::updateMetadata(std::string token, AppLanguage language, std::vector<std::string> ruleNames) {
    std::string resolved = core_->resolvedToken(token);
    if (ruleNames.size() > kMaxRuleNames) ruleNames.resize(kMaxRuleNames);
    core_->state.withLock([&](Core::State& s) {
        s.givenToken = std::move(token);
        s.token = std::move(resolved);
        s.language = language;
        s.ruleNames = std::move(ruleNames);
    });
}

void CompanionDeckServer::start(std::uint16_t port, std::string token, AppLanguage language,
                                std::vector<std::string> ruleNames) {
    const bool running = core_->state.withLock([&](const Core::State& s) { return s.isRunning && s.port == port; });
    updateMetadata(std::move(token), language, std::move(ruleNames));
    if (running) return;
    // A new try on the port that failed keeps saying why until it ends otherwise, so the reason does not blink.
    std::optional<std::string> earlier = core_->state.withLock([&](const Core::State& s) {
        return s.failedPort == port ? s.listenError : std::nullopt;
    });
    stop();
    if (port == 0) {
        // A port the system would choose could never be reached from the phone.
        core_->state.withLock([](Core::State& s) {
            s.listenError = "port 0 cannot be reached from other devices";
            s.failedPort = 0;
        });
        if (core_->options.onListenerChanged) core_->options.onListenerChanged();
        return;
    }
    if (earlier) core_->state.withLock([&](Core::State& s) { s.listenError = std::move(earlier); });
    const auto gen = core_->state.withLock([](const Core::State& s) { return s.generation; });
    Core* core = core_.get();
    core->jobs.post([core, port, gen] { core->openListener(port, gen); });
}

void CompanionDeckServer::stop() {
    core_->state.withLock([](Core::State& s) {
        s.isRunning = false;
        s.listenError.reset();
        ++s.generation;
    });
    Core* core = core_.get();
    core->jobs.post([core] { core->closeListener(); });
}

}  // namespace cvn
