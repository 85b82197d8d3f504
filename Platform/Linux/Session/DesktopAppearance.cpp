#include "Platform/Linux/Session/DesktopAppearance.hpp"

#include <gio/gio.h>

#include <cstring>
#include <memory>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "Platform/Linux/Session/DBusClient.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kKey = "color-scheme";

struct SchemaUnref {
    void operator()(GSettingsSchema* s) const { g_settings_schema_unref(s); }
};
struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};

// The interface schema when it is installed and has the key (older schemas lack it).
std::unique_ptr<GSettingsSchema, SchemaUnref> interfaceSchema() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    std::unique_ptr<GSettingsSchema, SchemaUnref> schema(g_settings_schema_source_lookup(source, kSchema, TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), kKey)) return nullptr;
    return schema;
}

std::unique_ptr<GSettings, ObjectUnref> interfaceSettings() {
    auto schema = interfaceSchema();
    if (!schema) return nullptr;
    return std::unique_ptr<GSettings, ObjectUnref>(g_settings_new_full(schema.get(), nullptr, nullptr));
}

}  // namespace

DesktopAppearance::DesktopAppearance(const Environment& environment) : busAddress_(sessionBusAddress(environment)) {}

std::optional<bool> DesktopAppearance::portalSaysDark() const {
    auto bus = DBusClient::connect(busAddress_, "the session bus");
    if (!bus) return std::nullopt;
    // Not started on demand: a portal that is not running would hold the caller for its start-up.
    auto reply = (*bus)->call(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "Read",
        g_variant_new("(ss)", "org.freedesktop.appearance", kKey), G_VARIANT_TYPE("(v)"), 1000, false);
    if (!reply) return std::nullopt;
    // Read answers the value wrapped in one variant more than the interface says; unwrap all of them.
    GVariant* value = nullptr;
    g_variant_get(reply->get(), "(v)", &value);
    Variant inner(value);
    while (inner && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT))
        inner = Variant(g_variant_get_variant(inner.get()));
    if (!inner || !g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
    switch (g_variant_get_uint32(inner.get())) {
        case 1:
            return true;  // prefers dark
        case 2:
            return false;  // prefers light
        default:
            return std::nullopt;  // no preference: the desktop's own setting decides
    }
}

std::optional<bool> DesktopAppearance::settingsSayDark() const {
    auto settings = interfaceSettings();
    if (!settings) return std::nullopt;
    gchar* value = g_settings_get_string(settings.get(), kKey);
    bool dark = value && std::strcmp(value, "prefer-dark") == 0;
    g_free(value);
    return dark;
}

bool DesktopAppearance::canTell() const {
    return interfaceSchema() != nullptr || portalSaysDark().has_value();
}

std::optional<bool> DesktopAppearance::isDark() const {
    if (auto portal = portalSaysDark()) return portal;
    return settingsSayDark();
}

Status DesktopAppearance::toggle() const {
    auto settings = interfaceSettings();
    if (!settings)
        return fail(kWorkspaceErrorDomain, static_cast<std::int64_t>(WorkspaceErrorCode::unavailable),
                    "The appearance cannot be switched: the GSettings schema org.gnome.desktop.interface with its "
                    "color-scheme key is not installed.");
    const bool dark = isDark().value_or(false);
    keepSharedSessionBusHarmless();
    if (!g_settings_set_string(settings.get(), kKey, dark ? "default" : "prefer-dark"))
        return fail(kWorkspaceErrorDomain, static_cast<std::int64_t>(WorkspaceErrorCode::refused),
                    "GSettings did not take the new color-scheme (the key is not writable).");
    g_settings_sync();
    return {};
}

}  // namespace cvn::linux_backend
