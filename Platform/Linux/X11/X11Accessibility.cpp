#include "Platform/Linux/X11/X11Accessibility.hpp"

#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <thread>
#include <utility>

#include "Platform/Linux/X11/X11Displays.hpp"
#include "Platform/Linux/X11/X11FocusedWindowRead.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kDomain = "CVNX11Accessibility";
using V = AccessibilityValue;

Failure<Error> axFailure(AccessibilityErrorCode code, std::string description) {
    return fail(kAccessibilityErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

Failure<Error> windowGone() {
    return axFailure(AccessibilityErrorCode::invalidElement, "The window is no longer on the desktop.");
}

Failure<Error> lost() {
    return axFailure(AccessibilityErrorCode::unavailable, "The connection to the X display was lost.");
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

constexpr std::string_view kHidden = "_NET_WM_STATE_HIDDEN";
constexpr std::string_view kMaximizedVert = "_NET_WM_STATE_MAXIMIZED_VERT";
constexpr std::string_view kMaximizedHorz = "_NET_WM_STATE_MAXIMIZED_HORZ";

}  // namespace

// A window, an application or the whole desktop, as this backend made it.
class X11Accessibility::Element final : public AccessibilityElement::Identity {
public:
    enum class Kind { systemWide, application, window };
    Element(const X11Accessibility* owner, Kind kind, std::uint32_t id) : owner(owner), kind(kind), id(id) {}

    bool equals(const Identity& other) const override {
        auto* o = dynamic_cast<const Element*>(&other);
        return o && o->owner == owner && o->kind == kind && o->id == id;
    }
    // A window's hash is its XID; applications and the desktop get values no XID has (XIDs fit in 29 bits).
    std::int64_t hash() const override {
        switch (kind) {
            case Kind::window:
                return id;
            case Kind::application:
                return (std::int64_t{1} << 32) + id;
            case Kind::systemWide:
                break;
        }
        return std::int64_t{2} << 32;
    }

    const X11Accessibility* owner;
    Kind kind;
    std::uint32_t id;
};

namespace {
const X11Accessibility::Element* mine(const X11Accessibility* self, const AccessibilityElement& element) {
    auto* identity = dynamic_cast<const X11Accessibility::Element*>(element.identity());
    return identity && identity->owner == self ? identity : nullptr;
}
}  // namespace

struct X11Accessibility::Window {
    EwmhWindowKind kind = EwmhWindowKind::normal;
    std::vector<std::string> states;
    FrameExtents extents;         // from the client area to the frame the user sees
    FrameExtents managerExtents;  // from the client area to the window manager's frame
};

Result<std::unique_ptr<X11Accessibility>> X11Accessibility::open(Executor& mainExecutor, const Environment& environment,
                                                                 std::unique_ptr<Accessibility> delegate,
                                                                 Options options) {
    std::unique_ptr<X11Accessibility> port(new X11Accessibility(mainExecutor, std::move(delegate), options));
    X11Accessibility* self = port.get();
    Status connected = self->worker_.open(
        environment, [self, &environment](XcbConnection& x) { return self->setUp(x, environment); },
        [self](XcbConnection& x, const XcbWorker::Events& events) { self->handle(x, events); });
    if (!connected) return fail(connected.error());
    return port;
}

X11Accessibility::X11Accessibility(Executor& mainExecutor, std::unique_ptr<Accessibility> delegate, Options options)
    : mainExecutor_(mainExecutor), delegate_(std::move(delegate)), options_(options), worker_("com.corvane.windows") {}

X11Accessibility::~X11Accessibility() = default;

AccessibilityCapabilities X11Accessibility::capabilities() const {
    AccessibilityCapabilities rest = delegate_->capabilities();
    return {.windows = true,
            .menus = rest.menus,
            .selectedText = rest.selectedText,
            .elementAtPosition = true,
            .focusChanges = rest.focusChanges,
            .windowDestroyed = true,
            .frameWrites = true};
}

AccessibilityElement X11Accessibility::applicationElement(ProcessId pid) {
    return AccessibilityElement(
        std::make_shared<Element>(this, Element::Kind::application, static_cast<std::uint32_t>(pid)));
}

AccessibilityElement X11Accessibility::systemWideElement() {
    return AccessibilityElement(std::make_shared<Element>(this, Element::Kind::systemWide, 0));
}

AccessibilityElement X11Accessibility::windowElement(XWindow window) {
    return AccessibilityElement(std::make_shared<Element>(this, Element::Kind::window, window));
}

// ---- Worker: connection and notifications -------------------------------------------------------------------

Status X11Accessibility::setUp(XcbConnection& x, const Environment& environment) {
    worker.identities.emplace(environment, options_.entryReloadInterval, options_.procRoot);
    xcb_connection_t* c = x.raw();
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (!xcbSucceeded(c, xcb_change_window_attributes_checked(c, x.root(), XCB_CW_EVENT_MASK, &mask)))
        return fail(kDomain, 1, "The root window's property changes cannot be watched.");
    X11FocusedWindowRead::internAtoms(x);
    clientListChanged(x);
    return {};
}

void X11Accessibility::handle(XcbConnection& x, const XcbWorker::Events& events) {
    const XAtom clientList = x.atom("_NET_CLIENT_LIST");
    for (const auto& event : events) {
        switch (event->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                if (notify->window == x.root() && notify->atom == clientList) clientListChanged(x);
                break;
            }
            case XCB_DESTROY_NOTIFY:
                gone(reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window);
                break;
            default:
                break;  // configure notifications of watched windows, errors of windows gone meanwhile
        }
    }
}

void X11Accessibility::clientListChanged(XcbConnection& x) {
    std::vector<XWindow> list = x.clientList();
    std::set<XWindow> now(list.begin(), list.end());
    std::vector<XWindow> left;
    std::set_difference(worker.known.begin(), worker.known.end(), now.begin(), now.end(), std::back_inserter(left));
    for (XWindow window : left) gone(window);
    std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (XWindow window : now)
        if (worker.known.insert(window).second) xcb_change_window_attributes(x.raw(), window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.raw());
}

void X11Accessibility::gone(XWindow window) {
    worker.owners.erase(window);
    if (!worker.known.erase(window)) return;
    mainExecutor_.post([observers = destroyed_, hash = static_cast<WindowHash>(window)] { observers->notify(hash); });
}

// ---- Worker: reading windows --------------------------------------------------------------------------------

std::vector<std::string> X11Accessibility::atomNames(const std::vector<std::uint32_t>& atoms) {
    std::vector<std::string> names;
    for (XAtom atom : atoms) names.push_back(worker_.connection()->atomName(atom));
    return names;
}

SizeHints X11Accessibility::sizeHintsOf(XWindow window) {
    return X11Geometry::sizeHints(worker_.connection()
                                      ->property32(window, "WM_NORMAL_HINTS", "WM_SIZE_HINTS")
                                      .value_or(std::vector<std::uint32_t>{}));
}

std::vector<std::string> X11Accessibility::windowStates(XWindow window) {
    return atomNames(
        worker_.connection()->property32(window, "_NET_WM_STATE", "ATOM").value_or(std::vector<std::uint32_t>{}));
}

bool X11Accessibility::isListed(XWindow window) {
    auto list = worker_.connection()->clientList();
    return std::find(list.begin(), list.end(), window) != list.end();
}

std::optional<X11Accessibility::Window> X11Accessibility::describe(XWindow window, bool listed) {
    XcbConnection& x = *worker_.connection();
    if (!listed && !isListed(window)) return std::nullopt;
    Window described;
    auto types = atomNames(x.property32(window, "_NET_WM_WINDOW_TYPE", "ATOM").value_or(std::vector<std::uint32_t>{}));
    bool transient = x.property32(window, "WM_TRANSIENT_FOR", "WINDOW").has_value();
    described.kind = X11Geometry::windowKind(types, transient);
    described.states = windowStates(window);
    described.managerExtents = X11Geometry::frameExtents(
        x.property32(window, "_NET_FRAME_EXTENTS", "CARDINAL").value_or(std::vector<std::uint32_t>{}));
    // A client-side decorated window's shadow is inside its client area, not part of the window the user sees.
    described.extents = X11Geometry::visibleExtents(
        described.managerExtents,
        X11Geometry::frameExtents(
            x.property32(window, "_GTK_FRAME_EXTENTS", "CARDINAL").value_or(std::vector<std::uint32_t>{})));
    return described;
}

std::vector<XWindow> X11Accessibility::stackingTopFirst() {
    XcbConnection& x = *worker_.connection();
    auto stacking = x.property32(x.root(), "_NET_CLIENT_LIST_STACKING", "WINDOW");
    std::vector<XWindow> list = stacking ? *stacking : x.clientList();
    std::reverse(list.begin(), list.end());
    return list;
}

const WindowOwner& X11Accessibility::ownerOf(XWindow window) {
    auto it = worker.owners.find(window);
    if (it == worker.owners.end())
        it = worker.owners
                 .emplace(window, worker.identities->describe(*worker_.connection(), window,
                                                              worker_.clock().now(ClockKind::monotonic)))
                 .first;
    return it->second;
}

std::vector<XWindow> X11Accessibility::applicationWindows(ProcessId pid) {
    std::vector<XWindow> all = stackingTopFirst();
    std::set<std::string> keys;
    for (XWindow window : all)
        if (ownerOf(window).pid == pid) keys.insert(ownerOf(window).appKey);
    std::vector<XWindow> windows;
    for (XWindow window : all)
        if (keys.count(ownerOf(window).appKey)) windows.push_back(window);
    return windows;
}

bool X11Accessibility::onCurrentDesktop(XWindow window) {
    constexpr std::uint32_t kEveryDesktop = 0xFFFFFFFF;
    XcbConnection& x = *worker_.connection();
    auto desktop = x.property32(window, "_NET_WM_DESKTOP", "CARDINAL");
    if (!desktop || desktop->empty() || desktop->front() == kEveryDesktop) return true;
    auto current = x.property32(x.root(), "_NET_CURRENT_DESKTOP", "CARDINAL");
    return !current || current->empty() || current->front() == desktop->front();
}

Point X11Accessibility::primaryOrigin() {
    return primaryMonitorOrigin(readRandrMonitors(*worker_.connection()));
}

std::optional<Rect> readClientArea(XcbConnection& x, XWindow window) {
    xcb_connection_t* c = x.raw();
    auto geometryCookie = xcb_get_geometry(c, window);
    auto placeCookie = xcb_translate_coordinates(c, window, x.root(), 0, 0);
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(c, placeCookie, nullptr));
    if (!geometry || !place) return std::nullopt;
    return Rect{{static_cast<double>(place->dst_x), static_cast<double>(place->dst_y)},
                {static_cast<double>(geometry->width), static_cast<double>(geometry->height)}};
}

