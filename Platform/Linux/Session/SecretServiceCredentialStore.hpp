#pragma once
// Credential store on the freedesktop Secret Service (gnome-keyring, KWallet, KeePassXC …)
// through libsecret: one item per secret in the default collection, found by the attributes
// "service" and "account" of the program's own schema.
//
// libsecret always talks to the session bus that the process environment names; it takes no
// other address. `connect` therefore decides reachability once, at creation:
//   1. the Environment must name a session bus (DBUS_SESSION_BUS_ADDRESS, or a "bus" socket in
//      XDG_RUNTIME_DIR); without one nothing is tried, so no bus is ever autolaunched;
//   2. the session bus must accept a connection;
//   3. a Secret Service must answer a property read on the bus within the probe timeout (the
//      bus may start one on demand). Connecting to the bus itself is bounded by GLib's own
//      limits only; a local bus socket answers at once or refuses.
// Any of these failing makes the store unavailable; makeCredentialStore then falls back to
// secrets in memory for the session. A service that fails later (locked, gone away) reports
// errors: it never falls back silently, and a read error is never taken for "no item".

#include <chrono>
#include <memory>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Platform/CredentialStore.hpp"

namespace cvn::linux_backend {

class SecretServiceCredentialStore final : public CredentialStore {
public:
    static constexpr std::chrono::milliseconds defaultProbeTimeout{5000};

    static Result<std::unique_ptr<SecretServiceCredentialStore>> connect(
        const Environment& environment, std::chrono::milliseconds probeTimeout = defaultProbeTimeout);
    ~SecretServiceCredentialStore() override;

    CredentialRead read(const CredentialKey& key) override;
    Status write(const CredentialItem& item, std::string_view secret) override;
    Status remove(const CredentialKey& key) override;
    bool persistsSecrets() const override { return true; }

private:
    struct Service;
    explicit SecretServiceCredentialStore(std::unique_ptr<Service> service);
    std::unique_ptr<Service> service_;
};

// The Secret Service when one is reachable, else a SessionCredentialStore that keeps the
// reason. Pass Environment::process() outside tests (see above).
std::unique_ptr<CredentialStore> makeCredentialStore(const Environment& environment);

}  // namespace cvn::linux_backend
