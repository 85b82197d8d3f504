#include "Platform/Simulated/SimulatedPointerPreferences.hpp"

#include <utility>

namespace cvn::sim {

std::optional<bool> SimulatedPointerPreferences::linearPointer() {
    return state_.withLock([](State& s) {
        ++s.reads;
        return s.value;
    });
}

Status SimulatedPointerPreferences::setLinearPointer(bool linear) {
    return state_.withLock([&](State& s) -> Status {
        if (s.nextWriteFailure) return fail(*std::exchange(s.nextWriteFailure, std::nullopt));
        s.value = linear;
        s.writes.push_back(linear);
        return {};
    });
}

void SimulatedPointerPreferences::seed(std::optional<bool> value) {
    state_.withLock([&](State& s) { s.value = value; });
}

void SimulatedPointerPreferences::failNextWrite(Error error) {
    state_.withLock([&](State& s) { s.nextWriteFailure = std::move(error); });
}

}  // namespace cvn::sim