std::optional<Rect> X11Accessibility::frameOf(XWindow window, const FrameExtents& extents) {
    auto client = readClientArea(*worker_.connection(), window);
    if (!client) return std::nullopt;
    return X11Geometry::outerFrame(*client, extents);
}

Result<AccessibilityValue> X11Accessibility::windowAttribute(XWindow window, std::string_view name) {
    auto described = describe(window, false);
    if (!described) return windowGone();
    XcbConnection& x = *worker_.connection();
    if (name == AXNames::role) return V::ofString(std::string(AXNames::windowRole));
    if (name == AXNames::subrole) return V::ofString(std::string(X11Geometry::subrole(described->kind)));
    if (name == AXNames::title) {
        auto title = x.windowTitle(window);
        return title ? V::ofString(*title) : V();
    }
    if (name == AXNames::position || name == AXNames::size) {
        auto frame = frameOf(window, described->extents);
        if (!frame) return windowGone();
        if (name == AXNames::size) return V::ofSize(frame->size);
        Point origin = primaryOrigin();
        return V::ofPoint({frame->minX() - origin.x, frame->minY() - origin.y});
    }
    if (name == AXNames::minimized) return V::ofBool(contains(described->states, kHidden));
    if (name == AXNames::main) return V::ofBool(x.activeWindow() == window);
    if (name == AXNames::parent) {
        auto pid = x.windowPid(window);
        return pid ? V::ofElement(applicationElement(*pid)) : V();
    }
    return axFailure(AccessibilityErrorCode::attributeUnsupported, "Windows have no such attribute here.");
}

