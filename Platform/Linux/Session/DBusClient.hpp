#pragma once
// A private connection to a message bus and synchronous method calls on it (GDBus), for the backends that ask a
// session or system service for one thing at a time. Each client owns its connection, so a bus that goes away
// ends only that client, never the process (as GIO's shared connections would).
//
// Threads: one client may be used from any thread; GDBus serialises the calls.

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

inline constexpr const char* kDBusErrorDomain = "CVNDBus";

enum class DBusErrorCode : std::int64_t {
    absent = 1,  // no bus, or no service owns the name (or it cannot be started)
    failed = 2,  // the service answered with an error, or with a reply of another type
};

struct GVariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, GVariantUnref>;

// DBUS_SESSION_BUS_ADDRESS, else the bus socket in XDG_RUNTIME_DIR when there is one.
std::optional<std::string> sessionBusAddress(const Environment& environment);
// DBUS_SYSTEM_BUS_ADDRESS, else the system's own socket.
std::string systemBusAddress(const Environment& environment);

class DBusClient {
public:
    // `what` names the bus in messages ("the session bus").
    static Result<std::unique_ptr<DBusClient>> connect(const std::optional<std::string>& address, std::string what);
    ~DBusClient();
    DBusClient(const DBusClient&) = delete;
    DBusClient& operator=(const DBusClient&) = delete;

    GDBusConnection* raw() const { return connection_; }

    // A method call; `parameters` is consumed when floating. `replyType` nothing: any reply. Services are not
    // started on demand unless `autoStart`.
    Result<Variant> call(std::string_view destination, std::string_view path, std::string_view interface,
                         std::string_view method, GVariant* parameters, const GVariantType* replyType,
                         int timeoutMs = 2000, bool autoStart = true);
    // A property through org.freedesktop.DBus.Properties.Get: the value inside the reply's variant.
    Result<Variant> property(std::string_view destination, std::string_view path, std::string_view interface,
                             std::string_view name, int timeoutMs = 2000);

private:
    DBusClient(GDBusConnection* connection, std::string what) : connection_(connection), what_(std::move(what)) {}

    GDBusConnection* connection_;
    std::string what_;
};

// GIO's shared session connection, which GIO itself opens to announce a launch and dconf to write a setting, would
// end the whole process when the bus goes away. Called before such a use: it opens that connection, if it can, and
// keeps it for the process's life with that switched off.
void keepSharedSessionBusHarmless();

// Whether an error says the service is not there (as opposed to one that answered no).
bool isAbsent(const Error& error);
// The same for GDBus' own errors (and libraries' built on it): no bus, no owner of the name, no answer.
bool meansServiceAbsent(const GError* error);
// A bus error as a port's error: `absentCode` when the service is not there, `failedCode` otherwise.
Error inPortDomain(const Error& busError, const char* domain, std::int64_t absentCode, std::int64_t failedCode);

}  // namespace cvn::linux_backend
