#pragma once
// Port: other applications' user interface as a tree of elements (applications, windows, menus, text fields) with
// named attributes and actions. The window manager moves windows through it, the menu action walks menu bars, the
// selection bar reads selected text, the clipboard looks at the focused field's role.
//
// Elements are opaque values: equal when they stand for the same object of the desktop, however they were reached,
// and hashed to a 64-bit value that stays the same for that object as long as the program runs (a window's hash is
// what the undo map and the window listing key windows by). An element stays a valid value after its object is gone:
// it still compares and hashes, and calls on it fail with invalidElement. Holding one past the port is harmless;
// using it with another port is not meant to work (that port answers invalidElement).
//
// Rectangles and points are in event space: origin at the top left of the primary screen, y down.
//
// Without the session's Accessibility permission every read and every settable test fails with notPermitted and
// every write and action fails the same way; the application and system-wide elements can still be made.
//
// Threads: calls are made on the main thread. Each is synchronous and may wait for the target application to answer
// (up to the backend's time-out, then cannotComplete), except readFocusedWindowFrame, which never waits: its answer
// comes later on the main executor. Observers run on the main executor; they may call the port. A removed observer
// is not called after removal returns on the main thread (one already posted is skipped).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

using ProcessId = std::int32_t;
// The stable 64-bit hash of a window's element.
using WindowHash = std::int64_t;

inline constexpr const char* kAccessibilityErrorDomain = "CVNAccessibility";

enum class AccessibilityErrorCode : std::int64_t {
    notPermitted = 1,          // the session has not granted the Accessibility permission
    invalidElement = 2,        // the element is gone, was never this port's, or is the null element
    attributeUnsupported = 3,  // the element has no attribute of that name
    actionUnsupported = 4,     // the element has no action of that name
    notSettable = 5,           // the attribute exists but cannot be written
    illegalArgument = 6,       // a value of the wrong kind for the attribute
    cannotComplete = 7,        // the application did not answer, or refused
    unavailable = 8,           // this backend cannot reach the desktop's interfaces at all (see capabilities)
};

// Attribute, role and action names, as the elements carry them.
namespace AXNames {
// Attributes.
inline constexpr std::string_view role = "AXRole";
inline constexpr std::string_view subrole = "AXSubrole";
inline constexpr std::string_view title = "AXTitle";
inline constexpr std::string_view value = "AXValue";
inline constexpr std::string_view position = "AXPosition";
inline constexpr std::string_view size = "AXSize";
inline constexpr std::string_view minimized = "AXMinimized";
inline constexpr std::string_view main = "AXMain";
inline constexpr std::string_view enabled = "AXEnabled";
inline constexpr std::string_view window = "AXWindow";  // the window that contains an element
inline constexpr std::string_view windows = "AXWindows";
inline constexpr std::string_view focusedWindow = "AXFocusedWindow";
inline constexpr std::string_view focusedUIElement = "AXFocusedUIElement";
inline constexpr std::string_view focusedApplication = "AXFocusedApplication";
inline constexpr std::string_view menuBar = "AXMenuBar";
inline constexpr std::string_view children = "AXChildren";
inline constexpr std::string_view parent = "AXParent";
inline constexpr std::string_view selectedText = "AXSelectedText";
inline constexpr std::string_view enhancedUserInterface = "AXEnhancedUserInterface";
inline constexpr std::string_view frontmost = "AXFrontmost";
inline constexpr std::string_view hidden = "AXHidden";
// Roles and subroles.
inline constexpr std::string_view systemWideRole = "AXSystemWide";
inline constexpr std::string_view applicationRole = "AXApplication";
inline constexpr std::string_view windowRole = "AXWindow";
inline constexpr std::string_view standardWindowSubrole = "AXStandardWindow";
inline constexpr std::string_view dialogSubrole = "AXDialog";
inline constexpr std::string_view menuBarRole = "AXMenuBar";
inline constexpr std::string_view menuBarItemRole = "AXMenuBarItem";
inline constexpr std::string_view menuRole = "AXMenu";
inline constexpr std::string_view menuItemRole = "AXMenuItem";
inline constexpr std::string_view textFieldRole = "AXTextField";
inline constexpr std::string_view textAreaRole = "AXTextArea";
inline constexpr std::string_view secureTextFieldRole = "AXSecureTextField";  // a password field
inline constexpr std::string_view buttonRole = "AXButton";
// Actions.
inline constexpr std::string_view press = "AXPress";
inline constexpr std::string_view raise = "AXRaise";
}  // namespace AXNames

