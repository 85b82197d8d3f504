#pragma once
// Awaiting an HTTP request inside a Task: the task resumes on its executor with the result,
// and cancelling the task cancels the request.

#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Platform/HttpClient.hpp"

namespace cvn {

// `co_await awaitHttp(client, request)` gives the HttpResult.
inline auto awaitHttp(HttpClient& client, HttpRequest request) {
    return awaitCallback<HttpResult>([&client, request = std::move(request)](Completion<HttpResult> done) mutable {
        return cancellableOperation(client.send(std::move(request), [done](HttpResult result) { done(std::move(result)); }));
    });
}

}  // namespace cvn