Result<AccessibilityValue> X11Accessibility::applicationAttribute(ProcessId pid, std::string_view name) {
    XcbConnection& x = *worker_.connection();
    std::vector<XWindow> all = applicationWindows(pid);
    if (all.empty() && ::kill(pid, 0) != 0 && errno != EPERM)
        return axFailure(AccessibilityErrorCode::invalidElement, "No such process.");
    auto visible = [&] {
        std::vector<XWindow> here;
        for (XWindow window : all)
            if (onCurrentDesktop(window)) here.push_back(window);
        return here;
    };
    auto active = x.activeWindow();
    bool frontmost = active && std::find(all.begin(), all.end(), *active) != all.end();
    if (name == AXNames::role) return V::ofString(std::string(AXNames::applicationRole));
    if (name == AXNames::windows) {
        std::vector<AccessibilityElement> elements;
        for (XWindow window : visible()) elements.push_back(windowElement(window));
        return V::ofElements(std::move(elements));
    }
    if (name == AXNames::focusedWindow) {
        if (frontmost) return V::ofElement(windowElement(*active));
        auto here = visible();
        return here.empty() ? V() : V::ofElement(windowElement(here.front()));
    }
    if (name == AXNames::frontmost) return V::ofBool(frontmost);
    if (name == AXNames::hidden)
        return V::ofBool(!all.empty() && std::all_of(all.begin(), all.end(), [&](XWindow window) {
            return contains(windowStates(window), kHidden);
        }));
    return axFailure(AccessibilityErrorCode::attributeUnsupported, "Applications have no such attribute here.");
}