// One object of another application's interface, or the null element (no object).
class AccessibilityElement {
public:
    // What a backend keeps to find the object again. Two identities of one object must be equal and hash alike.
    class Identity {
    public:
        virtual ~Identity() = default;
        virtual bool equals(const Identity& other) const = 0;
        virtual std::int64_t hash() const = 0;
    };

    AccessibilityElement() = default;
    explicit AccessibilityElement(std::shared_ptr<const Identity> identity) : identity_(std::move(identity)) {}

    bool isNull() const { return !identity_; }
    explicit operator bool() const { return !isNull(); }
    // 0 for the null element.
    std::int64_t hash() const { return identity_ ? identity_->hash() : 0; }
    // For the backend that made it.
    const Identity* identity() const { return identity_.get(); }

    friend bool operator==(const AccessibilityElement& a, const AccessibilityElement& b) {
        if (!a.identity_ || !b.identity_) return !a.identity_ && !b.identity_;
        return a.identity_ == b.identity_ || a.identity_->equals(*b.identity_);
    }

private:
    std::shared_ptr<const Identity> identity_;
};

struct AccessibilityElementHash {
    std::size_t operator()(const AccessibilityElement& element) const {
        return static_cast<std::size_t>(element.hash());
    }
};

// An attribute's value. Readers must tell the kinds apart: a title that is a number is not a title.
class AccessibilityValue {
public:
    enum class Kind { noValue, element, elementList, string, boolean, point, size, other };
    // A value of a kind this port does not decode (a number, a range, a date…), described for logs and tests.
    struct Other {
        std::string description;
        bool operator==(const Other&) const = default;
    };

    AccessibilityValue() = default;  // no value
    static AccessibilityValue ofElement(AccessibilityElement element) { return {std::move(element)}; }
    static AccessibilityValue ofElements(std::vector<AccessibilityElement> elements) { return {std::move(elements)}; }
    static AccessibilityValue ofString(std::string text) { return {std::move(text)}; }
    static AccessibilityValue ofBool(bool flag) { return {flag}; }
    static AccessibilityValue ofPoint(Point point) { return {point}; }
    static AccessibilityValue ofSize(Size size) { return {size}; }
    static AccessibilityValue ofOther(std::string description) { return {Other{std::move(description)}}; }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool hasValue() const { return kind() != Kind::noValue; }

    // The value when it is of that kind; nothing otherwise.
    std::optional<AccessibilityElement> element() const { return get<AccessibilityElement>(); }
    std::optional<std::vector<AccessibilityElement>> elements() const {
        return get<std::vector<AccessibilityElement>>();
    }
    std::optional<std::string> string() const { return get<std::string>(); }
    std::optional<bool> boolean() const { return get<bool>(); }
    std::optional<Point> point() const { return get<Point>(); }
    std::optional<Size> size() const { return get<Size>(); }

    bool operator==(const AccessibilityValue&) const = default;

private:
    using Storage = std::variant<std::monostate, AccessibilityElement, std::vector<AccessibilityElement>, std::string,
                                 bool, Point, Size, Other>;
    template <class T>
    AccessibilityValue(T value) : storage_(std::in_place_type<T>, std::move(value)) {}
    template <class T>
    std::optional<T> get() const {
        if (const T* v = std::get_if<T>(&storage_)) return *v;
        return std::nullopt;
    }

    Storage storage_;
};
static_assert(static_cast<int>(AccessibilityValue::Kind::other) == 7);

struct AccessibilityCapabilities {
    bool windows = true;            // windows of applications: frames, titles, minimized state, moving and resizing
    bool menus = true;              // menu bars and their items, pressable
    bool selectedText = true;       // the focused element and its selected text
    bool elementAtPosition = true;  // hit testing; without it elementAtPosition always fails
    bool focusChanges = true;       // focused-element notifications
    bool windowDestroyed = true;    // window-destroyed notifications
    // A window's whole frame written in one request (setFrame); without it a frame is written as its size and its
    // position apart, and setFrame fails.
    bool frameWrites = false;

    bool operator==(const AccessibilityCapabilities&) const = default;
};

// The focused element changed (another field, another window, another application).
struct FocusedElementChange {
    AccessibilityElement element;     // null when nothing has the focus
    std::optional<std::string> role;  // its role when it has a string one (secureTextFieldRole for a password field)
    std::optional<ProcessId> processIdentifier;

    bool operator==(const FocusedElementChange&) const = default;
};

// The window with the keyboard focus and its frame, as one reading.
struct FocusedWindowFrame {
    AccessibilityElement window;  // the null element when no window has the focus
    std::optional<Rect> frame;    // event space; nothing when it cannot be read

    bool operator==(const FocusedWindowFrame&) const = default;
};

