#include "Corvane/Qt/X11PanelWindowSystem.hpp"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace cvn {

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

template <class T>
struct Freed {
    T* reply;
    ~Freed() { std::free(reply); }
    T* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

}  // namespace

std::unique_ptr<X11PanelWindowSystem> X11PanelWindowSystem::create(const Environment& environment) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return nullptr;
    xcb_connection_t* c = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) return nullptr;
    return std::unique_ptr<X11PanelWindowSystem>(
        new X11PanelWindowSystem(c, screens.data->root, CompositorWatch::open(environment)));
}

X11PanelWindowSystem::X11PanelWindowSystem(xcb_connection_t* connection, std::uint32_t root,
                                           std::unique_ptr<CompositorWatch> watch)
    : connection_(connection), root_(root), watch_(std::move(watch)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11PanelWindowSystem::~X11PanelWindowSystem() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::uint32_t X11PanelWindowSystem::atom(const std::string& name) const {
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr)};
    const std::uint32_t value = reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    if (value != XCB_ATOM_NONE) atoms_.emplace(name, value);
    return value;
}

void X11PanelWindowSystem::prepare(PanelWindowId id, const PanelWindowHints& hints) {
    const auto window = static_cast<xcb_window_t>(id);
    const std::uint32_t type = atom(hints.type == PanelWindowType::notification ? "_NET_WM_WINDOW_TYPE_NOTIFICATION"
                                                                                : "_NET_WM_WINDOW_TYPE_UTILITY");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &type);
    if (hints.allDesktops)
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                            32, 1, &kAllDesktops);

    // Added to the states already there, which Qt merges its own into as it maps the window.
    std::vector<std::uint32_t> states;
    const std::uint32_t stateAtom = atom("_NET_WM_STATE");
    Freed<xcb_get_property_reply_t> current{xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr)};
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(current.reply));
        states.assign(items, items + xcb_get_property_value_length(current.reply) / 4);
    }
    auto add = [&](const char* name) {
        const std::uint32_t state = atom(name);
        if (state != XCB_ATOM_NONE && std::find(states.begin(), states.end(), state) == states.end())
            states.push_back(state);
    };
    if (hints.aboveOthers) add("_NET_WM_STATE_ABOVE");
    if (hints.allDesktops) add("_NET_WM_STATE_STICKY");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, stateAtom, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection_);
}

void X11PanelWindowSystem::setInputShape(PanelWindowId id, const std::optional<std::vector<Rect>>& area) {
    const auto window = static_cast<xcb_window_t>(id);
    if (!area) {
        inputAreas_.erase(window);
    } else {
        std::vector<xcb_rectangle_t>& rects = inputAreas_[window];
        rects.clear();
        for (const Rect& r : *area)
            rects.push_back({static_cast<std::int16_t>(r.minX()), static_cast<std::int16_t>(r.minY()),
                             static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
    }
    applyInputShape(window, window, 0, 0);
    Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr)};
    if (tree && tree->parent != root_ && tree->parent != XCB_NONE) {
        Freed<xcb_get_geometry_reply_t> geometry{
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr)};
        if (geometry) applyInputShape(window, tree->parent, geometry->x, geometry->y);
    }
    xcb_flush(connection_);
}

void X11PanelWindowSystem::applyInputShape(std::uint32_t panel, std::uint32_t target, std::int16_t x,
                                           std::int16_t y) {
    auto it = inputAreas_.find(panel);
    if (it == inputAreas_.end()) {
        xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, target, 0, 0, XCB_NONE);
        return;
    }
    xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, target, x, y,
                         static_cast<std::uint32_t>(it->second.size()), it->second.data());
}

bool X11PanelWindowSystem::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_REPARENT_NOTIFY) return false;
    const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(message);
    // A window manager's frame takes the clicks its client lets through unless it copies the client's input
    // shape, which openbox does not: the frame gets it here each time the panel is managed.
    if (reparent->event == reparent->window && inputAreas_.contains(reparent->window) && reparent->parent != root_) {
        applyInputShape(reparent->window, reparent->parent, reparent->x, reparent->y);
        xcb_flush(connection_);
    }
    return false;
}

void X11PanelWindowSystem::raise(PanelWindowId id) {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_, static_cast<xcb_window_t>(id), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection_);
}

bool X11PanelWindowSystem::isCompositing() const {
    return watch_ && watch_->isCompositing();
}

ScopedObserver X11PanelWindowSystem::observeCompositing(std::function<void(bool)> observer) {
    return watch_ ? watch_->observe(std::move(observer)) : noWatch_.addScoped(std::move(observer));
}

std::optional<Point> X11PanelWindowSystem::activeWindowCentre() const {
    Freed<xcb_get_property_reply_t> active{xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr)};
    if (!active || active->format != 32 || xcb_get_property_value_length(active.reply) < 4) return std::nullopt;
    const xcb_window_t window = *static_cast<const xcb_window_t*>(xcb_get_property_value(active.reply));
    if (window == XCB_NONE) return std::nullopt;
    Freed<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr)};
    if (!geometry) return std::nullopt;
    Freed<xcb_translate_coordinates_reply_t> centre{xcb_translate_coordinates_reply(
        connection_,
        xcb_translate_coordinates(connection_, window, root_, static_cast<std::int16_t>(geometry->width / 2),
                                  static_cast<std::int16_t>(geometry->height / 2)),
        nullptr)};
    if (!centre) return std::nullopt;
    return Point{static_cast<double>(centre->dst_x), static_cast<double>(centre->dst_y)};
}

}  // namespace cvn