Result<AccessibilityValue> X11Accessibility::systemWideAttribute(std::string_view name) {
    XcbConnection& x = *worker_.connection();
    if (name == AXNames::role) return V::ofString(std::string(AXNames::systemWideRole));
    auto active = x.activeWindow();
    auto pid = active ? x.windowPid(*active) : std::nullopt;
    return pid ? V::ofElement(applicationElement(*pid)) : V();  // the focused application
}

Result<bool> X11Accessibility::windowSettable(XWindow window, std::string_view name) {
    auto described = describe(window, false);
    if (!described) return windowGone();
    XcbConnection& x = *worker_.connection();
    auto allowedWords = x.property32(window, "_NET_WM_ALLOWED_ACTIONS", "ATOM");
    std::vector<std::string> allowed = atomNames(allowedWords.value_or(std::vector<std::uint32_t>{}));
    // A maximised window is unmaximised before it is moved, whatever the manager allows while it is maximised.
    bool maximized = contains(described->states, kMaximizedVert) || contains(described->states, kMaximizedHorz);
    auto allows = [&](std::string_view action) { return !allowedWords || maximized || contains(allowed, action); };
    if (name == AXNames::position) return X11Geometry::isMovableKind(described->kind) && allows("_NET_WM_ACTION_MOVE");
    if (name == AXNames::size) {
        if (!X11Geometry::isMovableKind(described->kind) || !allows("_NET_WM_ACTION_RESIZE")) return false;
        // A window whose minimum and maximum size are one keeps that size.
        const SizeHints hints = sizeHintsOf(window);
        return !(hints.maximum && hints.minimum == *hints.maximum);
    }
    if (name == AXNames::minimized) return !allowedWords || contains(allowed, "_NET_WM_ACTION_MINIMIZE");
    if (name == AXNames::main) return true;
    if (name == AXNames::role || name == AXNames::subrole || name == AXNames::title || name == AXNames::parent)
        return false;
    return axFailure(AccessibilityErrorCode::attributeUnsupported, "Windows have no such attribute here.");
}

// ---- Worker: changing windows -------------------------------------------------------------------------------

void X11Accessibility::sendToRoot(XWindow window, std::string_view message, const std::uint32_t (&data)[5]) {
    XcbConnection& x = *worker_.connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x.atom(message);
    std::copy(std::begin(data), std::end(data), event.data.data32);
    xcb_send_event(x.raw(), 0, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x.raw());
}

