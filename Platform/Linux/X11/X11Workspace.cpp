#include "Platform/Linux/X11/X11Workspace.hpp"

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

#include "CVNKit/Foundation/SerialQueue.hpp"
#include "Platform/Linux/Session/XdgAutostartLoginItems.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kDomain = "CVNX11Workspace";

cvn::ApplicationIdentity toPortIdentity(const ApplicationIdentity& identity) {
    return cvn::ApplicationIdentity{identity.bundleIdentifier, identity.displayName};
}

}  // namespace

std::unique_ptr<X11Workspace> X11Workspace::start(Executor& mainExecutor, const Environment& environment,
                                                  Options options) {
    std::unique_ptr<X11Workspace> workspace(new X11Workspace(mainExecutor, environment, std::move(options)));
    X11Workspace* self = workspace.get();
    Status connected = self->worker_->sync([self, &environment] { return self->connect(environment); });
    if (!connected) self->displayStatus_.set(connected);
    if (self->options_.listenToLogind)
        self->sleepSignal_ = std::make_unique<LogindSleepWatcher>(environment, [self] { self->woke(); });
    return workspace;
}

X11Workspace::X11Workspace(Executor& mainExecutor, const Environment& environment, Options options)
    : mainExecutor_(mainExecutor),
      options_(std::move(options)),
      language_(desktopLanguage(environment)),
      suspendWatcher_(
          mainExecutor, [this](Duration) { woke(); }, options_.suspendPollInterval),
      worker_(std::make_unique<SerialQueue>("com.corvane.workspace")) {}

X11Workspace::~X11Workspace() {
    sleepSignal_.reset();  // its thread may be calling woke()
    // The watch goes before the connection whose descriptor it watches; then the thread stops.
    worker_->sync([this] {
        worker.watch.cancel();
        worker.connection.reset();
    });
    worker_.reset();
}

ObserverToken X11Workspace::addNotificationObserver(WorkspaceNotificationKind kind, NotificationHandler handler) {
    if (!handler) return {};
    return observers_->add([kind, handler = std::move(handler)](WorkspaceNotification notification) {
        if (notification.kind == kind) handler(notification);
    });
}

bool X11Workspace::removeNotificationObserver(ObserverToken token) {
    return observers_->remove(token);
}

// The operations below are not built on X11 yet; each says so instead of pretending.
namespace {
Status notBuiltYet(const char* what) {
    return fail(kWorkspaceErrorDomain, static_cast<std::int64_t>(WorkspaceErrorCode::unavailable),
                std::string(what) + " is not available on this desktop yet.");
}
}  // namespace

WorkspaceCapabilities X11Workspace::capabilities() const {
    return {.runningApplications = false,
            .controlApplications = false,
            .launchApplications = false,
            .openURLs = false,
            .appearance = false};
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    return std::nullopt;
}

std::vector<RunningApplication> X11Workspace::runningApplications() {
    return {};
}

Status X11Workspace::unhide(ProcessId) {
    return notBuiltYet("Showing an application");
}

Status X11Workspace::activate(ProcessId, ActivationOptions) {
    return notBuiltYet("Bringing an application forward");
}

Status X11Workspace::hide(ProcessId) {
    return notBuiltYet("Hiding an application");
}

Status X11Workspace::terminate(ProcessId) {
    return notBuiltYet("Quitting an application");
}

std::optional<InstalledApplication> X11Workspace::applicationForIdentifier(std::string_view) {
    return std::nullopt;
}

Status X11Workspace::launchApplication(const InstalledApplication&, LaunchOptions) {
    return notBuiltYet("Launching an application");
}

Status X11Workspace::openURL(std::string_view) {
    return notBuiltYet("Opening a URL");
}

std::optional<bool> X11Workspace::isDarkAppearance() {
    return std::nullopt;
}

Status X11Workspace::toggleDarkAppearance() {
    return notBuiltYet("Switching the appearance");
}

cvn::ApplicationIdentity X11Workspace::ownIdentity() const {
    return {XdgAutostartLoginItems::kDesktopEntryId, "Corvane"};
}

Status X11Workspace::displayStatus() const {
    return displayStatus_.copy();
}

bool X11Workspace::hearsSleepSignal() const {
    return sleepSignal_ && sleepSignal_->isListening();
}

void X11Workspace::woke() {
    Duration now = mainExecutor_.clock().now(ClockKind::continuous);
    bool fresh = lastWake_.withLock([&](std::optional<Duration>& last) {
        if (last && now - *last < kWakeMergeWindow) return false;
        last = now;
        return true;
    });
    if (fresh) post({WorkspaceNotificationKind::systemWoke, std::nullopt});
}

void X11Workspace::post(WorkspaceNotification notification) {
    mainExecutor_.post(
        [observers = observers_, notification = std::move(notification)] { observers->notify(notification); });
}

void X11Workspace::fail(Error error) {
    worker.watch.cancel();
    displayStatus_.set(cvn::fail(std::move(error)));
}

