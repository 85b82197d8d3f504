#pragma once
// The companion deck's HTTP/1.1 server: one page and the command endpoint "/api/trigger" on a TCP port of every
// interface, guarded by the six-digit access code in the "token" query parameter. One response per connection,
// then the connection closes. Everything of the listener and the connections, and the command callback, runs on
// the server's own serial queue.
//
// Besides the code, a request must come from the deck itself: a request without a Host, with a Host that is a DNS
// name (a rebinding page) or with an Origin other than the Host's is refused, and only the commands the page
// offers are accepted. One address holds at most kMaxConnectionsPerAddress connections, so it cannot keep others
// waiting.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "CVNKit/Platform/CredentialStore.hpp"

namespace cvn {

class CompanionDeckServer {
public:
    using CommandHandler = std::function<void(const std::string&)>;

    static constexpr std::string_view kQueueLabel = "com.corvane.companiondeck";
    static constexpr std::uint16_t kDefaultPort = 49490;
    static constexpr std::size_t kMaxRuleNames = 8;
    static constexpr std::size_t kMaxConnections = 64;
    static constexpr std::size_t kMaxConnectionsPerAddress = 16;

    struct Options {
        // A connection whose request has not fully arrived by then is closed without an answer.
        Duration requestTimeout = std::chrono::seconds(10);
        // After the answer, how long the peer may take to close its side.
        Duration lingerTimeout = std::chrono::seconds(2);
        // Runs the two timeouts; the server's own queue when absent. Its jobs only post to that queue.
        Executor* timers = nullptr;
        // The clock of the wrong-code limits; the machine's when absent.
        const Clock* clock = nullptr;
        // Told, on the server's queue, when wrong codes start holding back the devices that did not use the deck
        // lately, with the number of wrong codes of the last minute; not again within an hour. Must not block.
        std::function<void(std::size_t wrongCodes)> onWrongCodes;
        // Told when the listener starts listening or fails to (then listenError() says why): on the server's queue,
        // or in start() for a port refused at once. Must not block.
        std::function<void()> onListenerChanged;
    };

    // onCommand runs on the server's queue for each accepted command; it must not block.
    CompanionDeckServer(CommandHandler onCommand, CredentialStore& credentials);
    CompanionDeckServer(CommandHandler onCommand, CredentialStore& credentials, Options options);
    ~CompanionDeckServer();
    CompanionDeckServer(const CompanionDeckServer&) = delete;
    CompanionDeckServer& operator=(const CompanionDeckServer&) = delete;

    // True once the listener listens, until it stops or fails.
    bool isRunning() const;
    // Why the last start did not end in a listener (the system's reason, "Address already in use"); none while
    // it listens, before it has tried, and after stop().
    std::optional<std::string> listenError() const;
    // The port of the running listener (the default before the first start).
    std::uint16_t port() const;
    // The rule names of the page's metadata, as stored (at most kMaxRuleNames).
    std::vector<std::string> ruleNames() const;

    // Stores the page's metadata and (re)starts the listener unless it already runs on this port. The access code is
    // the credential store's deck item when it holds one, else `token`; the store is read again only when `token`
    // changes (a read may ask the user to unlock the keyring). Port 0 is refused: the server stays stopped.
    void start(std::uint16_t port, std::string token, AppLanguage language, std::vector<std::string> ruleNames);
    // Replaces the metadata only (code resolved as in start); any thread.
    void updateMetadata(std::string token, AppLanguage language, std::vector<std::string> ruleNames);
    // Closes the listener; connections already open finish their one exchange.
    void stop();

    // Open connections, for tests and the load script.
    std::size_t openConnectionCount() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace cvn
