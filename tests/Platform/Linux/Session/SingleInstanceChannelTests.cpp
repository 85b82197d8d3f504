#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Session/SingleInstanceChannel.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;
using Channel = std::unique_ptr<SingleInstanceChannel>;

constexpr auto kRealDeadline = 10s;

std::int64_t code(SingleInstanceError e) {
    return static_cast<std::int64_t>(e);
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

sockaddr_un addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A plain client socket, for what deliverToRunningInstance never sends.
class RawPeer {
public:
    explicit RawPeer(const std::filesystem::path& socketPath) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const sockaddr_un address = addressOf(socketPath);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        timeval limit{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RawPeer() { ::close(fd_); }
    bool connected() const { return connected_; }
    void send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;  // the listener gave up on us; what it answered is still to read
            sent += static_cast<std::size_t>(n);
        }
    }
    // Everything until the listener closes (or five seconds pass).
    std::string readToEnd() {
        std::string all;
        char buffer[512];
        ssize_t n;
        while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) all.append(buffer, static_cast<std::size_t>(n));
        return all;
    }

private:
    int fd_;
    bool connected_ = false;
};

class SingleInstanceChannelTest : public ::testing::Test {
protected:
    SingleInstanceChannelTest() : env{{"XDG_RUNTIME_DIR", runtime.path().string()}} {}

    Channel listen(SingleInstanceChannel::Options options = {}) {
        auto channel = SingleInstanceChannel::listen(
            env, main,
            [this](InstanceRequest r) {
                EXPECT_TRUE(main.ownsCallingThread());
                received.push_back(std::move(r));
            },
            options);
        EXPECT_TRUE(channel.ok()) << (channel.ok() ? "" : channel.error().description);
        return channel.ok() ? std::move(*channel) : nullptr;
    }

    bool receive(std::size_t count) {
        return main.runUntil([&] { return received.size() >= count; }, kRealDeadline);
    }

    std::filesystem::path folder() const { return runtime / "corvane"; }
    std::filesystem::path socketPath() const { return folder() / "instance.socket"; }

    test::TemporaryFolder runtime;
    MapEnvironment env;
    ManualExecutor main;
    std::vector<InstanceRequest> received;
};

TEST_F(SingleInstanceChannelTest, UrlsAndShowRequestsReachTheHandlerOnMainInOrder) {
    Channel channel = listen();
    ASSERT_TRUE(channel);
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(socketPath()), 0600u);
    EXPECT_EQ(modeOf(folder() / "instance.lock"), 0600u);

    const std::string first = "corvane://rule?name=Test%20Rule";
    const std::string second = "CORVANE://snap?layout=leftHalf";
    const std::string turkish = "corvane://rule?name=Çalışma";
    for (const auto& url : {first, second, turkish}) {
        auto delivered = deliverToRunningInstance(env, InstanceRequest::openUrl(url));
        ASSERT_TRUE(delivered.ok()) << delivered.error().description;
        EXPECT_EQ(*delivered, Delivery::delivered);
    }
    // A second plain start only asks to be shown.
    auto shown = deliverToRunningInstance(env, InstanceRequest::show());
    ASSERT_TRUE(shown.ok());
    EXPECT_EQ(*shown, Delivery::delivered);

    // Nothing runs until the main executor runs it.
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(receive(4));
    EXPECT_EQ(received, (std::vector<InstanceRequest>{InstanceRequest::openUrl(first), InstanceRequest::openUrl(second),
                                                      InstanceRequest::openUrl(turkish), InstanceRequest::show()}));
}

TEST_F(SingleInstanceChannelTest, WithoutARunningInstanceTheClientSaysSoAndTheSocketGoesWithTheChannel) {
    auto none = deliverToRunningInstance(env, InstanceRequest::show());
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, Delivery::noRunningInstance);

    Channel channel = listen();
    ASSERT_TRUE(channel);
    // A second listener in the same session is refused while the first holds the channel.
    auto second = SingleInstanceChannel::listen(env, main, [](InstanceRequest) {});
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, code(SingleInstanceError::alreadyRunning));

    channel.reset();
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    auto after = deliverToRunningInstance(env, InstanceRequest::show());
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(*after, Delivery::noRunningInstance);
    EXPECT_TRUE(listen());
}

TEST_F(SingleInstanceChannelTest, AStaleSocketIsReportedAsNoInstanceAndReplaced) {
    // What a crashed instance leaves: a socket file that nothing listens on.
    ASSERT_TRUE(createPrivateDirectories(folder()).ok());
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(socketPath());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(fd, 1), 0);
        ::close(fd);
    }
    ASSERT_TRUE(std::filesystem::is_socket(socketPath()));
    auto stale = deliverToRunningInstance(env, InstanceRequest::show());
    ASSERT_TRUE(stale.ok());
    EXPECT_EQ(*stale, Delivery::noRunningInstance);

    Channel channel = listen();
    ASSERT_TRUE(channel);
    auto delivered = deliverToRunningInstance(env, InstanceRequest::openUrl("corvane://tile"));
    ASSERT_TRUE(delivered.ok()) << delivered.error().description;
    EXPECT_EQ(*delivered, Delivery::delivered);
    ASSERT_TRUE(receive(1));
}

