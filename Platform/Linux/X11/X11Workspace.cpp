#include "Platform/Linux/X11/X11Workspace.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "CVNKit/Foundation/SerialQueue.hpp"
#include "Platform/Linux/Session/GioLauncher.hpp"
#include "Platform/Linux/Session/XdgAutostartLoginItems.hpp"
#include "Platform/Linux/X11/X11ClientMessage.hpp"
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
      appearance_(environment),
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

namespace {

Failure<Error> workspaceFailure(WorkspaceErrorCode code, std::string description) {
    return cvn::fail(kWorkspaceErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

}  // namespace

WorkspaceCapabilities X11Workspace::capabilities() const {
    const bool display = displayStatus_.copy().ok();
    return {.runningApplications = display,
            .controlApplications = display,
            .launchApplications = true,
            .openURLs = true,
            .appearance = appearanceKnown()};
}

bool X11Workspace::appearanceKnown() const {
    // Asked once, when first wanted: the portal and GSettings need not be touched by a program that never asks.
    std::call_once(appearanceProbe_, [this] { appearanceKnown_ = appearance_.canTell(); });
    return appearanceKnown_;
}

std::vector<X11Workspace::Application> X11Workspace::applications() {
    std::vector<Application> apps;
    if (!worker.connection) return apps;
    readEvents();  // the client list as the window manager has it now
    if (!worker.connection) return apps;
    XcbConnection& x = *worker.connection;
    const std::optional<XWindow> active = x.activeWindow();
    std::map<std::string, std::size_t> byKey;
    for (XWindow window : x.clientList()) {
        auto known = worker.windows.find(window);
        Window described = known != worker.windows.end() ? known->second : describe(window);
        auto [it, fresh] = byKey.emplace(described.appKey, apps.size());
        if (fresh) {
            Application app;
            if (described.identity) {
                app.running.identity = toPortIdentity(*described.identity);
                app.running.categories = described.identity->categories;
            }
            if (app.running.identity == ownIdentity()) app.running.activationPolicy = ActivationPolicy::accessory;
            apps.push_back(std::move(app));
        }
        Application& app = apps[it->second];
        app.windows.push_back(window);
        if (described.pid) {
            if (app.pids.empty()) app.running.processIdentifier = *described.pid;
            if (std::find(app.pids.begin(), app.pids.end(), *described.pid) == app.pids.end())
                app.pids.push_back(*described.pid);
        }
        if (active == window) app.running.isActive = true;
    }
    // An application without a process cannot be asked for by it.
    std::erase_if(apps, [](const Application& app) { return app.pids.empty(); });
    for (Application& app : apps)
        app.running.isHidden =
            std::all_of(app.windows.begin(), app.windows.end(), [&](XWindow w) { return isIconified(w); });
    return apps;
}

Result<X11Workspace::Application> X11Workspace::applicationOf(ProcessId pid) {
    if (!worker.connection)
        return workspaceFailure(
            WorkspaceErrorCode::unavailable,
            "Applications cannot be reached without an X display: " + displayStatus_.copy().error().description);
    for (Application& app : applications())
        if (std::find(app.pids.begin(), app.pids.end(), pid) != app.pids.end()) return std::move(app);
    return workspaceFailure(WorkspaceErrorCode::noSuchApplication,
                            "No application with a window runs as process " + std::to_string(pid) + ".");
}

bool X11Workspace::isIconified(XWindow window) {
    XcbConnection& x = *worker.connection;
    const XAtom hidden = x.atom("_NET_WM_STATE_HIDDEN");
    auto states = x.property32(window, "_NET_WM_STATE", "ATOM");
    return hidden && states && std::find(states->begin(), states->end(), hidden) != states->end();
}

std::vector<XWindow> X11Workspace::stacked(const std::vector<XWindow>& windows) {
    auto stacking = worker.connection->property32(worker.connection->root(), "_NET_CLIENT_LIST_STACKING", "WINDOW");
    if (!stacking) return windows;
    std::vector<XWindow> ordered;
    for (XWindow w : *stacking)
        if (std::find(windows.begin(), windows.end(), w) != windows.end()) ordered.push_back(w);
    // Windows the stacking list misses go below the rest.
    for (XWindow w : windows)
        if (std::find(ordered.begin(), ordered.end(), w) == ordered.end()) ordered.insert(ordered.begin(), w);
    return ordered;
}

Status X11Workspace::sendToWindowManager(XWindow window, const char* message, std::array<std::uint32_t, 5> data) {
    XcbConnection& x = *worker.connection;
    const XAtom type = x.atom(message);
    if (!type)
        return workspaceFailure(WorkspaceErrorCode::refused,
                                std::string("The X server refused to name ") + message + ".");
    std::uint8_t code = 0;
    if (!sendClientMessage(x, window, type, data, &code))
        return workspaceFailure(WorkspaceErrorCode::refused, std::string("The X server refused ") + message +
                                                                 " (X error " + std::to_string(code) + ").");
    return {};
}

// Each in turn, so the last one given ends in front.
Status X11Workspace::activateWindows(const std::vector<XWindow>& windows) {
    constexpr std::uint32_t kSourcePager = 2;
    for (XWindow w : windows)
        if (Status sent = sendToWindowManager(w, "_NET_ACTIVE_WINDOW", {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
            !sent)
            return sent;
    return {};
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    return worker_->sync([this]() -> std::optional<RunningApplication> {
        for (Application& app : applications())
            if (app.running.isActive) return std::move(app.running);
        return std::nullopt;
    });
}

std::vector<RunningApplication> X11Workspace::runningApplications() {
    return worker_->sync([this] {
        std::vector<RunningApplication> running;
        for (Application& app : applications()) running.push_back(std::move(app.running));
        return running;
    });
}

Status X11Workspace::unhide(ProcessId pid) {
    return worker_->sync([this, pid]() -> Status {
        auto app = applicationOf(pid);
        if (!app) return cvn::fail(app.error());
        std::vector<XWindow> iconified;
        for (XWindow w : stacked(app->windows))
            if (isIconified(w)) iconified.push_back(w);
        return activateWindows(iconified);
    });
}

Status X11Workspace::activate(ProcessId pid, ActivationOptions options) {
    return worker_->sync([this, pid, options]() -> Status {
        auto app = applicationOf(pid);
        if (!app) return cvn::fail(app.error());
        const std::vector<XWindow> order = stacked(app->windows);
        if (options == ActivationOptions::allWindows) return activateWindows(order);
        // Its iconified windows come back (it is no longer hidden), then its front window comes forward.
        std::vector<XWindow> windows;
        for (XWindow w : order)
            if (isIconified(w)) windows.push_back(w);
        std::erase(windows, order.back());
        windows.push_back(order.back());
        return activateWindows(windows);
    });
}

Status X11Workspace::hide(ProcessId pid) {
    return worker_->sync([this, pid]() -> Status {
        auto app = applicationOf(pid);
        if (!app) return cvn::fail(app.error());
        constexpr std::uint32_t kIconicState = 3;
        for (XWindow w : app->windows)
            if (Status sent = sendToWindowManager(w, "WM_CHANGE_STATE", {kIconicState, 0, 0, 0, 0}); !sent) return sent;
        return {};
    });
}

Status X11Workspace::terminate(ProcessId pid) {
    return worker_->sync([this, pid]() -> Status {
        auto app = applicationOf(pid);
        if (!app) return cvn::fail(app.error());
        constexpr std::uint32_t kSourcePager = 2;
        for (XWindow w : app->windows)
            if (Status sent = sendToWindowManager(w, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, kSourcePager, 0, 0, 0});
                !sent)
                return sent;
        return {};
    });
}

std::optional<InstalledApplication> X11Workspace::applicationForIdentifier(std::string_view bundleIdentifier) {
    return worker_->sync([this, bundleIdentifier]() -> std::optional<InstalledApplication> {
        const DesktopEntry* entry =
            worker.identities->entry(bundleIdentifier, worker_->clock().now(ClockKind::monotonic));
        if (!entry || entry->file.empty()) return std::nullopt;
        std::string name = entry->displayName(language_);
        return InstalledApplication{entry->id, name.empty() ? std::nullopt : std::optional(name), entry->file.string()};
    });
}

Status X11Workspace::launchApplication(const InstalledApplication& application, LaunchOptions options) {
    // One that runs already is brought forward instead of started twice.
    auto running = runningApplicationsWithIdentifier(application.bundleIdentifier);
    if (!running.empty())
        return options.activates ? activate(running.front().processIdentifier, ActivationOptions::frontWindowOnly)
                                 : Status{};
    std::filesystem::path file = application.location;
    if (file.empty())
        if (auto installed = applicationForIdentifier(application.bundleIdentifier)) file = installed->location;
    if (file.empty())
        return workspaceFailure(WorkspaceErrorCode::notInstalled,
                                "No desktop entry is installed for " + application.bundleIdentifier + ".");
    return GioLauncher::launchDesktopEntry(file);
}

Status X11Workspace::openURL(std::string_view url) {
    return GioLauncher::openURL(url);
}

std::optional<bool> X11Workspace::isDarkAppearance() {
    return appearance_.isDark();
}

Status X11Workspace::toggleDarkAppearance() {
    return appearance_.toggle();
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
    worker.identities.emplace(environment, options_.entryReloadInterval, options_.procRoot);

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
    return worker.identities->describe(*worker.connection, window, worker_->clock().now(ClockKind::monotonic));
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
