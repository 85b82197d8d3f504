#include "Platform/Linux/Session/SecretServiceCredentialStore.hpp"

#include <libsecret/secret.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "Platform/Linux/Session/DBusClient.hpp"
#include "Platform/Linux/Session/SessionCredentialStore.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* secretServiceName = "org.freedesktop.secrets";
constexpr const char* secretServicePath = "/org/freedesktop/secrets";

const SecretSchema& schema() {
    static const SecretSchema value = [] {
        SecretSchema s{};
        s.name = "com.corvane.app.Credential";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return value;
}

struct ErrorSlot {
    GError* error = nullptr;
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;
    ~ErrorSlot() { g_clear_error(&error); }
    GError** out() {
        g_clear_error(&error);
        return &error;
    }
};

struct UnrefObject {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct UnrefTable {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct UnrefValue {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct FreeItems {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using Attributes = std::unique_ptr<GHashTable, UnrefTable>;
using Items = std::unique_ptr<GList, FreeItems>;

// The table borrows the key's strings; the key outlives every call that uses it.
Attributes attributesOf(const CredentialKey& key) {
    Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(key.service.c_str()));
    g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(key.account.c_str()));
    return table;
}

// Messages come from the bus and the service; they never hold the secret.
Error errorOf(const char* what, const GError* error) {
    auto code = CredentialStoreErrorCode::failed;
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        code = CredentialStoreErrorCode::locked;
    else if (meansServiceAbsent(error))
        code = CredentialStoreErrorCode::unavailable;
    return credentialStoreError(code, std::string(what) + ": " + error->message);
}

bool sessionBusNamed(const Environment& environment) {
    if (environment.get("DBUS_SESSION_BUS_ADDRESS")) return true;
    auto runtime = environment.runtimeDir();
    std::error_code ignored;
    return runtime && std::filesystem::is_socket(*runtime / "bus", ignored);
}

// Items matching the key; with `unlock` the service is asked to unlock locked ones first,
// which may show the keyring's own prompt.
Result<Items> search(SecretService* service, const CredentialKey& key, bool unlock, const char* what) {
    int flags = SECRET_SEARCH_ALL;
    if (unlock) flags |= SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS;
    Attributes attributes = attributesOf(key);
    ErrorSlot error;
    Items items(secret_service_search_sync(service, &schema(), attributes.get(), static_cast<SecretSearchFlags>(flags),
                                           nullptr, error.out()));
    if (error.error) return fail(errorOf(what, error.error));
    return items;
}

}  // namespace

struct SecretServiceCredentialStore::Service {
    std::unique_ptr<SecretService, UnrefObject> proxy;
};

SecretServiceCredentialStore::SecretServiceCredentialStore(std::unique_ptr<Service> service)
    : service_(std::move(service)) {}

SecretServiceCredentialStore::~SecretServiceCredentialStore() = default;

Result<std::unique_ptr<SecretServiceCredentialStore>> SecretServiceCredentialStore::connect(
    const Environment& environment, std::chrono::milliseconds probeTimeout) {
    using Code = CredentialStoreErrorCode;
    if (!sessionBusNamed(environment))
        return fail(credentialStoreError(
            Code::unavailable, "No session bus: DBUS_SESSION_BUS_ADDRESS is not set and XDG_RUNTIME_DIR holds no bus"));

    ErrorSlot error;
    std::unique_ptr<GDBusConnection, UnrefObject> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus)
        return fail(credentialStoreError(Code::unavailable,
                                         std::string("Cannot reach the session bus: ") + error.error->message));
    // The shared session connection would end the whole process when the bus goes away.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);

    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), secretServiceName, secretServicePath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Service", "Collections"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, static_cast<gint>(probeTimeout.count()), nullptr, error.out());
    if (!reply)
        return fail(credentialStoreError(Code::unavailable,
                                         std::string("No Secret Service on the session bus: ") + error.error->message));
    g_variant_unref(reply);

    auto service = std::make_unique<Service>();
    service->proxy.reset(
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, error.out()));
    if (!service->proxy) return fail(errorOf("Cannot open the Secret Service", error.error));
    return std::unique_ptr<SecretServiceCredentialStore>(new SecretServiceCredentialStore(std::move(service)));
}

CredentialRead SecretServiceCredentialStore::read(const CredentialKey& key) {
    auto items = search(service_->proxy.get(), key, true, "Reading the secret failed");
    if (!items) return fail(items.error());
    bool locked = false;
    for (GList* node = items->get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item)) {
            locked = true;
            continue;
        }
        std::unique_ptr<SecretValue, UnrefValue> value(secret_item_get_secret(item));
        if (!value)
            return fail(credentialStoreError(CredentialStoreErrorCode::failed,
                                             "Reading the secret failed: the service returned no value"));
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        return std::optional<std::string>(std::string(bytes, length));
    }
    // libsecret reports a refused unlock as "no match"; an item that stays locked is unknown.
    if (locked)
        return fail(credentialStoreError(CredentialStoreErrorCode::locked,
                                         "Reading the secret failed: its keyring stays locked"));
    return std::optional<std::string>();
}

Status SecretServiceCredentialStore::write(const CredentialItem& item, std::string_view secret) {
    std::unique_ptr<SecretValue, UnrefValue> value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    Attributes attributes = attributesOf(item.key);
    ErrorSlot error;
    gboolean stored =
        secret_service_store_sync(service_->proxy.get(), &schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                  item.label.c_str(), value.get(), nullptr, error.out());
    if (error.error) return fail(errorOf("Storing the secret failed", error.error));
    if (!stored)
        return fail(credentialStoreError(CredentialStoreErrorCode::failed,
                                         "Storing the secret failed: the service did not store it"));
    return {};
}

Status SecretServiceCredentialStore::remove(const CredentialKey& key) {
    Attributes attributes = attributesOf(key);
    ErrorSlot error;
    secret_service_clear_sync(service_->proxy.get(), &schema(), attributes.get(), nullptr, error.out());
    if (error.error) return fail(errorOf("Removing the secret failed", error.error));
    // Clearing skips items it could not unlock and still answers without an error.
    auto left = search(service_->proxy.get(), key, false, "Removing the secret failed");
    if (!left) return fail(left.error());
    if (*left)
        return fail(credentialStoreError(CredentialStoreErrorCode::locked,
                                         "Removing the secret failed: its keyring stays locked"));
    return {};
}

std::unique_ptr<CredentialStore> makeCredentialStore(const Environment& environment) {
    auto store = SecretServiceCredentialStore::connect(environment);
    if (store) return std::move(store).value();
    return std::make_unique<SessionCredentialStore>(store.error());
}

}  // namespace cvn::linux_backend
