#pragma once
// The simulated desktop's HTTP client handing each request to a real one (curl against a loopback server), and the
// answer back on the main executor as the oldest pending request's: requests are answered in turn.
#include <optional>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Platform/HttpClient.hpp"
#include "Platform/Simulated/SimulatedHttpClient.hpp"

namespace cvn::test {

// The three outlive every request sent.
inline void forwardHttpRequests(sim::SimulatedHttpClient& simulated, HttpClient& real, Executor& executor) {
    simulated.setHandler([&simulated, &real, &executor](const HttpRequest& request) -> std::optional<HttpResult> {
        (void)real.send(request, [&simulated, &executor](HttpResult result) {
            executor.post([&simulated, result = std::move(result)]() mutable {
                simulated.completeNext(std::move(result));
            });
        });
        return std::nullopt;
    });
}

}  // namespace cvn::test
