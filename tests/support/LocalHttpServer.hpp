#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of HTTP clients: routes by path, records
// every request, and can answer late, never, or with a body of any size.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvn::test {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
};

struct CannedResponse {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Never answer (the connection stays open until the server stops).
    bool hang = false;

    static CannedResponse hanging() {
        CannedResponse r;
        r.hang = true;
        return r;
    }
};

class LocalHttpServer {
public:
    using Handler = std::function<CannedResponse(const RecordedRequest&)>;

    enum class Transport { plain, tls };

    // A TLS server makes a fresh self-signed certificate for 127.0.0.1; clients trust it
    // only through certificateFile().
    explicit LocalHttpServer(Transport transport = Transport::plain);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>" (https for TLS) followed by the path.
    std::string url(const std::string& path = "/") const;
    // PEM file of the TLS server's certificate; empty for a plain server.
    std::string certificateFile() const;

    // Answers requests for `path` (without the query); unknown paths get 404.
    void route(const std::string& path, Handler handler);
    void route(const std::string& path, CannedResponse response);

    std::vector<RecordedRequest> requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cvn::test
