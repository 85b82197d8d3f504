#pragma once
// Secrets held in memory for this session only, for when no Secret Service answers. They are
// gone at quit and never written to a file; persistsSecrets() says so.

#include <map>
#include <string>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/CredentialStore.hpp"

namespace cvn::linux_backend {

class SessionCredentialStore final : public CredentialStore {
public:
    explicit SessionCredentialStore(Error reason) : reason_(std::move(reason)) {}

    CredentialRead read(const CredentialKey& key) override;
    Status write(const CredentialItem& item, std::string_view secret) override;
    Status remove(const CredentialKey& key) override;
    bool persistsSecrets() const override { return false; }

    // Why the secrets are not saved (the Secret Service's failure at start).
    const Error& reason() const { return reason_; }

private:
    const Error reason_;
    Guarded<std::map<CredentialKey, std::string>> items_;
};

}  // namespace cvn::linux_backend
