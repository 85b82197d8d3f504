#include "Platform/Simulated/SimulatedPower.hpp"

namespace cvn::sim {

LoginItemStatus SimulatedLoginItems::status() {
    return state_.withLock([](State& s) { return s.status; });
}

Status SimulatedLoginItems::registerItem() {
    return state_.withLock([](State& s) -> Status {
        ++s.registerCalls;
        if (s.nextError) {
            Error error = *std::exchange(s.nextError, std::nullopt);
            return fail(std::move(error));
        }
        s.status = LoginItemStatus::enabled;
        return {};
    });
}

Status SimulatedLoginItems::unregisterItem() {
    return state_.withLock([](State& s) -> Status {
        ++s.unregisterCalls;
        if (s.nextError) {
            Error error = *std::exchange(s.nextError, std::nullopt);
            return fail(std::move(error));
        }
        s.status = LoginItemStatus::notRegistered;
        return {};
    });
}

void SimulatedLoginItems::setStatus(LoginItemStatus status) {
    state_.withLock([&](State& s) { s.status = status; });
}

void SimulatedLoginItems::failNextCall(Error error) {
    state_.withLock([&](State& s) { s.nextError = std::move(error); });
}

}  // namespace cvn::sim
