#pragma once
// Simulated "linear pointer" switch: a value the test sets (or leaves unset), every write recorded, failures on demand.

#include <optional>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/PointerPreferences.hpp"

namespace cvn::sim {

class SimulatedPointerPreferences final : public PointerPreferences {
public:
    struct State {
        std::optional<bool> value;  // unset: no value stored
        std::vector<bool> writes;   // every successful write, in order
        int reads = 0;
        std::optional<Error> nextWriteFailure;  // the next write fails with it and changes nothing
    };

    std::optional<bool> linearPointer() override;
    Status setLinearPointer(bool linear) override;

    State state() const { return state_.copy(); }
    // Puts a value in place (or removes it) without counting a write.
    void seed(std::optional<bool> value);
    void failNextWrite(Error error = Error{"SimulatedPointerPreferences", 1, "The setting could not be written."});

private:
    Guarded<State> state_;
};

}  // namespace cvn::sim
