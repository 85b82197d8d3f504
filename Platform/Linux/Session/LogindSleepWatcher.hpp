#pragma once
// Hears logind say the machine resumed (PrepareForSleep(false) on the system bus), the moment it happens. The bus
// is reached on a thread of its own, so a slow or absent bus never holds up the caller; without one the watcher
// simply never hears anything, and the clock-gap watcher still notices the sleep.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace cvn {
class Environment;
}

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GCancellable GCancellable;

namespace cvn::linux_backend {

class LogindSleepWatcher {
public:
    // The bus at DBUS_SYSTEM_BUS_ADDRESS, else the system's own socket. `onWake` runs on the watcher's thread.
    LogindSleepWatcher(const Environment& environment, std::function<void()> onWake);
    ~LogindSleepWatcher();
    LogindSleepWatcher(const LogindSleepWatcher&) = delete;
    LogindSleepWatcher& operator=(const LogindSleepWatcher&) = delete;

    // Subscribed on a bus that answered: from now on the signal is heard.
    bool isListening() const { return listening_.load(); }

private:
    void run();

    std::string address_;
    std::function<void()> onWake_;
    GMainContext* context_;
    GMainLoop* loop_;
    GCancellable* cancellable_;
    std::atomic<bool> listening_{false};
    std::thread thread_;
};

}  // namespace cvn::linux_backend
