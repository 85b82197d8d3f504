#include "Platform/Linux/Session/AtspiAccessibility.hpp"

#include <atspi/atspi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "CVNKit/Foundation/ThreadName.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kNotRunning = "The accessibility bus cannot be reached: AT-SPI is not running in this session.";
constexpr const char* kPasswordRefused = "Password fields are never read.";
// Searching a window for its focused element stops after this many elements.
constexpr int kFocusSearchLimit = 4000;

Failure<Error> failure(AccessibilityErrorCode code, std::string description) {
    return fail(kAccessibilityErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

// libatspi is not thread-safe: every use of it, the event thread's dispatching included, holds this lock.
std::recursive_mutex& atspiLock() {
    static std::recursive_mutex lock;
    return lock;
}
using AtspiLock = std::lock_guard<std::recursive_mutex>;

// A GError becomes cannotComplete with its message.
struct GErrorBox {
    GError* error = nullptr;
    GErrorBox() = default;
    GErrorBox(const GErrorBox&) = delete;
    GErrorBox& operator=(const GErrorBox&) = delete;
    ~GErrorBox() {
        if (error) g_error_free(error);
    }
    GError** out() { return &error; }
    explicit operator bool() const { return error != nullptr; }
    Failure<Error> asFailure() const {
        return failure(AccessibilityErrorCode::cannotComplete,
                       error && error->message ? error->message : "The application did not answer.");
    }
};

// A GObject reference owned for the time of a call.
template <class T>
struct Ref {
    T* object = nullptr;
    Ref() = default;
    explicit Ref(T* owned) : object(owned) {}
    // Elements are copied and dropped on any thread: references move under the lock.
    Ref(const Ref& other) : object(other.object) {
        if (object) {
            AtspiLock lock(atspiLock());
            g_object_ref(object);
        }
    }
    Ref& operator=(Ref other) {
        std::swap(object, other.object);
        return *this;
    }
    ~Ref() {
        if (object) {
            AtspiLock lock(atspiLock());
            g_object_unref(object);
        }
    }
    T* get() const { return object; }
    explicit operator bool() const { return object != nullptr; }
};
using AccessibleRef = Ref<AtspiAccessible>;

AccessibleRef retained(AtspiAccessible* accessible) {
    AtspiLock lock(atspiLock());
    if (accessible) g_object_ref(accessible);
    return AccessibleRef(accessible);
}

std::string takeString(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states) return false;
    const bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

AtspiRole roleOf(AtspiAccessible* accessible) {
    GErrorBox error;
    AtspiRole role = atspi_accessible_get_role(accessible, error.out());
    return error ? ATSPI_ROLE_INVALID : role;
}

std::vector<AccessibleRef> childrenOf(AtspiAccessible* accessible) {
    std::vector<AccessibleRef> children;
    GErrorBox error;
    const gint count = atspi_accessible_get_child_count(accessible, error.out());
    if (error || count <= 0) return children;
    for (gint i = 0; i < count; ++i) {
        GErrorBox childError;
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, childError.out());
        if (child) children.emplace_back(child);
    }
    return children;
}

bool isWindowRole(AtspiRole role) {
    return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG ||
           role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

bool isMenuRole(AtspiRole role) {
    return role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_POPUP_MENU;
}

}  // namespace

// What an element of this backend stands for.
class AtspiAccessibility::Identity final : public AccessibilityElement::Identity {
public:
    struct SystemWide {};
    struct Application {
        ProcessId pid;
    };
    struct Object {
        AccessibleRef accessible;
        std::string busName;
        std::string path;
    };
    struct PrimarySelection {};
    // The menu a GTK 3 menu item opens: GTK lists the menu's items under the item itself, with no menu between.
    struct Submenu {
        Object item;
    };
    using Kind = std::variant<SystemWide, Application, Object, PrimarySelection, Submenu>;

    explicit Identity(Kind kind) : kind_(std::move(kind)) {}

    static AccessibilityElement element(Kind kind) {
        return AccessibilityElement(std::make_shared<const Identity>(std::move(kind)));
    }
    static AccessibilityElement of(AtspiAccessible* accessible) {
        if (!accessible) return {};
        return element(objectOf(accessible));
    }
    static AccessibilityElement submenuOf(AtspiAccessible* item) { return element(Submenu{objectOf(item)}); }

    static Object objectOf(AtspiAccessible* accessible) {
        auto* object = reinterpret_cast<AtspiObject*>(accessible);
        std::string bus = object->app && object->app->bus_name ? object->app->bus_name : "";
        std::string path = object->path ? object->path : "";
        return Object{retained(accessible), std::move(bus), std::move(path)};
    }

    const Kind& kind() const { return kind_; }
    AtspiAccessible* accessible() const {
        auto* object = std::get_if<Object>(&kind_);
        return object ? object->accessible.get() : nullptr;
    }

    bool equals(const AccessibilityElement::Identity& other) const override {
        auto* that = dynamic_cast<const Identity*>(&other);
        if (!that || that->kind_.index() != kind_.index()) return false;
        if (auto* a = std::get_if<Application>(&kind_)) return a->pid == std::get<Application>(that->kind_).pid;
        if (auto* a = std::get_if<Object>(&kind_)) {
            const auto& b = std::get<Object>(that->kind_);
            return a->busName == b.busName && a->path == b.path;
        }
        if (auto* a = std::get_if<Submenu>(&kind_)) {
            const auto& b = std::get<Submenu>(that->kind_).item;
            return a->item.busName == b.busName && a->item.path == b.path;
        }
        return true;
    }

    std::int64_t hash() const override {
        std::string key;
        if (auto* a = std::get_if<Application>(&kind_))
            key = "application\n" + std::to_string(a->pid);
        else if (auto* a = std::get_if<Object>(&kind_))
            key = "object\n" + a->busName + "\n" + a->path;
        else if (auto* a = std::get_if<Submenu>(&kind_))
            key = "submenu\n" + a->item.busName + "\n" + a->item.path;
        else if (std::holds_alternative<SystemWide>(kind_))
            key = "system-wide";
        else
            key = "primary-selection";
        return static_cast<std::int64_t>(std::hash<std::string>{}(key));
    }

private:
    Kind kind_;
};

namespace {

using Identity = AtspiAccessibility::Identity;

const Identity* identityOf(const AccessibilityElement& element) {
    return dynamic_cast<const Identity*>(element.identity());
}

// The accessible applications, as the registry lists them.
std::vector<AccessibleRef> applications() {
    AccessibleRef desktop(atspi_get_desktop(0));
    if (!desktop) return {};
    return childrenOf(desktop.get());
}

AccessibleRef applicationOf(ProcessId pid) {
    for (auto& app : applications()) {
        GErrorBox error;
        if (atspi_accessible_get_process_id(app.get(), error.out()) == static_cast<guint>(pid) && !error) return app;
    }
    return {};
}

// The application's windows, the active one first.
std::vector<AccessibleRef> windowsOf(AtspiAccessible* application) {
    std::vector<AccessibleRef> active, others;
    for (auto& child : childrenOf(application))
        (hasState(child.get(), ATSPI_STATE_ACTIVE) ? active : others).push_back(child);
    active.insert(active.end(), others.begin(), others.end());
    return active;
}

// The focused element under a window, depth first through what is showing.
AccessibleRef focusedUnder(AtspiAccessible* window) {
    std::vector<AccessibleRef> pending{retained(window)};
    int visited = 0;
    while (!pending.empty() && visited++ < kFocusSearchLimit) {
        AccessibleRef current = pending.back();
        pending.pop_back();
        if (hasState(current.get(), ATSPI_STATE_FOCUSED)) return current;
        auto children = childrenOf(current.get());
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (hasState(it->get(), ATSPI_STATE_SHOWING)) pending.push_back(*it);
    }
    return {};
}

// The focused element of an application: in its active window only (an inactive window's focus is not the user's).
AccessibleRef focusedIn(AtspiAccessible* application) {
    for (auto& window : windowsOf(application)) {
        if (!hasState(window.get(), ATSPI_STATE_ACTIVE)) break;
        if (auto focused = focusedUnder(window.get())) return focused;
    }
    return {};
}

// The application that holds the active window.
AccessibleRef activeApplication() {
    for (auto& app : applications())
        for (auto& window : childrenOf(app.get()))
            if (hasState(window.get(), ATSPI_STATE_ACTIVE)) return app;
    return {};
}

// The menu bar of an application's window, a few levels down at most (toolkits wrap it in panels).
AccessibleRef menuBarUnder(AtspiAccessible* window, int depth = 4) {
    for (auto& child : childrenOf(window)) {
        const AtspiRole role = roleOf(child.get());
        if (role == ATSPI_ROLE_MENU_BAR) return child;
        if (depth > 1 && !isMenuRole(role) && role != ATSPI_ROLE_MENU_ITEM)
            if (auto bar = menuBarUnder(child.get(), depth - 1)) return bar;
    }
    return {};
}

std::optional<std::string> axRole(AtspiAccessible* accessible) {
    const AtspiRole role = roleOf(accessible);
    switch (role) {
        case ATSPI_ROLE_INVALID:
            return std::nullopt;
        case ATSPI_ROLE_APPLICATION:
            return std::string(AXNames::applicationRole);
        case ATSPI_ROLE_FRAME:
        case ATSPI_ROLE_WINDOW:
        case ATSPI_ROLE_DIALOG:
        case ATSPI_ROLE_ALERT:
        case ATSPI_ROLE_FILE_CHOOSER:
            return std::string(AXNames::windowRole);
        case ATSPI_ROLE_MENU_BAR:
            return std::string(AXNames::menuBarRole);
        case ATSPI_ROLE_POPUP_MENU:
            return std::string(AXNames::menuRole);
        case ATSPI_ROLE_MENU:
        case ATSPI_ROLE_MENU_ITEM:
        case ATSPI_ROLE_CHECK_MENU_ITEM:
        case ATSPI_ROLE_RADIO_MENU_ITEM:
        case ATSPI_ROLE_TEAROFF_MENU_ITEM: {
            GErrorBox error;
            AccessibleRef parent(atspi_accessible_get_parent(accessible, error.out()));
            if (parent && roleOf(parent.get()) == ATSPI_ROLE_MENU_BAR) return std::string(AXNames::menuBarItemRole);
            return std::string(AXNames::menuItemRole);
        }
        case ATSPI_ROLE_PASSWORD_TEXT:
            return std::string(AXNames::secureTextFieldRole);
        case ATSPI_ROLE_ENTRY:
            return std::string(AXNames::textFieldRole);
        case ATSPI_ROLE_TEXT:
        case ATSPI_ROLE_PARAGRAPH:
        case ATSPI_ROLE_DOCUMENT_TEXT:
        case ATSPI_ROLE_TERMINAL:
            // Qt calls a single-line field "text" too: only the multi-line state tells them apart.
            return std::string(hasState(accessible, ATSPI_STATE_MULTI_LINE) ? AXNames::textAreaRole
                                                                            : AXNames::textFieldRole);
        case ATSPI_ROLE_PUSH_BUTTON:
            return std::string(AXNames::buttonRole);
        default: {
            // Other roles by AT-SPI's own name, so a reader can still tell them apart.
            std::string name = takeString(atspi_role_get_name(role));
            std::string out = "AX";
            bool upper = true;
            for (char c : name) {
                if (c == ' ' || c == '-') {
                    upper = true;
                    continue;
                }
                out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                upper = false;
            }
            return out;
        }
    }
}

std::optional<std::string> axSubrole(AtspiAccessible* accessible) {
    const AtspiRole role = roleOf(accessible);
    if (role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER)
        return std::string(AXNames::dialogSubrole);
    if (role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW) return std::string(AXNames::standardWindowSubrole);
    return std::nullopt;
}

// A GTK 3 menu item that opens a menu has the menu's items as its own children; a Qt one has the menu (a popup
// menu) as its child, as the menu walk expects everywhere.
bool holdsItsMenusItems(AtspiAccessible* accessible, const std::vector<AccessibleRef>& children) {
    if (roleOf(accessible) != ATSPI_ROLE_MENU || children.empty()) return false;
    return std::none_of(children.begin(), children.end(),
                        [](const AccessibleRef& child) { return roleOf(child.get()) == ATSPI_ROLE_POPUP_MENU; });
}

AccessibilityValue elementList(const std::vector<AccessibleRef>& accessibles) {
    std::vector<AccessibilityElement> elements;
    elements.reserve(accessibles.size());
    for (const auto& accessible : accessibles) elements.push_back(Identity::of(accessible.get()));
    return AccessibilityValue::ofElements(std::move(elements));
}

AccessibilityValue elementOrNothing(const AccessibleRef& accessible) {
    return accessible ? AccessibilityValue::ofElement(Identity::of(accessible.get())) : AccessibilityValue();
}

// The action that pressing means: a press, click or activation by name, else the element's first action.
std::optional<gint> pressActionOf(AtspiAccessible* accessible) {
    AtspiAction* action = atspi_accessible_get_action_iface(accessible);
    if (!action) return std::nullopt;
    std::optional<gint> chosen;
    GErrorBox error;
    const gint count = atspi_action_get_n_actions(action, error.out());
    for (gint i = 0; i < count && !error; ++i) {
        GErrorBox nameError;
        std::string name = takeString(atspi_action_get_action_name(action, i, nameError.out()));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "press" || name == "click" || name == "activate") {
            chosen = i;
            break;
        }
    }
    if (!chosen && count > 0 && !error) chosen = 0;
    g_object_unref(action);
    return chosen;
}

// Focus changes of every application on the accessibility bus, for each backend that follows them. libatspi has one
// connection per process, so this is one per process too: its own GLib context, iterated on a thread of its own
// while anyone listens, runs libatspi's dispatching; each change goes to the sinks from there (or from the main
// thread, where libatspi dispatches what arrived during a call). Sinks are called with the lock held: they only
// hand the change on.
class FocusEvents {
public:
    using Sink = std::function<void(const FocusedElementChange&)>;

    static FocusEvents& shared() {
        static FocusEvents* events = new FocusEvents;  // libatspi keeps its context: never destroyed
        return *events;
    }

    // On the main thread, AT-SPI started. The sink hears first where the focus is now, so a password field focused
    // before anyone listened counts too. False when the focus events cannot be listened to.
    bool subscribe(const void* key, Sink sink) {
        AtspiLock lock(atspiLock());
        const bool first = sinks_.empty();
        if (first && !listen()) return false;
        if (!first && last_.element) sink(last_);
        sinks_[key] = std::move(sink);
        if (first) {
            AccessibleRef app = activeApplication();
            if (AccessibleRef focused = app ? focusedIn(app.get()) : AccessibleRef{}) report(focused.get());
        }
        return true;
    }

    void unsubscribe(const void* key) {
        std::thread pump;
        {
            AtspiLock lock(atspiLock());
            if (!sinks_.erase(key) || !sinks_.empty()) return;
            for (const char* type : kEvents) atspi_event_listener_deregister(listener_, type, nullptr);
            last_ = {};
            stop_ = true;
            pump = std::move(pump_);
        }
        // The pump gives the lock up while it waits; it is woken to see the stop.
        g_main_context_wakeup(context_);
        if (pump.joinable()) pump.join();
        // Back to the default context, which the program's own loop may run: nothing waits in ours unread.
        AtspiLock lock(atspiLock());
        if (sinks_.empty()) atspi_set_main_context(nullptr);
    }

private:
    static constexpr const char* kEvents[] = {"object:state-changed:focused", "window:activate", "window:deactivate"};

    FocusEvents() {
        context_ = g_main_context_new();
        g_main_context_set_poll_func(context_, &FocusEvents::pollUnlocked);
        listener_ = atspi_event_listener_new(&FocusEvents::received, this, nullptr);
    }

    bool listen() {
        atspi_set_main_context(context_);
        for (const char* type : kEvents) {
            GErrorBox error;
            if (!atspi_event_listener_register(listener_, type, error.out())) {
                for (const char* done : kEvents) atspi_event_listener_deregister(listener_, done, nullptr);
                atspi_set_main_context(nullptr);
                return false;
            }
        }
        stop_ = false;
        pump_ = std::thread([this] { run(); });
        return true;
    }

    void run() {
        nameCurrentThread("com.corvane.atspi");
        AtspiLock lock(atspiLock());
        onPump = true;
        while (!stop_) g_main_context_iteration(context_, TRUE);
        onPump = false;
    }

    // The pump waits for the bus without the lock, so calls on the main thread go on meanwhile.
    static gint pollUnlocked(GPollFD* fds, guint count, gint timeout) {
        if (!onPump) return g_poll(fds, count, timeout);
        atspiLock().unlock();
        const gint ready = g_poll(fds, count, timeout);
        atspiLock().lock();
        return ready;
    }

    static void received(AtspiEvent* event, void* self) {
        static_cast<FocusEvents*>(self)->handle(event);
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    // Lock held.
    void handle(const AtspiEvent* event) {
        if (!event || !event->source || !event->type) return;
        const std::string type = event->type;
        AtspiAccessible* source = event->source;
        if (type == "window:activate") {
            // The window's focus, where the field does not say it again.
            if (AccessibleRef focused = focusedUnder(source)) report(focused.get());
            return;
        }
        if (type == "window:deactivate") {
            // Away to a window that may not be on the bus: nothing known has the focus.
            if (last_.element && processOf(source) == last_.processIdentifier) report(nullptr);
            return;
        }
        if (event->detail1 == 1)
            report(source);
        else if (last_.element && last_.element == Identity::of(source))
            report(nullptr);
    }

    static std::optional<ProcessId> processOf(AtspiAccessible* accessible) {
        GErrorBox error;
        const guint pid = atspi_accessible_get_process_id(accessible, error.out());
        if (error) return std::nullopt;
        return static_cast<ProcessId>(pid);
    }

    // Only the element's role and process are read: never a field's text.
    void report(AtspiAccessible* accessible) {
        FocusedElementChange change;
        if (accessible) {
            change.element = Identity::of(accessible);
            change.role = axRole(accessible);
            change.processIdentifier = processOf(accessible);
        }
        if (change == last_) return;
        last_ = change;
        for (auto& [key, sink] : sinks_) sink(change);
    }

    GMainContext* context_ = nullptr;
    AtspiEventListener* listener_ = nullptr;
    std::map<const void*, Sink> sinks_;
    FocusedElementChange last_;
    std::atomic<bool> stop_{false};
    std::thread pump_;
    static thread_local bool onPump;
};

thread_local bool FocusEvents::onPump = false;

}  // namespace

AtspiAccessibility::AtspiAccessibility(Executor& mainExecutor, AtspiAccessibilityOptions options)
    : mainExecutor_(mainExecutor), options_(std::move(options)) {}

AtspiAccessibility::~AtspiAccessibility() {
    if (listening_) FocusEvents::shared().unsubscribe(this);
}

bool AtspiAccessibility::owns(const AccessibilityElement& element) {
    return identityOf(element) != nullptr;
}

bool AtspiAccessibility::start() {
    // Once per process: libatspi keeps one connection to the accessibility bus.
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        AtspiLock lock(atspiLock());
        started = atspi_init() <= 1;
    });
    if (started) {
        const int ms = static_cast<int>(options_.timeout.count());
        atspi_set_timeout(ms, ms);
    }
    return started;
}

