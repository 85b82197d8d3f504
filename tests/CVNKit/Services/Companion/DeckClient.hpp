#pragma once
// A raw HTTP client for the deck's tests: exact bytes out, the whole answer back, over loopback.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace cvn::test {

struct DeckReply {
    std::string raw;
    std::string statusLine;
    std::map<std::string, std::string> headers;  // names as sent
    std::string body;
    int status = 0;
};

// An open connection to 127.0.0.1:port, from a loopback address of the caller's choice (any of 127.0.0.0/8 stands
// for another device); closed when it goes.
class DeckConnection {
public:
    explicit DeckConnection(std::uint16_t port, std::string_view from = "127.0.0.1");
    ~DeckConnection();
    DeckConnection(const DeckConnection&) = delete;
    DeckConnection& operator=(const DeckConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(std::string_view bytes);
    // Everything the server sends until it closes, or nothing when it stays silent past the timeout.
    std::optional<std::string> readToEnd(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

private:
    int fd_ = -1;
};

// One exchange: the bytes, then the whole answer split into its parts.
std::optional<DeckReply> deckExchange(std::uint16_t port, std::string_view request,
                                     std::string_view from = "127.0.0.1");
std::optional<DeckReply> parseReply(const std::string& raw);
// "GET <target> HTTP/1.1" with a Host of 127.0.0.1:port and the given extra header lines.
std::string requestText(std::string_view method, std::string_view target, std::uint16_t port,
                        std::string_view extraHeaders = {});
// A port nothing listens on now.
std::uint16_t freeLoopbackPort();

}  // namespace cvn::test
