#include "Platform/Simulated/SimulatedHttpClient.hpp"

#include <algorithm>

#include "Platform/Simulated/SimulatedCompletion.hpp"

namespace cvn::sim {

std::shared_ptr<HttpCall> SimulatedHttpClient::send(HttpRequest request, Completion completion) {
    auto [handler, id] = state_->withLock([&](State& s) {
        s.requests.push_back(request);
        return std::pair{s.handler, s.nextId++};
    });
    std::optional<HttpResult> answer = handler ? handler(request) : std::nullopt;
    if (answer) {
        completion(std::move(*answer));
        return std::make_shared<CancelHandle<HttpCall>>(nullptr);
    }
    state_->withLock([&](State& s) { s.pending.push_back({id, std::move(completion)}); });
    std::weak_ptr<Guarded<State>> weak = state_;
    return std::make_shared<CancelHandle<HttpCall>>([weak, id] {
        auto state = weak.lock();
        if (!state) return;
        Completion completion = state->withLock([id](State& s) {
            auto it = std::find_if(s.pending.begin(), s.pending.end(), [id](const Pending& p) { return p.id == id; });
            if (it == s.pending.end()) return Completion{};
            Completion c = std::move(it->completion);
            s.pending.erase(it);
            return c;
        });
        if (completion) completion(fail(HttpError{HttpErrorKind::cancelled, "The request was cancelled."}));
    });
}

void SimulatedHttpClient::setHandler(Handler handler) {
    state_->withLock([&](State& s) { s.handler = std::move(handler); });
}

std::vector<HttpRequest> SimulatedHttpClient::requests() const {
    return state_->withLock([](const State& s) { return s.requests; });
}

std::size_t SimulatedHttpClient::pendingCount() const {
    return state_->withLock([](const State& s) { return s.pending.size(); });
}

bool SimulatedHttpClient::completeNext(HttpResult result) {
    Completion completion = state_->withLock([](State& s) {
        if (s.pending.empty()) return Completion{};
        Completion c = std::move(s.pending.front().completion);
        s.pending.erase(s.pending.begin());
        return c;
    });
    if (!completion) return false;
    completion(std::move(result));
    return true;
}

HttpResult SimulatedHttpClient::ok(int status, std::string body) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

}  // namespace cvn::sim
