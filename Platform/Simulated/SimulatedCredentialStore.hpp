#pragma once
// Simulated credential store: items in memory, calls counted, failures on demand.

#include <map>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/CredentialStore.hpp"

namespace cvn::sim {

class SimulatedCredentialStore final : public CredentialStore {
public:
    enum class Operation { read, write, remove };

    struct Item {
        std::string secret;
        std::string label;
        bool operator==(const Item&) const = default;
    };
    struct State {
        std::map<CredentialKey, Item> items;
        bool persists = true;
        int reads = 0;
        int writes = 0;
        int removes = 0;
        // One-shot failures are used before standing ones; a failed call changes no item.
        std::map<Operation, Error> nextFailure;
        std::map<Operation, Error> standingFailure;
    };

    CredentialRead read(const CredentialKey& key) override;
    Status write(const CredentialItem& item, std::string_view secret) override;
    Status remove(const CredentialKey& key) override;
    bool persistsSecrets() const override;

    State state() const { return state_.copy(); }
    // The item as stored, without counting a call.
    std::optional<Item> item(const CredentialKey& key) const;
    // Puts an item in place without counting a call.
    void seed(const CredentialItem& item, std::string secret);
    // Pretends the secrets are only held for this session.
    void setPersists(bool persists);
    // The next call of that operation fails with the error.
    void failNext(Operation operation, Error error = unavailableError());
    // Every call of that operation fails with the error until cleared with nothing.
    void failAlways(Operation operation, std::optional<Error> error = unavailableError());

    static Error unavailableError();

private:
    Guarded<State> state_;
};

}  // namespace cvn::sim