AccessibilityCapabilities AtspiAccessibility::capabilities() const {
    return {.windows = false,
            .menus = true,
            .selectedText = true,
            .elementAtPosition = false,
            .focusChanges = true,
            .windowDestroyed = false};
}

AccessibilityElement AtspiAccessibility::applicationElement(ProcessId pid) {
    return Identity::element(Identity::Application{pid});
}

AccessibilityElement AtspiAccessibility::systemWideElement() {
    return Identity::element(Identity::SystemWide{});
}

Result<AccessibilityElement> AtspiAccessibility::elementAtPosition(Point) {
    return failure(AccessibilityErrorCode::unavailable, "Hit testing is the window side's.");
}

Result<ProcessId> AtspiAccessibility::processIdentifier(const AccessibilityElement& element) {
    AtspiLock lock(atspiLock());
    const Identity* identity = identityOf(element);
    if (!identity) return failure(AccessibilityErrorCode::invalidElement, "Not an element of AT-SPI.");
    if (auto* app = std::get_if<Identity::Application>(&identity->kind())) return app->pid;
    AtspiAccessible* accessible = identity->accessible();
    if (auto* submenu = std::get_if<Identity::Submenu>(&identity->kind())) accessible = submenu->item.accessible.get();
    if (!accessible) return failure(AccessibilityErrorCode::invalidElement, "The element belongs to no process.");
    if (!start()) return failure(AccessibilityErrorCode::unavailable, kNotRunning);
    GErrorBox error;
    const guint pid = atspi_accessible_get_process_id(accessible, error.out());
    if (error) return error.asFailure();
    return static_cast<ProcessId>(pid);
}

