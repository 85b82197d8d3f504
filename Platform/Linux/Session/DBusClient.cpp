#include "Platform/Linux/Session/DBusClient.hpp"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "CVNKit/Foundation/Environment.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kSystemBus = "unix:path=/run/dbus/system_bus_socket";

Failure<Error> failure(DBusErrorCode code, std::string description) {
    return fail(kDBusErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

}  // namespace

std::optional<std::string> sessionBusAddress(const Environment& environment) {
    if (auto address = environment.get("DBUS_SESSION_BUS_ADDRESS")) return address;
    auto runtime = environment.runtimeDir();
    std::error_code ignored;
    if (runtime && std::filesystem::is_socket(*runtime / "bus", ignored))
        return "unix:path=" + (*runtime / "bus").string();
    return std::nullopt;
}

std::string systemBusAddress(const Environment& environment) {
    return environment.get("DBUS_SYSTEM_BUS_ADDRESS").value_or(kSystemBus);
}

Result<std::unique_ptr<DBusClient>> DBusClient::connect(const std::optional<std::string>& address, std::string what) {
    if (!address) return failure(DBusErrorCode::absent, "There is no " + what + ".");
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        return failure(DBusErrorCode::absent, "Cannot reach " + what + ": " + message);
    }
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    return std::unique_ptr<DBusClient>(new DBusClient(connection, std::move(what)));
}

DBusClient::~DBusClient() {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
}

Result<Variant> DBusClient::call(std::string_view destination, std::string_view path, std::string_view interface,
                                 std::string_view method, GVariant* parameters, const GVariantType* replyType,
                                 int timeoutMs, bool autoStart) {
    const std::string d(destination), p(path), i(interface), m(method);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, d.c_str(), p.c_str(), i.c_str(), m.c_str(), parameters, replyType,
        autoStart ? G_DBUS_CALL_FLAGS_NONE : G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, nullptr, &error);
    if (reply) return Variant(reply);
    const bool absent = error && meansServiceAbsent(error);
    std::string message = error ? error->message : "unknown error";
    if (error) {
        g_dbus_error_strip_remote_error(error);
        message = error->message;
    }
    g_clear_error(&error);
    return failure(absent ? DBusErrorCode::absent : DBusErrorCode::failed, d + " on " + what_ + ": " + message);
}

Result<Variant> DBusClient::property(std::string_view destination, std::string_view path, std::string_view interface,
                                     std::string_view name, int timeoutMs) {
    const std::string i(interface), n(name);
    auto reply = call(destination, path, "org.freedesktop.DBus.Properties", "Get",
                      g_variant_new("(ss)", i.c_str(), n.c_str()), G_VARIANT_TYPE("(v)"), timeoutMs);
    if (!reply) return fail(reply.error());
    GVariant* value = nullptr;
    g_variant_get(reply->get(), "(v)", &value);
    return Variant(value);
}

void keepSharedSessionBusHarmless() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept, never released: released, it would be made again with the switch on.
        if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))
            g_dbus_connection_set_exit_on_close(shared, FALSE);
    });
}

bool meansServiceAbsent(const GError* error) {
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_NO_REPLY:
            case G_DBUS_ERROR_TIMEOUT:
            case G_DBUS_ERROR_NO_SERVER:
            case G_DBUS_ERROR_DISCONNECTED:
            case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
            case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
            case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
                return true;
            default:
                return false;
        }
    }
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_CLOSED:
            case G_IO_ERROR_CONNECTION_CLOSED:
            case G_IO_ERROR_CONNECTION_REFUSED:
            case G_IO_ERROR_NOT_FOUND:
            case G_IO_ERROR_TIMED_OUT:
                return true;
            default:
                return false;
        }
    }
    return false;
}

Error inPortDomain(const Error& busError, const char* domain, std::int64_t absentCode, std::int64_t failedCode) {
    return Error{domain, isAbsent(busError) ? absentCode : failedCode, busError.description};
}

bool isAbsent(const Error& error) {
    return error.domain == kDBusErrorDomain && error.code == static_cast<std::int64_t>(DBusErrorCode::absent);
}

}  // namespace cvn::linux_backend
