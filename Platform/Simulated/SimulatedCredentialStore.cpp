#include "Platform/Simulated/SimulatedCredentialStore.hpp"

#include <utility>

namespace cvn::sim {

namespace {
using Operation = SimulatedCredentialStore::Operation;

std::optional<Error> takeFailure(SimulatedCredentialStore::State& s, Operation operation) {
    if (auto it = s.nextFailure.find(operation); it != s.nextFailure.end()) {
        Error error = std::move(it->second);
        s.nextFailure.erase(it);
        return error;
    }
    if (auto it = s.standingFailure.find(operation); it != s.standingFailure.end()) return it->second;
    return std::nullopt;
}
}  // namespace

CredentialRead SimulatedCredentialStore::read(const CredentialKey& key) {
    return state_.withLock([&](State& s) -> CredentialRead {
        ++s.reads;
        if (auto error = takeFailure(s, Operation::read)) return fail(std::move(*error));
        auto it = s.items.find(key);
        if (it == s.items.end()) return std::optional<std::string>();
        return std::optional<std::string>(it->second.secret);
    });
}

Status SimulatedCredentialStore::write(const CredentialItem& item, std::string_view secret) {
    return state_.withLock([&](State& s) -> Status {
        ++s.writes;
        if (auto error = takeFailure(s, Operation::write)) return fail(std::move(*error));
        s.items[item.key] = Item{std::string(secret), item.label};
        return {};
    });
}

Status SimulatedCredentialStore::remove(const CredentialKey& key) {
    return state_.withLock([&](State& s) -> Status {
        ++s.removes;
        if (auto error = takeFailure(s, Operation::remove)) return fail(std::move(*error));
        s.items.erase(key);
        return {};
    });
}

bool SimulatedCredentialStore::persistsSecrets() const {
    return state_.withLock([](const State& s) { return s.persists; });
}

std::optional<SimulatedCredentialStore::Item> SimulatedCredentialStore::item(const CredentialKey& key) const {
    return state_.withLock([&](const State& s) -> std::optional<Item> {
        auto it = s.items.find(key);
        if (it == s.items.end()) return std::nullopt;
        return it->second;
    });
}

void SimulatedCredentialStore::seed(const CredentialItem& item, std::string secret) {
    state_.withLock([&](State& s) { s.items[item.key] = Item{std::move(secret), item.label}; });
}

void SimulatedCredentialStore::setPersists(bool persists) {
    state_.withLock([&](State& s) { s.persists = persists; });
}

void SimulatedCredentialStore::failNext(Operation operation, Error error) {
    state_.withLock([&](State& s) { s.nextFailure.insert_or_assign(operation, std::move(error)); });
}

void SimulatedCredentialStore::failAlways(Operation operation, std::optional<Error> error) {
    state_.withLock([&](State& s) {
        if (error)
            s.standingFailure.insert_or_assign(operation, std::move(*error));
        else
            s.standingFailure.erase(operation);
    });
}

Error SimulatedCredentialStore::unavailableError() {
    return credentialStoreError(CredentialStoreErrorCode::unavailable, "The simulated credential store is unavailable");
}

}  // namespace cvn::sim
