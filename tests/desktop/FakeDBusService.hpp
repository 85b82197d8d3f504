#pragma once
// A stand-in service on a private bus, for tests of backends that call one: it owns a bus name, serves objects
// with the interface each one's introspection XML describes, and records every method call. It runs on a thread of its
// own with its own connection, so the backend under test meets it as it would meet the real service.

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cvn::test {

class FakeDBusService {
public:
    struct Object {
        std::string path;
        std::string introspection;  // one interface
    };
    struct Call {
        std::string path;
        std::string method;
        std::string arguments;  // the parameters printed by GVariant ("('auto',)")
    };
    // Answers a method call: the reply (a tuple, floating), or nullptr for an error reply.
    using Methods = std::function<GVariant*(const std::string& method, GVariant* parameters)>;
    // One object; several below.
    FakeDBusService(std::string address, std::string busName, std::string objectPath, std::string introspection,
                    Methods methods, std::function<GVariant*(const std::string&)> properties = {})
        : FakeDBusService(std::move(address), std::move(busName), {{std::move(objectPath), std::move(introspection)}},
                          std::move(methods), std::move(properties)) {}
    // Answers a property read: the value (floating), or nullptr when there is none.
    using Properties = std::function<GVariant*(const std::string& name)>;

    FakeDBusService(std::string address, std::string busName, std::vector<Object> objects, Methods methods,
                    Properties properties = {})
        : address_(std::move(address)),
          busName_(std::move(busName)),
          objects_(std::move(objects)),
          methods_(std::move(methods)),
          properties_(std::move(properties)),
          context_(g_main_context_new()),
          loop_(g_main_loop_new(context_, FALSE)) {
        thread_ = std::thread([this] { run(); });
        std::unique_lock lock(mutex_);
        started_.wait(lock, [&] { return state_ != State::starting; });
    }
    ~FakeDBusService() {
        g_main_context_invoke(
            context_,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    FakeDBusService(const FakeDBusService&) = delete;
    FakeDBusService& operator=(const FakeDBusService&) = delete;

    // It owns its name and serves its object.
    bool serving() const {
        std::lock_guard lock(mutex_);
        return state_ == State::serving;
    }
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    enum class State { starting, serving, failed };

    void run() {
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_clear_error(&error);
        std::vector<GDBusNodeInfo*> nodes;
        std::vector<guint> registrations;
        bool registered = bus != nullptr;
        for (const Object& object : objects_) {
            if (!registered) break;
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(object.introspection.c_str(), &error);
            g_clear_error(&error);
            if (!node || !node->interfaces || !node->interfaces[0]) {
                if (node) g_dbus_node_info_unref(node);
                registered = false;
                break;
            }
            nodes.push_back(node);
            static const GDBusInterfaceVTable vtable = {handleCall, handleGet, nullptr, {}};
            guint registration = g_dbus_connection_register_object(bus, object.path.c_str(), node->interfaces[0],
                                                                   &vtable, this, nullptr, &error);
            g_clear_error(&error);
            if (!registration)
                registered = false;
            else
                registrations.push_back(registration);
        }
        bool owned = false;
        if (registered) {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", busName_.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
            g_clear_error(&error);
            if (reply) {
                guint32 result = 0;
                g_variant_get(reply, "(u)", &result);
                owned = result == 1;
                g_variant_unref(reply);
            }
        }
        {
            std::lock_guard lock(mutex_);
            state_ = owned ? State::serving : State::failed;
        }
        started_.notify_all();
        if (owned) g_main_loop_run(loop_);
        for (guint registration : registrations) g_dbus_connection_unregister_object(bus, registration);
        for (GDBusNodeInfo* node : nodes) g_dbus_node_info_unref(node);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(context_);
    }

    static void handleCall(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeDBusService*>(data);
        gchar* printed = g_variant_print(parameters, TRUE);
        {
            std::lock_guard lock(self->mutex_);
            self->calls_.push_back({path, method, printed});
        }
        g_free(printed);
        GVariant* reply = self->methods_ ? self->methods_(method, parameters) : g_variant_new("()");
        if (reply) {
            g_dbus_method_invocation_return_value(invocation, reply);
        } else {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.example.Error.Refused", "refused by the test");
        }
    }
    static GVariant* handleGet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                               GError** error, gpointer data) {
        auto* self = static_cast<FakeDBusService*>(data);
        GVariant* value = self->properties_ ? self->properties_(name) : nullptr;
        if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
        return value;
    }

    std::string address_, busName_;
    std::vector<Object> objects_;
    Methods methods_;
    Properties properties_;
    GMainContext* context_;
    GMainLoop* loop_;
    mutable std::mutex mutex_;
    std::condition_variable started_;
    State state_ = State::starting;
    std::vector<Call> calls_;
    std::thread thread_;
};

}  // namespace cvn::test