Result<AccessibilityValue> AtspiAccessibility::primaryFallback() {
    if (!options_.primarySelection) return AccessibilityValue();
    auto text = options_.primarySelection();
    return text && !text->empty() ? AccessibilityValue::ofString(std::move(*text)) : AccessibilityValue();
}

Result<AccessibilityValue> AtspiAccessibility::selectedText(const Identity& identity) {
    AtspiAccessible* accessible = identity.accessible();
    if (roleOf(accessible) == ATSPI_ROLE_PASSWORD_TEXT)
        return failure(AccessibilityErrorCode::attributeUnsupported, kPasswordRefused);
    AtspiText* text = atspi_accessible_get_text_iface(accessible);
    if (!text) return primaryFallback();
    std::string selected;
    GErrorBox error;
    const gint count = atspi_text_get_n_selections(text, error.out());
    for (gint i = 0; i < count && !error && selected.empty(); ++i) {
        GErrorBox rangeError;
        AtspiRange* range = atspi_text_get_selection(text, i, rangeError.out());
        if (!range) continue;
        if (range->end_offset > range->start_offset) {
            GErrorBox textError;
            selected = takeString(atspi_text_get_text(text, range->start_offset, range->end_offset, textError.out()));
        }
        g_free(range);
    }
    g_object_unref(text);
    if (error) return error.asFailure();
    if (selected.empty()) return primaryFallback();
    return AccessibilityValue::ofString(std::move(selected));
}