TEST_F(SingleInstanceChannelTest, WhatStandsInTheWayOrIsMissingFailsClearly) {
    // No runtime folder: no fallback to a shared one.
    for (const auto& value : std::vector<std::optional<std::string>>{std::nullopt, "relative/run"}) {
        MapEnvironment bare;
        if (value) bare.set("XDG_RUNTIME_DIR", *value);
        auto listened = SingleInstanceChannel::listen(bare, main, [](InstanceRequest) {});
        ASSERT_FALSE(listened.ok());
        EXPECT_EQ(listened.error().code, code(SingleInstanceError::noRuntimeDir));
        EXPECT_NE(listened.error().description.find("XDG_RUNTIME_DIR"), std::string::npos);
        auto delivered = deliverToRunningInstance(bare, InstanceRequest::show());
        ASSERT_FALSE(delivered.ok());
        EXPECT_EQ(delivered.error().code, code(SingleInstanceError::noRuntimeDir));
    }

    // A socket path longer than a socket address holds.
    MapEnvironment deep{{"XDG_RUNTIME_DIR", (runtime / std::string(120, 'd')).string()}};
    auto tooLong = SingleInstanceChannel::listen(deep, main, [](InstanceRequest) {});
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error().code, code(SingleInstanceError::unsafeFolder));

    // A symbolic link where the folder belongs is not followed.
    test::TemporaryFolder elsewhere;
    std::filesystem::create_directory_symlink(elsewhere.path(), folder());
    auto linked = SingleInstanceChannel::listen(env, main, [](InstanceRequest) {});
    ASSERT_FALSE(linked.ok());
    EXPECT_EQ(linked.error().code, code(SingleInstanceError::unsafeFolder));
    std::filesystem::remove(folder());

    // A file that is not a socket is left alone.
    ASSERT_TRUE(createPrivateDirectories(folder()).ok());
    {
        std::FILE* f = std::fopen(socketPath().c_str(), "w");
        std::fputs("keep", f);
        std::fclose(f);
    }
    auto blocked = SingleInstanceChannel::listen(env, main, [](InstanceRequest) {});
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().code, code(SingleInstanceError::unsafeFolder));
    EXPECT_TRUE(std::filesystem::is_regular_file(socketPath()));
}

TEST_F(SingleInstanceChannelTest, BadMessagesAreRefusedAndNeverReachTheHandler) {
    Channel channel = listen();
    ASSERT_TRUE(channel);
    const std::string prefix = "corvane://rule?name=";
    const std::size_t longest = InstanceMessages::kMaxMessageBytes - std::string("open \n").size();
    struct Case {
        std::string name;
        std::string bytes;
        std::string answerStart;
    };
    const std::vector<Case> cases{
        {"another scheme", "open https://example.com/\n", "refused "},
        {"no scheme", "open rule?name=x\n", "refused "},
        {"scheme without //", "open corvane:rule\n", "refused "},
        {"invalid UTF-8", "open corvane://rule?name=\xff\xfe\n", "refused "},
        {"a control character", "open corvane://rule?name=a\tb\n", "refused "},
        {"empty URL", "open \n", "refused "},
        {"unknown verb", "quit\n", "refused "},
        {"show with arguments", "show now\n", "refused "},
        {"a line one byte too long", "open " + prefix + std::string(longest - prefix.size() + 1, 'a') + "\n",
         "refused too long"},
        {"no line end within the limit", std::string(InstanceMessages::kMaxMessageBytes + 100, 'x'),
         "refused too long"},
        {"the longest line", "open " + prefix + std::string(longest - prefix.size(), 'a') + "\n", "ok\n"},
    };
    std::size_t accepted = 0;
    for (const auto& c : cases) {
        RawPeer peer(socketPath());
        ASSERT_TRUE(peer.connected()) << c.name;
        peer.send(c.bytes);
        const std::string answer = peer.readToEnd();
        EXPECT_TRUE(answer.starts_with(c.answerStart)) << c.name << ": " << answer;
        EXPECT_TRUE(answer.ends_with("\n")) << c.name;
        if (c.answerStart == "ok\n") ++accepted;
    }
    ASSERT_TRUE(receive(accepted));
    main.runUntilIdle();
    EXPECT_EQ(received.size(), accepted);
    EXPECT_EQ(received.front().url.size(), longest);

    // The client checks before it connects, and passes a refusal's reason on.
    auto local = deliverToRunningInstance(env, InstanceRequest::openUrl("https://example.com"));
    ASSERT_FALSE(local.ok());
    EXPECT_EQ(local.error().code, code(SingleInstanceError::invalidRequest));
}