class Accessibility {
public:
    using FocusHandler = std::function<void(const FocusedElementChange&)>;
    using WindowDestroyedHandler = std::function<void(WindowHash)>;
    // A reading, or why there is none: cannotComplete when the desktop did not answer in time.
    using FocusedWindowFrameHandler = std::function<void(Result<FocusedWindowFrame>)>;

    virtual ~Accessibility() = default;

    virtual AccessibilityCapabilities capabilities() const = 0;

    // The element of an application's process; an element even for a process that does not exist (calls on it fail).
    virtual AccessibilityElement applicationElement(ProcessId pid) = 0;
    // The element of the whole desktop: its focused element and focused application.
    virtual AccessibilityElement systemWideElement() = 0;
    // The topmost element at a point in event space; the null element when there is nothing at the point.
    virtual Result<AccessibilityElement> elementAtPosition(Point point) = 0;
    // The process the element belongs to.
    virtual Result<ProcessId> processIdentifier(const AccessibilityElement& element) = 0;

    // An attribute's value, of whatever kind it has; an attribute that exists but is empty reads as no value.
    virtual Result<AccessibilityValue> attribute(const AccessibilityElement& element, std::string_view name) = 0;
    // Writes an attribute; the application may adjust what it accepts (a window keeps its minimum size), and the
    // write still succeeds.
    virtual Status setAttribute(const AccessibilityElement& element, std::string_view name,
                                const AccessibilityValue& value) = 0;
    virtual Result<bool> isAttributeSettable(const AccessibilityElement& element, std::string_view name) = 0;
    virtual Status performAction(const AccessibilityElement& element, std::string_view action) = 0;
    // Moves and resizes a window at once, where capabilities().frameWrites says the backend can; as with the
    // attributes, the application may adjust the size (to its minimum, or to whole steps such as a terminal's
    // character cells) and the write still succeeds.
    virtual Status setFrame(const AccessibilityElement& window, const Rect& frame) {
        (void)window;
        (void)frame;
        return fail(kAccessibilityErrorDomain, static_cast<std::int64_t>(AccessibilityErrorCode::actionUnsupported),
                    "This desktop writes a window's size and position apart.");
    }

    // Each focus change, on the main executor, until removed.
    [[nodiscard]] virtual ObserverToken addFocusedElementObserver(FocusHandler handler) = 0;
    virtual bool removeFocusedElementObserver(ObserverToken token) = 0;
    // Each window that closed (or whose application ended), by its hash, on the main executor, until removed.
    [[nodiscard]] virtual ObserverToken addWindowDestroyedObserver(WindowDestroyedHandler handler) = 0;
    virtual bool removeWindowDestroyedObserver(ObserverToken token) = 0;

    // The focused application's focused window and its frame, read without holding the caller: the handler runs
    // once, later, on `mainExecutor` (never inside the call). A backend whose reads may wait on the desktop reads
    // elsewhere with a bound of its own; this one reads at once through the attributes and posts the answer.
    virtual void readFocusedWindowFrame(Executor& mainExecutor, FocusedWindowFrameHandler handler) {
        if (!handler) return;
        Result<FocusedWindowFrame> reading = readFocusedWindowFrameNow();
        mainExecutor.post(
            [handler = std::move(handler), reading = std::move(reading)]() mutable { handler(std::move(reading)); });
    }

    // The focused element's role: a string, or nothing (no focused element, no string role, no permission).
    std::optional<std::string> focusedElementRole() {
        auto focused = attribute(systemWideElement(), AXNames::focusedUIElement);
        if (!focused) return std::nullopt;
        auto element = focused->element();
        if (!element || element->isNull()) return std::nullopt;
        auto role = attribute(*element, AXNames::role);
        return role ? role->string() : std::nullopt;
    }

protected:
    // The reading through the attributes, on the calling thread: the system-wide element's focused application,
    // its focused window, that window's position and size.
    Result<FocusedWindowFrame> readFocusedWindowFrameNow() {
        auto application = attribute(systemWideElement(), AXNames::focusedApplication);
        if (!application) return fail(application.error());
        auto app = application->element();
        if (!app || app->isNull()) return FocusedWindowFrame{};
        auto focused = attribute(*app, AXNames::focusedWindow);
        if (!focused) return fail(focused.error());
        auto window = focused->element();
        if (!window || window->isNull()) return FocusedWindowFrame{};
        FocusedWindowFrame reading{*window, std::nullopt};
        auto position = attribute(*window, AXNames::position);
        if (!position || !position->point()) return reading;
        auto size = attribute(*window, AXNames::size);
        if (size && size->size()) reading.frame = Rect{*position->point(), *size->size()};
        return reading;
    }
};

}  // namespace cvn