Result<AccessibilityValue> AtspiAccessibility::attribute(const AccessibilityElement& element, std::string_view name) {
    AtspiLock lock(atspiLock());
    using V = AccessibilityValue;
    const Identity* identity = identityOf(element);
    if (!identity) return failure(AccessibilityErrorCode::invalidElement, "Not an element of AT-SPI.");
    if (std::holds_alternative<Identity::PrimarySelection>(identity->kind())) {
        // What stands for the focus of an application AT-SPI does not see: its role is unknown, its text the
        // selection's.
        if (name == AXNames::role) return V::ofString("AXUnknown");
        if (name == AXNames::selectedText) return primaryFallback();
        return failure(AccessibilityErrorCode::attributeUnsupported, "The selection has no " + std::string(name) + ".");
    }
    if (!start()) return failure(AccessibilityErrorCode::unavailable, kNotRunning);

    if (auto* submenu = std::get_if<Identity::Submenu>(&identity->kind())) {
        // The menu stands between its item and the items: a menu without a title of its own.
        AtspiAccessible* item = submenu->item.accessible.get();
        if (roleOf(item) == ATSPI_ROLE_INVALID)
            return failure(AccessibilityErrorCode::invalidElement, "The menu is no longer there.");
        if (name == AXNames::role) return V::ofString(std::string(AXNames::menuRole));
        if (name == AXNames::title) return V::ofString("");
        if (name == AXNames::children) return elementList(childrenOf(item));
        if (name == AXNames::parent) return V::ofElement(Identity::of(item));
        return failure(AccessibilityErrorCode::attributeUnsupported, "A menu has no " + std::string(name) + " here.");
    }

    if (std::holds_alternative<Identity::SystemWide>(identity->kind())) {
        if (name == AXNames::role) return V::ofString(std::string(AXNames::systemWideRole));
        if (name == AXNames::focusedApplication) {
            AccessibleRef app = activeApplication();
            if (!app) return V();
            GErrorBox error;
            const guint pid = atspi_accessible_get_process_id(app.get(), error.out());
            if (error) return error.asFailure();
            return V::ofElement(applicationElement(static_cast<ProcessId>(pid)));
        }
        if (name == AXNames::focusedUIElement) {
            AccessibleRef app = activeApplication();
            if (AccessibleRef focused = app ? focusedIn(app.get()) : AccessibleRef{})
                return V::ofElement(Identity::of(focused.get()));
            if (options_.primarySelection) return V::ofElement(Identity::element(Identity::PrimarySelection{}));
            return V();
        }
        return failure(AccessibilityErrorCode::attributeUnsupported,
                       "The system-wide element has no " + std::string(name) + ".");
    }

    if (auto* application = std::get_if<Identity::Application>(&identity->kind())) {
        AccessibleRef app = applicationOf(application->pid);
        if (!app)
            return failure(AccessibilityErrorCode::invalidElement,
                           "Process " + std::to_string(application->pid) + " has no accessible interface.");
        if (name == AXNames::role) return V::ofString(std::string(AXNames::applicationRole));
        if (name == AXNames::title) {
            GErrorBox error;
            std::string title = takeString(atspi_accessible_get_name(app.get(), error.out()));
            if (error) return error.asFailure();
            return V::ofString(std::move(title));
        }
        if (name == AXNames::menuBar) {
            for (auto& window : windowsOf(app.get()))
                if (auto bar = menuBarUnder(window.get())) return V::ofElement(Identity::of(bar.get()));
            return V();
        }
        if (name == AXNames::focusedUIElement) return elementOrNothing(focusedIn(app.get()));
        if (name == AXNames::children || name == AXNames::windows) return elementList(windowsOf(app.get()));
        if (name == AXNames::focusedWindow) {
            auto windows = windowsOf(app.get());
            if (windows.empty() || !hasState(windows.front().get(), ATSPI_STATE_ACTIVE)) return V();
            return V::ofElement(Identity::of(windows.front().get()));
        }
        return failure(AccessibilityErrorCode::attributeUnsupported,
                       "An application has no " + std::string(name) + " here.");
    }

    AtspiAccessible* accessible = identity->accessible();
    // A call on an object that is gone fails; the role is the cheapest question to find out.
    {
        GErrorBox error;
        atspi_accessible_get_role(accessible, error.out());
        if (error) return failure(AccessibilityErrorCode::invalidElement, error.error->message);
    }
    if (name == AXNames::role) {
        auto role = axRole(accessible);
        return role ? V::ofString(std::move(*role)) : V();
    }
    if (name == AXNames::subrole) {
        auto subrole = axSubrole(accessible);
        return subrole ? V::ofString(std::move(*subrole)) : V();
    }
    if (name == AXNames::title) {
        GErrorBox error;
        std::string title = takeString(atspi_accessible_get_name(accessible, error.out()));
        if (error) return error.asFailure();
        return V::ofString(std::move(title));
    }
    if (name == AXNames::children) {
        auto children = childrenOf(accessible);
        if (holdsItsMenusItems(accessible, children))
            return AccessibilityValue::ofElements({Identity::submenuOf(accessible)});
        return elementList(children);
    }
    if (name == AXNames::parent) {
        GErrorBox error;
        AccessibleRef parent(atspi_accessible_get_parent(accessible, error.out()));
        if (error) return error.asFailure();
        return elementOrNothing(parent);
    }
    if (name == AXNames::enabled) return V::ofBool(hasState(accessible, ATSPI_STATE_ENABLED));
    if (name == AXNames::window) {
        GErrorBox error;
        AccessibleRef current(atspi_accessible_get_parent(accessible, error.out()));
        for (int depth = 0; current && depth < 64; ++depth) {
            if (isWindowRole(roleOf(current.get()))) return V::ofElement(Identity::of(current.get()));
            GErrorBox up;
            current = AccessibleRef(atspi_accessible_get_parent(current.get(), up.out()));
        }
        return V();
    }
    if (name == AXNames::selectedText) return selectedText(*identity);
    if (name == AXNames::value) {
        if (roleOf(accessible) == ATSPI_ROLE_PASSWORD_TEXT)
            return failure(AccessibilityErrorCode::attributeUnsupported, kPasswordRefused);
        AtspiText* text = atspi_accessible_get_text_iface(accessible);
        if (!text) return failure(AccessibilityErrorCode::attributeUnsupported, "The element holds no text.");
        GErrorBox error;
        const gint length = atspi_text_get_character_count(text, error.out());
        std::string content;
        if (!error) content = takeString(atspi_text_get_text(text, 0, length, error.out()));
        g_object_unref(text);
        if (error) return error.asFailure();
        return V::ofString(std::move(content));
    }
    return failure(AccessibilityErrorCode::attributeUnsupported, "The element has no " + std::string(name) + " here.");
}