TEST_F(SingleInstanceChannelTest, ARefusalReachesTheClientAsAnError) {
    // A listener that refuses everything, standing in for an instance that does not know the request.
    ASSERT_TRUE(createPrivateDirectories(folder()).ok());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(socketPath());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    std::thread server([fd] {
        for (const char* reply : {"refused not now\n", "", "gibberish\n"}) {
            const int peer = ::accept(fd, nullptr, nullptr);
            char buffer[256];
            (void)::recv(peer, buffer, sizeof buffer, 0);
            (void)::send(peer, reply, std::strlen(reply), MSG_NOSIGNAL);
            ::close(peer);
        }
    });
    auto refused = deliverToRunningInstance(env, InstanceRequest::show());
    auto silent = deliverToRunningInstance(env, InstanceRequest::show());
    auto strange = deliverToRunningInstance(env, InstanceRequest::show());
    server.join();
    ::close(fd);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, code(SingleInstanceError::refused));
    EXPECT_NE(refused.error().description.find("not now"), std::string::npos);
    ASSERT_FALSE(silent.ok());
    EXPECT_EQ(silent.error().code, code(SingleInstanceError::noAnswer));
    ASSERT_FALSE(strange.ok());
    EXPECT_EQ(strange.error().code, code(SingleInstanceError::noAnswer));
}

TEST_F(SingleInstanceChannelTest, AListenerThatNeverAnswersCostsTheClientOnlyItsTimeout) {
    // Connected and heard by the kernel, but nobody accepts: a hung instance.
    ASSERT_TRUE(createPrivateDirectories(folder()).ok());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(socketPath());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    auto hung = deliverToRunningInstance(env, InstanceRequest::show(), 100ms);
    ::close(fd);
    ASSERT_FALSE(hung.ok());
    EXPECT_EQ(hung.error().code, code(SingleInstanceError::noAnswer));
    EXPECT_NE(hung.error().description.find("in time"), std::string::npos);
}

TEST_F(SingleInstanceChannelTest, APeerOfAnotherUidIsClosedWithoutAWord) {
    // The listener is told to hear only another uid, so this process is the stranger; the check reads the
    // connection's real SO_PEERCRED.
    Channel channel = listen({.allowedUid = ::geteuid() + 1});
    ASSERT_TRUE(channel);
    auto delivered = deliverToRunningInstance(env, InstanceRequest::openUrl("corvane://tile"));
    ASSERT_FALSE(delivered.ok());
    EXPECT_EQ(delivered.error().code, code(SingleInstanceError::noAnswer));
    RawPeer peer(socketPath());
    ASSERT_TRUE(peer.connected());
    peer.send("show\n");
    EXPECT_EQ(peer.readToEnd(), "");
    main.runUntilIdle();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(channel->openConnectionCount(), 0u);
}

TEST_F(SingleInstanceChannelTest, AProcessRunningAsAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "switching to another uid needs root; the injected-uid test covers the check";
    Channel channel = listen();
    ASSERT_TRUE(channel);
    // Open the folders' first wall so the second one, the peer check, is what stops the stranger.
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(folder().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socketPath().c_str(), 0666), 0);
    const sockaddr_un address = addressOf(socketPath());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls between fork and _exit.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
        (void)::send(fd, "show\n", 5, MSG_NOSIGNAL);
        char buffer[16];
        // Closed unread, the connection ends in a reset rather than an end of file: either way, no answer.
        ::_exit(::read(fd, buffer, sizeof buffer) > 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it was answered, 2: it could not connect, 3: it could not switch uid";
    main.runUntilIdle();
    EXPECT_TRUE(received.empty());
    // Our own uid is still heard.
    auto delivered = deliverToRunningInstance(env, InstanceRequest::show());
    ASSERT_TRUE(delivered.ok());
    EXPECT_EQ(*delivered, Delivery::delivered);
}

TEST_F(SingleInstanceChannelTest, SilentPeersAreClosedAfterTheReadTimeoutAndTheirNumberIsBounded) {
    ManualExecutor timers;
    Channel channel = listen({.readTimeout = 2s, .timers = &timers, .allowedUid = std::nullopt});
    ASSERT_TRUE(channel);
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (std::size_t i = 0; i < SingleInstanceChannel::kMaxConnections; ++i)
        peers.push_back(std::make_unique<RawPeer>(socketPath()));
    ASSERT_TRUE(
        test::eventually([&] { return channel->openConnectionCount() == SingleInstanceChannel::kMaxConnections; }));
    // One more is closed at once.
    RawPeer extra(socketPath());
    EXPECT_EQ(extra.readToEnd(), "");

    timers.advance(1999ms);
    EXPECT_EQ(channel->openConnectionCount(), SingleInstanceChannel::kMaxConnections);
    timers.advance(1ms);
    ASSERT_TRUE(test::eventually([&] { return channel->openConnectionCount() == 0; }));
    EXPECT_EQ(peers.front()->readToEnd(), "");

    // Room again for someone with something to say.
    auto delivered = deliverToRunningInstance(env, InstanceRequest::show());
    ASSERT_TRUE(delivered.ok());
    EXPECT_EQ(*delivered, Delivery::delivered);
}

