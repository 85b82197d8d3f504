#pragma once
// Simulated power source and login items: state the test sets, calls it counts.

#include <optional>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/LoginItems.hpp"
#include "CVNKit/Platform/PowerSource.hpp"

namespace cvn::sim {

class SimulatedPowerSource final : public PowerSource {
public:
    std::optional<bool> isOnBattery() override { return state_.copy(); }
    void setOnBattery(std::optional<bool> value) { state_.set(value); }

private:
    Guarded<std::optional<bool>> state_;
};

class SimulatedLoginItems final : public LoginItems {
public:
    struct State {
        LoginItemStatus status = LoginItemStatus::notRegistered;
        int registerCalls = 0;
        int unregisterCalls = 0;
        std::optional<Error> nextError;  // the next register/unregister fails with it
    };

    LoginItemStatus status() override;
    Status registerItem() override;
    Status unregisterItem() override;

    State state() const { return state_.copy(); }
    void setStatus(LoginItemStatus status);
    void failNextCall(Error error);

private:
    Guarded<State> state_;
};

}  // namespace cvn::sim