Status X11Workspace::connect(const Environment& environment) {
    worker.entries.emplace(environment, options_.entryReloadInterval);

    auto opened = XcbConnection::open(environment);
    if (!opened) return cvn::fail(opened.error());
    worker.connection = std::move(*opened);
    XcbConnection& x = *worker.connection;
    xcb_connection_t* c = x.raw();

    // Selected before the lists are first read, so no change between the two goes unseen.
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_change_window_attributes_checked(c, x.root(), XCB_CW_EVENT_MASK, &mask));
    if (error) {
        int code = error->error_code;
        std::free(error);
        worker.connection.reset();
        return cvn::fail(
            kDomain, 1, "The root window's property changes cannot be watched (X error " + std::to_string(code) + ").");
    }
    if (!x.atom("_NET_CLIENT_LIST") || !x.atom("_NET_ACTIVE_WINDOW")) {
        worker.connection.reset();
        return cvn::fail(kDomain, 2, "The X server refused to name the window manager's properties.");
    }

    // What runs already is no launch, and the window in front is no activation.
    for (XWindow window : x.clientList()) worker.windows.emplace(window, describe(window));
    if (auto active = x.activeWindow()) {
        auto it = worker.windows.find(*active);
        worker.activeAppKey = it != worker.windows.end() ? it->second.appKey : describe(*active).appKey;
    }

    auto watch = worker_->watchReadable(xcb_get_file_descriptor(c), [this] { readEvents(); });
    if (!watch) {
        worker.connection.reset();
        return cvn::fail(watch.error());
    }
    worker.watch = *watch;
    // The replies above may have brought events along that now wait in the connection's queue.
    readEvents();
    return {};
}

void X11Workspace::readEvents() {
    if (!worker.connection) return;
    XcbConnection& x = *worker.connection;
    xcb_connection_t* c = x.raw();
    const XAtom clientList = x.atom("_NET_CLIENT_LIST"), activeWindow = x.atom("_NET_ACTIVE_WINDOW");
    // Handling an event makes round trips, which may queue further events: poll until none is left.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->window == x.root() && notify->atom == clientList) clientListChanged();
            if (notify->window == x.root() && notify->atom == activeWindow) activeWindowChanged();
        }
        // Errors of the property reads (a window gone meanwhile) arrive with their replies, not here.
        std::free(event);
    }
    if (int code = xcb_connection_has_error(c)) {
        fail(Error{kDomain, 3, "The connection to the X display was lost (XCB error " + std::to_string(code) + ")."});
        worker.connection.reset();
    }
}

X11Workspace::Window X11Workspace::describe(XWindow window) {
    XcbConnection& x = *worker.connection;
    WindowHints hints = x.windowHints(window, options_.procRoot);
    std::optional<ApplicationIdentity> identity =
        worker.entries->resolve(hints, language_, worker_->clock().now(ClockKind::monotonic));
    Window described;
    described.identity = identity;
    if (identity) {
        described.appKey = "app:" + identity->bundleIdentifier;
    } else if (auto pid = x.windowPid(window)) {
        described.appKey = "pid:" + std::to_string(*pid);
    } else {
        described.appKey = "window:" + std::to_string(window);
    }
    return described;
}

void X11Workspace::clientListChanged() {
    std::vector<XWindow> list = worker.connection->clientList();
    std::map<XWindow, Window> windows;
    std::vector<XWindow> added;
    std::set<std::string> running;  // applications with a window that was there before
    for (XWindow window : list) {
        if (windows.count(window)) continue;
        auto it = worker.windows.find(window);
        if (it != worker.windows.end()) {
            running.insert(it->second.appKey);
            windows.emplace(window, std::move(it->second));
        } else {
            added.push_back(window);
            windows.emplace(window, Window{});
        }
    }
    for (XWindow window : added) {
        Window& described = windows[window];
        described = describe(window);
        // An application's first window is its launch; its next ones are not.
        if (running.insert(described.appKey).second) {
            std::optional<cvn::ApplicationIdentity> application;
            if (described.identity) application = toPortIdentity(*described.identity);
            post({WorkspaceNotificationKind::applicationLaunched, std::move(application)});
        }
    }
    worker.windows = std::move(windows);
}

void X11Workspace::activeWindowChanged() {
    auto active = worker.connection->activeWindow();
    // Nothing in front (the desktop, or a moment between two windows) is no application: the last one stays.
    if (!active) return;
    auto it = worker.windows.find(*active);
    Window described = it != worker.windows.end() ? it->second : describe(*active);
    // Another window of the application already in front is no activation.
    if (worker.activeAppKey == described.appKey) return;
    worker.activeAppKey = described.appKey;
    std::optional<cvn::ApplicationIdentity> application;
    if (described.identity) application = toPortIdentity(*described.identity);
    post({WorkspaceNotificationKind::applicationActivated, std::move(application)});
}

}  // namespace cvn::linux_backend