TEST_F(SingleInstanceChannelTest, RequestsNotYetHandedToMainAreDroppedWithTheChannel) {
    Channel channel = listen();
    ASSERT_TRUE(channel);
    auto delivered = deliverToRunningInstance(env, InstanceRequest::show());
    ASSERT_TRUE(delivered.ok());
    // The listener hands the request to main before it answers.
    ASSERT_GT(main.pendingJobCount(), 0u);
    channel.reset();
    main.runUntilIdle();
    EXPECT_TRUE(received.empty());
}

// --- relaunch ---

class SingleInstanceTakeoverTest : public SingleInstanceChannelTest {
protected:
    Cancellable takeOver(pid_t oldPid) {
        return SingleInstanceChannel::takeOver(
            env, main, oldPid, [this](InstanceRequest r) { taken.push_back(std::move(r)); },
            [this](Result<Channel> result) {
                ++completions;
                outcome.emplace(std::move(result));
            },
            {.timeout = 5s, .pollInterval = 50ms}, {});
    }

    std::vector<InstanceRequest> taken;
    int completions = 0;
    std::optional<Result<Channel>> outcome;
};

TEST_F(SingleInstanceTakeoverTest, WaitsForTheOldInstanceToLetGoThenTakesTheSocketOver) {
    Channel old = listen();
    ASSERT_TRUE(old);
    ScopedCancellable wait = takeOver(::getpid());
    main.runUntilIdle();
    EXPECT_FALSE(outcome);
    main.advance(1s);
    EXPECT_FALSE(outcome);
    // Still the old one's: a start now reaches it.
    auto toOld = deliverToRunningInstance(env, InstanceRequest::show());
    ASSERT_TRUE(toOld.ok());
    EXPECT_EQ(*toOld, Delivery::delivered);

    old.reset();
    main.advance(50ms);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->ok()) << outcome->error().description;
    Channel next = std::move(**outcome);
    EXPECT_EQ(completions, 1);

    auto toNew = deliverToRunningInstance(env, InstanceRequest::openUrl("corvane://rule?name=Test"));
    ASSERT_TRUE(toNew.ok());
    EXPECT_EQ(*toNew, Delivery::delivered);
    ASSERT_TRUE(main.runUntil([&] { return !taken.empty(); }, kRealDeadline));
    EXPECT_EQ(taken, std::vector<InstanceRequest>{InstanceRequest::openUrl("corvane://rule?name=Test")});
    main.advance(10s);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(main.activeTimerCount(), 0u);
}

TEST_F(SingleInstanceTakeoverTest, WithNoOldInstanceLeftItTakesOverAtOnce) {
    ScopedCancellable wait = takeOver(::getpid());
    main.runUntilIdle();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->ok());
}

TEST_F(SingleInstanceTakeoverTest, GivesUpAfterTheTimeoutAndLeavesTheOldInstanceServing) {
    Channel old = listen();
    ASSERT_TRUE(old);
    ScopedCancellable wait = takeOver(::getpid());
    main.advance(4950ms);
    EXPECT_FALSE(outcome);
    main.advance(50ms);
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().code, code(SingleInstanceError::oldInstanceStayed));
    EXPECT_NE(outcome->error().description.find(std::to_string(::getpid())), std::string::npos);
    EXPECT_EQ(main.activeTimerCount(), 0u);
    auto delivered = deliverToRunningInstance(env, InstanceRequest::show());
    ASSERT_TRUE(delivered.ok());
    EXPECT_EQ(*delivered, Delivery::delivered);
}

TEST_F(SingleInstanceTakeoverTest, AnotherHolderAfterTheOldPidEndedIsAlreadyRunning) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    Channel other = listen();
    ASSERT_TRUE(other);
    ScopedCancellable wait = takeOver(gone);
    main.runUntilIdle();
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().code, code(SingleInstanceError::alreadyRunning));
}

TEST_F(SingleInstanceTakeoverTest, CancellingStopsTheWaitWithoutACompletion) {
    Channel old = listen();
    ASSERT_TRUE(old);
    Cancellable wait = takeOver(::getpid());
    main.advance(200ms);
    EXPECT_TRUE(wait.cancel());
    old.reset();
    main.advance(10s);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
}

}  // namespace
}  // namespace cvn::linux_backend
