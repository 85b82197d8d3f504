#pragma once
// Port: the desktop's store of secrets. One generic item per secret, named by service and
// account. A read answers the value, that there is no item, or the error that left the answer
// unknown; callers must never take an error for "no item".

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

struct CredentialKey {
    std::string service;
    std::string account;

    auto operator<=>(const CredentialKey&) const = default;
};

// A key with the label that keyring managers show for its item.
struct CredentialItem {
    CredentialKey key;
    std::string label;
};

// The program's two secrets.
namespace CredentialItems {
inline constexpr std::string_view service = "com.corvane.app";
inline CredentialItem aiApiKey() { return {{std::string(service), "ai-api-key"}, "Corvane: AI provider key"}; }
inline CredentialItem companionDeckAccessCode() {
    return {{std::string(service), "companion-deck-access-code"}, "Corvane: companion deck access code"};
}
}  // namespace CredentialItems

inline constexpr std::string_view credentialStoreErrorDomain = "CVNCredentialStore";

enum class CredentialStoreErrorCode : std::int64_t {
    unavailable = 1,  // no store answered (no session bus, the service went away)
    locked = 2,       // the store is there but its collection stays locked (unlock refused or impossible)
    failed = 3,       // any other failure of the store
};

inline Error credentialStoreError(CredentialStoreErrorCode code, std::string description) {
    return Error{std::string(credentialStoreErrorDomain), static_cast<std::int64_t>(code), std::move(description)};
}

// The secret, nothing when no item exists, or the error.
using CredentialRead = Result<std::optional<std::string>>;

// Every operation may block (a keyring may ask the user to unlock it); callable from any thread.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    virtual CredentialRead read(const CredentialKey& key) = 0;
    // Stores the secret, replacing the value of an existing item.
    virtual Status write(const CredentialItem& item, std::string_view secret) = 0;
    // Removes the item; an item that does not exist is no error.
    virtual Status remove(const CredentialKey& key) = 0;

    // False when secrets are only held in memory for this session and are gone at quit;
    // the interface says so ("not saved").
    virtual bool persistsSecrets() const = 0;
};

}  // namespace cvn
