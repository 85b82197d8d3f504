#pragma once
// Awaiting an HTTP request inside a Task: the task resumes on its executor with the result,
// and cancelling the task cancels the request.

#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Platform/HttpClient.hpp"

namespace cvn {

namespace detail {
class HttpCallCancellation final : public Cancellable::Target {
public:
    explicit HttpCallCancellation(std::shared_ptr<HttpCall> call) : call_(std::move(call)) {}
    bool cancel() override {
        auto call = call_.withLock([](std::shared_ptr<HttpCall>& c) { return std::exchange(c, nullptr); });
        if (!call) return false;
        call->cancel();
        return true;
    }
    bool isActive() const override {
        return call_.withLock([](const std::shared_ptr<HttpCall>& c) { return c != nullptr; });
    }

private:
    Guarded<std::shared_ptr<HttpCall>> call_;
};
}  // namespace detail

// `co_await awaitHttp(client, request)` gives the HttpResult.
inline auto awaitHttp(HttpClient& client, HttpRequest request) {
    return awaitCallback<HttpResult>([&client, request = std::move(request)](Completion<HttpResult> done) mutable {
        auto call = client.send(std::move(request), [done](HttpResult result) { done(std::move(result)); });
        return Cancellable(std::make_shared<detail::HttpCallCancellation>(std::move(call)));
    });
}

}  // namespace cvn
