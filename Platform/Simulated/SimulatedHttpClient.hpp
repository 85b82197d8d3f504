#pragma once
// Simulated HTTP: a handler answers requests at once, or leaves them pending until the test
// completes them. Every request is recorded.

#include <functional>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/HttpClient.hpp"

namespace cvn::sim {

class SimulatedHttpClient final : public HttpClient {
public:
    // Nothing: the request stays pending.
    using Handler = std::function<std::optional<HttpResult>(const HttpRequest&)>;

    std::shared_ptr<HttpCall> send(HttpRequest request, Completion completion) override;

    void setHandler(Handler handler);
    std::vector<HttpRequest> requests() const;
    std::size_t pendingCount() const;
    // Completes the oldest pending request; false when none is pending.
    bool completeNext(HttpResult result);

    static HttpResult ok(int status, std::string body);

private:
    struct Pending {
        std::uint64_t id;
        Completion completion;
    };
    struct State {
        Handler handler;
        std::vector<HttpRequest> requests;
        std::vector<Pending> pending;
        std::uint64_t nextId = 1;
    };

    std::shared_ptr<Guarded<State>> state_ = std::make_shared<Guarded<State>>();
};

}  // namespace cvn::sim
