#include "Platform/Linux/Session/SessionCredentialStore.hpp"

namespace cvn::linux_backend {

CredentialRead SessionCredentialStore::read(const CredentialKey& key) {
    return items_.withLock([&](const auto& items) -> CredentialRead {
        auto it = items.find(key);
        if (it == items.end()) return std::optional<std::string>();
        return std::optional<std::string>(it->second);
    });
}

Status SessionCredentialStore::write(const CredentialItem& item, std::string_view secret) {
    items_.withLock([&](auto& items) { items.insert_or_assign(item.key, std::string(secret)); });
    return {};
}

Status SessionCredentialStore::remove(const CredentialKey& key) {
    items_.withLock([&](auto& items) { items.erase(key); });
    return {};
}

}  // namespace cvn::linux_backend
