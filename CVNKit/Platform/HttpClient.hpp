#pragma once
// Port: HTTP requests. TLS is always verified; redirects never go from https to http;
// response bodies are capped.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::optional<std::string> body;
    Duration timeout = std::chrono::seconds(60);
    std::size_t maxResponseBytes = 8 * 1024 * 1024;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;  // names as the server sent them
    std::string body;
    std::string url;  // after redirects

    // The first header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
};

enum class HttpErrorKind {
    invalidUrl,       // not an http or https URL
    cannotConnect,    // name not resolved, connection refused or reset
    timedOut,
    tls,              // certificate or handshake failure
    redirectRefused,  // a redirect to a scheme that is not allowed, or too many
    tooLarge,         // the body passed maxResponseBytes
    cancelled,
    other,
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::other;
    std::string description;
    bool operator==(const HttpError&) const = default;
};

using HttpResult = Result<HttpResponse, HttpError>;

// A request in flight. Cancelling delivers `cancelled` unless the result was already delivered.
class HttpCall {
public:
    virtual ~HttpCall() = default;
    virtual void cancel() = 0;
};

class HttpClient {
public:
    using Completion = std::function<void(HttpResult)>;

    virtual ~HttpClient() = default;
    // Starts the request; `completion` runs exactly once, on a thread of the client's own
    // (callers hop to their executor, as Task's callback adapter does).
    virtual std::shared_ptr<HttpCall> send(HttpRequest request, Completion completion) = 0;
};

}  // namespace cvn
