#include "Platform/Linux/X11/X11Displays.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <utility>

#include "Platform/Linux/X11/X11Geometry.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kDomain = "CVNX11Displays";

// The EDID of the first of the monitor's outputs that has one.
std::optional<std::string> edidOf(XcbConnection& x, const RandrMonitor& monitor) {
    XAtom edid = x.atom("EDID");
    if (!edid) return std::nullopt;
    for (std::uint32_t output : monitor.outputs) {
        auto cookie = xcb_randr_get_output_property(x.raw(), output, edid, XCB_GET_PROPERTY_TYPE_ANY, 0, 256, 0, 0);
        XcbReply<xcb_randr_get_output_property_reply_t> reply(
            xcb_randr_get_output_property_reply(x.raw(), cookie, nullptr));
        if (!reply || reply->format != 8) continue;
        auto* data = reinterpret_cast<const char*>(xcb_randr_get_output_property_data(reply.get()));
        int length = xcb_randr_get_output_property_data_length(reply.get());
        if (length > 0) return std::string(data, static_cast<std::size_t>(length));
    }
    return std::nullopt;
}

// Every strut of a window of the client list: docks and panels are managed windows.
std::vector<Strut> struts(XcbConnection& x, Size root) {
    std::vector<Strut> result;
    for (XWindow window : x.clientList()) {
        auto words = x.property32(window, "_NET_WM_STRUT_PARTIAL", "CARDINAL");
        if (!words) words = x.property32(window, "_NET_WM_STRUT", "CARDINAL");
        if (!words) continue;
        if (auto s = X11Geometry::strut(*words, root)) result.push_back(*s);
    }
    return result;
}

// The work areas the window manager publishes for the current desktop: GNOME's one per monitor, else
// _NET_WORKAREA where one monitor makes it say something; none where it says nothing (the struts then decide).
std::vector<Rect> windowManagerWorkAreas(XcbConnection& x, std::size_t monitorCount) {
    auto current = x.property32(x.root(), "_NET_CURRENT_DESKTOP", "CARDINAL");
    const std::uint32_t desktop = current && !current->empty() ? current->front() : 0;
    if (auto perMonitor = x.property32(x.root(), "_GTK_WORKAREAS_D" + std::to_string(desktop), "CARDINAL"))
        return X11Geometry::rectangles(*perMonitor);
    if (monitorCount != 1) return {};
    auto all = X11Geometry::rectangles(
        x.property32(x.root(), "_NET_WORKAREA", "CARDINAL").value_or(std::vector<std::uint32_t>{}));
    if (desktop < all.size()) return {all[desktop]};
    return {};
}

}  // namespace

std::vector<RandrMonitor> readRandrMonitors(XcbConnection& x) {
    std::vector<RandrMonitor> monitors = readRandrMonitors(x.raw(), x.root());
    for (auto& monitor : monitors) monitor.nameText = x.atomName(monitor.name);
    return monitors;
}

std::vector<RandrMonitor> readRandrMonitors(xcb_connection_t* c, XWindow root) {
    XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    return randrMonitorsOf(reply.get());
}

std::vector<RandrMonitor> randrMonitorsOf(const xcb_randr_get_monitors_reply_t* reply) {
    std::vector<RandrMonitor> monitors;
    if (!reply) return monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* info = it.data;
        RandrMonitor monitor;
        monitor.name = info->name;
        monitor.primary = info->primary != 0;
        monitor.frame = {{static_cast<double>(info->x), static_cast<double>(info->y)},
                         {static_cast<double>(info->width), static_cast<double>(info->height)}};
        const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(info);
        monitor.outputs.assign(outputs, outputs + xcb_randr_monitor_info_outputs_length(info));
        monitors.push_back(std::move(monitor));
    }
    // The primary first: RandR's, else the monitor at the root's origin, else the first as listed.
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const RandrMonitor& m) { return m.primary; });
    if (primary == monitors.end())
        primary = std::find_if(monitors.begin(), monitors.end(), [](const RandrMonitor& m) {
            return m.frame.origin == Point{0, 0};
        });
    if (primary != monitors.end()) std::rotate(monitors.begin(), primary, primary + 1);
    return monitors;
}

Point primaryMonitorOrigin(const std::vector<RandrMonitor>& monitors) {
    return monitors.empty() ? Point{0, 0} : monitors.front().frame.origin;
}

Result<std::unique_ptr<X11Displays>> X11Displays::open(Executor& mainExecutor, const Environment& environment) {
    std::unique_ptr<X11Displays> displays(new X11Displays(mainExecutor));
    X11Displays* self = displays.get();
    Status connected = self->worker_.open(
        environment, [self](XcbConnection& x) { return self->setUp(x); },
        [self](XcbConnection& x, const XcbWorker::Events& events) { self->handle(x, events); });
    if (!connected) return fail(connected.error());
    return displays;
}

X11Displays::X11Displays(Executor& mainExecutor) : mainExecutor_(mainExecutor), worker_("com.corvane.displays") {}

X11Displays::~X11Displays() = default;

DisplaysCapabilities X11Displays::capabilities() const {
    return {.stableIdentifiers = true, .reconfigurations = true};
}

std::vector<DisplayScreen> X11Displays::screens() {
    return worker_.sync([this] {
        XcbConnection* x = worker_.connection();
        return x ? arrange(*x).screens : std::vector<DisplayScreen>{};
    });
}

std::optional<double> X11Displays::primaryScreenHeight() {
    auto all = screens();
    if (all.empty()) return std::nullopt;
    return all.front().frame.height();
}

