#pragma once
// Helpers for tests that run inside tests/desktop/secret-session: the session check, locking
// the throwaway keyring, and looking at its items the way the desktop's own tools do.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <string>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Platform/CredentialStore.hpp"

namespace cvn::test {

// Fails unless the program runs inside secret-session in the given mode ("keyring", "no-keyring"),
// so the user's own keyring is never touched.
inline void expectSecretSession(const char* mode) {
    auto actual = Environment::process().get("CVN_SECRET_SESSION");
    ASSERT_EQ(actual.value_or("(none)"), mode) << "run this program through tests/desktop/secret-session";
}

// Locks the default collection. The session has no display, so its unlock prompt cannot be shown:
// it stays locked, as when the user dismisses the prompt.
inline void lockDefaultCollection() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    ASSERT_NE(bus, nullptr) << error->message;
    GVariant* alias = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
        g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    ASSERT_NE(alias, nullptr) << error->message;
    const char* path = nullptr;
    g_variant_get(alias, "(&o)", &path);
    const char* paths[] = {path, nullptr};
    GVariant* locked = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
        g_variant_new("(^ao)", paths), G_VARIANT_TYPE("(aoo)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    ASSERT_NE(locked, nullptr) << error->message;
    g_variant_unref(locked);
    g_variant_unref(alias);
    g_object_unref(bus);
}

// How many items the keyring holds under the key, locked ones included; -1 when the search fails.
inline int keyringItemCount(const CredentialKey& key) {
    GError* error = nullptr;
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(key.service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(key.account.c_str()));
    GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        g_error_free(error);
        return -1;
    }
    int count = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

}  // namespace cvn::test