Status AtspiAccessibility::setAttribute(const AccessibilityElement& element, std::string_view name,
                                        const AccessibilityValue&) {
    if (!identityOf(element)) return failure(AccessibilityErrorCode::invalidElement, "Not an element of AT-SPI.");
    return failure(AccessibilityErrorCode::notSettable, std::string(name) + " cannot be written through AT-SPI here.");
}

Result<bool> AtspiAccessibility::isAttributeSettable(const AccessibilityElement& element, std::string_view) {
    if (!identityOf(element)) return failure(AccessibilityErrorCode::invalidElement, "Not an element of AT-SPI.");
    return false;
}

Status AtspiAccessibility::performAction(const AccessibilityElement& element, std::string_view action) {
    AtspiLock lock(atspiLock());
    const Identity* identity = identityOf(element);
    if (!identity) return failure(AccessibilityErrorCode::invalidElement, "Not an element of AT-SPI.");
    AtspiAccessible* accessible = identity->accessible();
    if (!accessible || action != AXNames::press)
        return failure(AccessibilityErrorCode::actionUnsupported, "The element has no " + std::string(action) + ".");
    if (!start()) return failure(AccessibilityErrorCode::unavailable, kNotRunning);
    auto index = pressActionOf(accessible);
    if (!index) return failure(AccessibilityErrorCode::actionUnsupported, "The element cannot be pressed.");
    AtspiAction* iface = atspi_accessible_get_action_iface(accessible);
    if (!iface) return failure(AccessibilityErrorCode::actionUnsupported, "The element cannot be pressed.");
    GErrorBox error;
    const gboolean done = atspi_action_do_action(iface, *index, error.out());
    g_object_unref(iface);
    if (error) return error.asFailure();
    if (!done) return failure(AccessibilityErrorCode::cannotComplete, "The application refused the press.");
    return {};
}

ObserverToken AtspiAccessibility::addFocusedElementObserver(FocusHandler handler) {
    ObserverToken token = focus_->add(std::move(handler));
    if (token && !listening_ && start()) {
        // Each change is handed to the main executor; an observer removed meanwhile is skipped there.
        listening_ = FocusEvents::shared().subscribe(
            this, [&executor = mainExecutor_, observers = focus_](const FocusedElementChange& change) {
                executor.post([observers, change] { observers->notify(change); });
            });
    }
    return token;
}
bool AtspiAccessibility::removeFocusedElementObserver(ObserverToken token) {
    return focus_->remove(token);
}
ObserverToken AtspiAccessibility::addWindowDestroyedObserver(WindowDestroyedHandler handler) {
    return destroyed_.add(std::move(handler));
}
bool AtspiAccessibility::removeWindowDestroyedObserver(ObserverToken token) {
    return destroyed_.remove(token);
}

}  // namespace cvn::linux_backend