void X11Accessibility::activate(XWindow window) {
    sendToRoot(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
}

namespace {
// Polls until the condition holds or the time is up; true when it held.
template <class F>
bool waitFor(const Clock& clock, Duration timeout, F&& condition) {
    Duration start = clock.now(ClockKind::monotonic);
    while (true) {
        if (condition()) return true;
        if (clock.now(ClockKind::monotonic) - start >= timeout) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
}  // namespace

bool X11Accessibility::unmaximize(XWindow window) {
    XcbConnection& x = *worker_.connection();
    sendToRoot(window, "_NET_WM_STATE",
               {0, x.atom(kMaximizedVert), x.atom(kMaximizedHorz), 2, 0});  // remove, from a pager
    bool done = waitFor(worker_.clock(), options_.writeTimeout, [&] {
        auto states = windowStates(window);
        return !contains(states, kMaximizedVert) && !contains(states, kMaximizedHorz);
    });
    if (!done) return false;
    // The manager puts the window back where it was before it was maximised; let that land first.
    std::optional<Rect> last;
    Duration stillSince = worker_.clock().now(ClockKind::monotonic);
    waitFor(worker_.clock(), options_.writeTimeout, [&] {
        auto described = describe(window, true);
        auto frame = described ? frameOf(window, described->extents) : std::nullopt;
        Duration now = worker_.clock().now(ClockKind::monotonic);
        if (frame != last) {
            last = frame;
            stillSince = now;
        }
        return now - stillSince >= options_.settleTime;
    });
    return true;
}

Status X11Accessibility::writeFrame(XWindow window, std::optional<Point> origin, std::optional<Size> size) {
    XcbConnection& x = *worker_.connection();
    auto described = describe(window, false);
    if (!described) return windowGone();
    if (!X11Geometry::isMovableKind(described->kind))
        return axFailure(AccessibilityErrorCode::notSettable, "Docks, panels and the desktop stay where they are.");
    if (contains(described->states, kMaximizedVert) || contains(described->states, kMaximizedHorz)) {
        unmaximize(window);
        described = describe(window, true);
        if (!described) return windowGone();
    }
    auto before = frameOf(window, described->extents);
    if (!before) return windowGone();
    Point primary = primaryOrigin();
    Rect asked = *before;
    if (origin) asked.origin = {origin->x + primary.x, origin->y + primary.y};
    if (size) asked.size = *size;
    // The size the window takes (a terminal's whole cells, its minimum), asked for as such: the window manager then
    // keeps the origin where it was asked, and the write is done as soon as the window is there.
    Rect client = X11Geometry::clientFrame(asked, described->extents);
    client.size = X11Geometry::allowedClientSize(client.size, sizeHintsOf(window));
    const Rect target = X11Geometry::outerFrame(client, described->extents);
    if (target == *before) return {};

    auto supported = x.property32(x.root(), "_NET_SUPPORTED", "ATOM").value_or(std::vector<std::uint32_t>{});
    XAtom moveResize = x.atom("_NET_MOVERESIZE_WINDOW");
    if (std::find(supported.begin(), supported.end(), moveResize) != supported.end()) {
        const Rect managed = X11Geometry::outerFrame(client, described->managerExtents);
        auto words = X11Geometry::moveResizeRequest(managed.origin, client.size);
        sendToRoot(window, "_NET_MOVERESIZE_WINDOW", {words[0], words[1], words[2], words[3], words[4]});
    } else {
        // No window manager to ask: the window is placed as it is.
        auto words = X11Geometry::moveResizeRequest(client.origin, client.size);
        const std::uint32_t values[] = {words[1], words[2], words[3], words[4]};
        xcb_configure_window(
            x.raw(), window,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(x.raw());
    }

    // Read back: the frame the hints allow, or a change that has come to rest (a window manager may place or size
    // it otherwise); nothing at all within the time-out is a refusal.
    std::optional<Rect> last = *before;
    Duration changedAt{};
    bool listed = true;
    const Clock& clock = worker_.clock();
    bool settled = waitFor(clock, options_.writeTimeout, [&] {
        auto now = describe(window, true);
        auto frame = now ? frameOf(window, now->extents) : std::nullopt;
        if (!frame) {
            listed = false;
            return true;
        }
        if (*frame == target) return true;
        Duration t = clock.now(ClockKind::monotonic);
        if (*frame != last) {
            last = frame;
            changedAt = t;
            return false;
        }
        return *frame != *before && t - changedAt >= options_.settleTime;
    });
    if (!listed) return windowGone();
    if (settled || (last && *last != *before)) return {};
    return axFailure(AccessibilityErrorCode::cannotComplete, "The window manager did not move or resize the window.");
}

Status X11Accessibility::setMinimized(XWindow window, bool minimized) {
    if (!describe(window, false)) return windowGone();
    if (minimized) {
        sendToRoot(window, "WM_CHANGE_STATE", {3, 0, 0, 0, 0});  // IconicState
    } else {
        activate(window);
    }
    bool done = waitFor(worker_.clock(), options_.writeTimeout,
                        [&] { return contains(windowStates(window), kHidden) == minimized; });
    if (done) return {};
    return axFailure(AccessibilityErrorCode::cannotComplete, minimized
                                                                 ? "The window manager did not minimise the window."
                                                                 : "The window manager did not show the window.");
}

// ---- The port -----------------------------------------------------------------------------------------------

Result<AccessibilityElement> X11Accessibility::elementAtPosition(Point point) {
    return worker_.sync([&]() -> Result<AccessibilityElement> {
        if (!worker_.connection()) return lost();
        Point origin = primaryOrigin();
        Point root{point.x + origin.x, point.y + origin.y};
        xcb_connection_t* c = worker_.connection()->raw();
        for (XWindow window : stackingTopFirst()) {
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            auto described = describe(window, true);
            if (!described || described->kind == EwmhWindowKind::desktop || contains(described->states, kHidden))
                continue;
            auto frame = frameOf(window, described->extents);
            if (frame && root.x >= frame->minX() && root.x < frame->maxX() && root.y >= frame->minY() &&
                root.y < frame->maxY())
                return windowElement(window);
        }
        return AccessibilityElement();
    });
}

Result<ProcessId> X11Accessibility::processIdentifier(const AccessibilityElement& element) {
    const Element* e = mine(this, element);
    if (!e) return delegate_->processIdentifier(element);
    if (e->kind == Element::Kind::application) return static_cast<ProcessId>(e->id);
    if (e->kind == Element::Kind::systemWide)
        return axFailure(AccessibilityErrorCode::illegalArgument, "The desktop as a whole has no process.");
    return worker_.sync([&]() -> Result<ProcessId> {
        if (!worker_.connection()) return lost();
        if (!isListed(e->id)) return windowGone();
        if (auto pid = worker_.connection()->windowPid(e->id)) return static_cast<ProcessId>(*pid);
        return axFailure(AccessibilityErrorCode::cannotComplete, "The window does not name its process.");
    });
}

Result<AccessibilityValue> X11Accessibility::attribute(const AccessibilityElement& element, std::string_view name) {
    const Element* e = mine(this, element);
    if (!e) return delegate_->attribute(element, name);
    auto answered = worker_.sync([&]() -> Result<AccessibilityValue> {
        if (!worker_.connection()) return lost();
        switch (e->kind) {
            case Element::Kind::window:
                return windowAttribute(e->id, name);
            case Element::Kind::application:
                return applicationAttribute(static_cast<ProcessId>(e->id), name);
            case Element::Kind::systemWide:
                break;
        }
        if (name != AXNames::role && name != AXNames::focusedApplication)
            return axFailure(AccessibilityErrorCode::attributeUnsupported, "");
        return systemWideAttribute(name);
    });
    // What windows do not answer here (menus, the focused element, selected text) is the other side's.
    if (!answered && answered.error().code == static_cast<std::int64_t>(AccessibilityErrorCode::attributeUnsupported))
        return delegate_->attribute(e->kind == Element::Kind::systemWide ? delegate_->systemWideElement() : element,
                                    name);
    return answered;
}

Status X11Accessibility::setAttribute(const AccessibilityElement& element, std::string_view name,
                                      const AccessibilityValue& value) {
    const Element* e = mine(this, element);
    if (!e) return delegate_->setAttribute(element, name, value);
    if (e->kind != Element::Kind::window) {
        if (name == AXNames::role || name == AXNames::windows || name == AXNames::focusedWindow ||
            name == AXNames::focusedApplication)
            return axFailure(AccessibilityErrorCode::notSettable, "The attribute cannot be written.");
        return delegate_->setAttribute(element, name, value);
    }
    auto wrongKind = [] { return Status(axFailure(AccessibilityErrorCode::illegalArgument, "Wrong kind of value.")); };
    if (name == AXNames::position || name == AXNames::size) {
        auto point = value.point();
        auto size = value.size();
        if (name == AXNames::position ? !point : !size) return wrongKind();
        return worker_.sync([&]() -> Status {
            if (!worker_.connection()) return lost();
            return writeFrame(e->id, point, size);
        });
    }
    if (name == AXNames::minimized || name == AXNames::main) {
        auto flag = value.boolean();
        if (!flag) return wrongKind();
        return worker_.sync([&]() -> Status {
            if (!worker_.connection()) return lost();
            if (name == AXNames::minimized) return setMinimized(e->id, *flag);
            if (!isListed(e->id)) return windowGone();
            if (*flag) activate(e->id);
            return {};
        });
    }
    if (name == AXNames::role || name == AXNames::subrole || name == AXNames::title || name == AXNames::parent)
        return axFailure(AccessibilityErrorCode::notSettable, "The attribute cannot be written.");
    return delegate_->setAttribute(element, name, value);
}

Status X11Accessibility::setFrame(const AccessibilityElement& element, const Rect& frame) {
    const Element* e = mine(this, element);
    if (!e) return delegate_->setFrame(element, frame);
    if (e->kind != Element::Kind::window)
        return axFailure(AccessibilityErrorCode::illegalArgument, "Only windows have frames.");
    return worker_.sync([&]() -> Status {
        if (!worker_.connection()) return lost();
        return writeFrame(e->id, frame.origin, frame.size);
    });
}

Result<bool> X11Accessibility::isAttributeSettable(const AccessibilityElement& element, std::string_view name) {
    const Element* e = mine(this, element);
    if (!e || e->kind != Element::Kind::window) {
        if (e && (name == AXNames::role || name == AXNames::windows || name == AXNames::focusedWindow ||
                  name == AXNames::focusedApplication))
            return false;
        return delegate_->isAttributeSettable(element, name);
    }
    auto answered = worker_.sync([&]() -> Result<bool> {
        if (!worker_.connection()) return lost();
        return windowSettable(e->id, name);
    });
    if (!answered && answered.error().code == static_cast<std::int64_t>(AccessibilityErrorCode::attributeUnsupported))
        return delegate_->isAttributeSettable(element, name);
    return answered;
}

Status X11Accessibility::performAction(const AccessibilityElement& element, std::string_view action) {
    const Element* e = mine(this, element);
    if (e && e->kind == Element::Kind::window && action == AXNames::raise) {
        return worker_.sync([&]() -> Status {
            if (!worker_.connection()) return lost();
            if (!isListed(e->id)) return windowGone();
            activate(e->id);
            return {};
        });
    }
    return delegate_->performAction(element, action);
}

void X11Accessibility::readFocusedWindowFrame(Executor& mainExecutor, FocusedWindowFrameHandler handler) {
    if (!handler) return;
    worker_.post([this, &mainExecutor, handler = std::move(handler)]() mutable {
        Result<FocusedWindowFrame> reading = lost();
        if (XcbConnection* x = worker_.connection()) {
            auto active = X11FocusedWindowRead::read(*x, worker_.clock(), options_.focusedWindowReadBound);
            if (!active)
                reading = fail(active.error());
            else
                reading = FocusedWindowFrame{active->window ? windowElement(*active->window) : AccessibilityElement(),
                                             active->frame};
        }
        mainExecutor.post(
            [handler = std::move(handler), reading = std::move(reading)]() mutable { handler(std::move(reading)); });
    });
}

ObserverToken X11Accessibility::addFocusedElementObserver(FocusHandler handler) {
    return delegate_->addFocusedElementObserver(std::move(handler));
}

bool X11Accessibility::removeFocusedElementObserver(ObserverToken token) {
    return delegate_->removeFocusedElementObserver(token);
}

ObserverToken X11Accessibility::addWindowDestroyedObserver(WindowDestroyedHandler handler) {
    return destroyed_->add(std::move(handler));
}

bool X11Accessibility::removeWindowDestroyedObserver(ObserverToken token) {
    return destroyed_->remove(token);
}

}  // namespace cvn::linux_backend
