#include "Platform/Linux/Session/LogindSleepWatcher.hpp"

#include <gio/gio.h>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ThreadName.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kSystemBus = "unix:path=/run/dbus/system_bus_socket";

void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
              gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean goingToSleep = FALSE;
    g_variant_get(parameters, "(b)", &goingToSleep);
    if (!goingToSleep) (*static_cast<std::function<void()>*>(data))();
}

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

LogindSleepWatcher::LogindSleepWatcher(const Environment& environment, std::function<void()> onWake)
    : address_(environment.get("DBUS_SYSTEM_BUS_ADDRESS").value_or(kSystemBus)),
      onWake_(std::move(onWake)),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)),
      cancellable_(g_cancellable_new()),
      thread_([this] { run(); }) {}

LogindSleepWatcher::~LogindSleepWatcher() {
    // Stops a connection still being made, and a loop running or about to run (a quit before the loop starts
    // would be lost; a source on its context is not).
    g_cancellable_cancel(cancellable_);
    g_main_context_invoke(context_, quit, loop_);
    thread_.join();
    g_object_unref(cancellable_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void LogindSleepWatcher::run() {
    nameCurrentThread("com.corvane.logind");
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable_, &error);
    g_clear_error(&error);
    if (bus) {
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        guint subscription = g_dbus_connection_signal_subscribe(
            bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
            "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal, &onWake_, nullptr);
        // The bus handles messages in order: once it has answered this, the subscription is in force.
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, cancellable_, &error);
        g_clear_error(&error);
        if (reply) {
            g_variant_unref(reply);
            listening_ = true;
        }
        if (!g_cancellable_is_cancelled(cancellable_)) g_main_loop_run(loop_);
        listening_ = false;
        g_dbus_connection_signal_unsubscribe(bus, subscription);
        g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context_);
}

}  // namespace cvn::linux_backend