std::optional<Point> X11Displays::primaryScreenDesktopOrigin() {
    return worker_.sync([this]() -> std::optional<Point> {
        XcbConnection* x = worker_.connection();
        if (!x) return std::nullopt;
        auto monitors = readRandrMonitors(*x);
        if (monitors.empty()) return std::nullopt;
        return primaryMonitorOrigin(monitors);
    });
}

ObserverToken X11Displays::addReconfigurationObserver(ReconfigurationHandler handler) {
    return observers_->add(std::move(handler));
}

bool X11Displays::removeReconfigurationObserver(ObserverToken token) {
    return observers_->remove(token);
}

Status X11Displays::setUp(XcbConnection& x) {
    xcb_connection_t* c = x.raw();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    XcbReply<xcb_randr_query_version_reply_t> version(
        extension && extension->present ? xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr)
                                        : nullptr);
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return fail(kDomain, 1, "The X server has no RandR 1.5 monitors.");
    worker.randrEventBase = extension->first_event;
    // Selected before the first reading, so no change between the two goes unseen.
    std::uint16_t mask =
        XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE;
    if (!xcbSucceeded(c, xcb_randr_select_input_checked(c, x.root(), mask)))
        return fail(kDomain, 2, "The X server refused to report display changes.");
    // The server tells of monitors added or removed (xrandr --setmonitor) only by a ConfigureNotify of the root.
    std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (!xcbSucceeded(c, xcb_change_window_attributes_checked(c, x.root(), XCB_CW_EVENT_MASK, &structure)))
        return fail(kDomain, 3, "The root window's changes cannot be watched.");
    worker.last = arrange(x);
    return {};
}

X11Displays::Arranged X11Displays::arrange(XcbConnection& x) {
    Arranged arranged;
    auto monitors = readRandrMonitors(x);
    if (monitors.empty()) return arranged;
    const xcb_screen_t* screen = x.screen();
    Size root{static_cast<double>(screen->width_in_pixels), static_cast<double>(screen->height_in_pixels)};
    std::vector<Strut> reserved = struts(x, root);
    std::vector<Rect> workAreas = windowManagerWorkAreas(x, monitors.size());
    const Rect& primary = monitors.front().frame;
    // Window-system space: origin at the primary monitor's bottom left, y up.
    auto toWindowSystem = [&](const Rect& r) {
        return Rect{{r.minX() - primary.minX(), primary.maxY() - r.maxY()}, r.size};
    };
    for (const RandrMonitor& monitor : monitors) {
        DisplayScreen described;
        if (monitor.name) described.number = monitor.name;
        if (auto edid = edidOf(x, monitor)) described.stableIdentifier = X11Geometry::edidIdentifier(*edid);
        if (!described.stableIdentifier && !monitor.nameText.empty()) described.stableIdentifier = monitor.nameText;
        described.frame = toWindowSystem(monitor.frame);
        auto usable = X11Geometry::workAreaOf(monitor.frame, workAreas);
        if (!usable) usable = X11Geometry::usableArea(monitor.frame, root, reserved);
        described.visibleFrame = toWindowSystem(*usable);
        arranged.screens.push_back(std::move(described));
        arranged.rootFrames.push_back(monitor.frame);
    }
    return arranged;
}

void X11Displays::handle(XcbConnection& x, const XcbWorker::Events& events) {
    bool changes = std::any_of(events.begin(), events.end(), [&](const XcbReply<xcb_generic_event_t>& event) {
        std::uint8_t type = event->response_type & 0x7f;
        return type == worker.randrEventBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
               type == worker.randrEventBase + XCB_RANDR_NOTIFY ||
               (type == XCB_CONFIGURE_NOTIFY &&
                reinterpret_cast<const xcb_configure_notify_event_t*>(event.get())->window == x.root());
    });
    if (changes) changed(x);
}

void X11Displays::changed(XcbConnection& x) {
    Arranged now = arrange(x);
    auto all = displayChanges(std::exchange(worker.last, now), now);
    if (all.empty()) return;
    mainExecutor_.post([observers = observers_, all = std::move(all)] {
        for (const auto& report : all) observers->notify(report);
    });
}

std::vector<DisplayReconfiguration> displayChanges(const DisplayArrangement& before, const DisplayArrangement& now) {
    auto key = [](const DisplayArrangement& a, std::size_t i) {
        return a.screens[i].number ? "n" + std::to_string(*a.screens[i].number) : "i" + std::to_string(i);
    };
    std::map<std::string, std::size_t> old;
    for (std::size_t i = 0; i < before.screens.size(); ++i) old.emplace(key(before, i), i);
    std::vector<DisplayReconfiguration> reports;
    for (std::size_t i = 0; i < now.screens.size(); ++i) {
        DisplayReconfiguration report{.number = now.screens[i].number};
        auto it = old.find(key(now, i));
        if (it == old.end()) {
            report.added = true;
            report.becamePrimary = i == 0 && !before.screens.empty();
        } else {
            const Rect& was = before.rootFrames[it->second];
            const Rect& is = now.rootFrames[i];
            report.moved = was.origin != is.origin;
            report.resized = was.size != is.size;
            report.becamePrimary = i == 0 && it->second != 0;
            old.erase(it);
        }
        if (report.added || report.moved || report.resized || report.becamePrimary) reports.push_back(report);
    }
    for (const auto& [name, index] : old) reports.push_back({.number = before.screens[index].number, .removed = true});
    std::vector<DisplayReconfiguration> all;
    for (const auto& report : reports) all.push_back({.number = report.number, .beginning = true});
    all.insert(all.end(), reports.begin(), reports.end());
    return all;
}

}  // namespace cvn::linux_backend
