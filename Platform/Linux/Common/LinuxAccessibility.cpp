#include "Platform/Linux/Common/LinuxAccessibility.hpp"

#include <utility>

#include "Platform/Linux/Session/AtspiAccessibility.hpp"

namespace cvn::linux_backend {

// An element both sides stand for: a process's application, or the whole desktop.
class LinuxAccessibility::Shared final : public AccessibilityElement::Identity {
public:
    Shared(AccessibilityElement windows, AccessibilityElement menus, std::optional<ProcessId> pid)
        : windows_(std::move(windows)), menus_(std::move(menus)), pid_(pid) {}

    const AccessibilityElement& windows() const { return windows_; }
    const AccessibilityElement& menus() const { return menus_; }
    std::optional<ProcessId> pid() const { return pid_; }

    bool equals(const AccessibilityElement::Identity& other) const override {
        auto* that = dynamic_cast<const Shared*>(&other);
        return that && that->pid_ == pid_;
    }
    // The window side's hash when it has the element, so windows and applications hash as that side says.
    std::int64_t hash() const override { return windows_ ? windows_.hash() : menus_.hash(); }

private:
    AccessibilityElement windows_;
    AccessibilityElement menus_;
    std::optional<ProcessId> pid_;  // none: the system-wide element
};

namespace {

const LinuxAccessibility::Shared* sharedOf(const AccessibilityElement& element) {
    return dynamic_cast<const LinuxAccessibility::Shared*>(element.identity());
}

bool isMenuOrFocusAttribute(std::string_view name) {
    return name == AXNames::menuBar || name == AXNames::focusedUIElement || name == AXNames::selectedText;
}

// What frame writes read of an application: the window side's alone, so a write never waits on the
// accessibility bus (which walks its registry to find the process).
bool isWindowSideOnlyAttribute(std::string_view name) {
    return name == AXNames::enhancedUserInterface;
}

}  // namespace

LinuxAccessibility::LinuxAccessibility(std::unique_ptr<Accessibility> windows, std::unique_ptr<Accessibility> menus)
    : windows_(std::move(windows)), menus_(std::move(menus)) {}

LinuxAccessibility::~LinuxAccessibility() = default;

AccessibilityCapabilities LinuxAccessibility::capabilities() const {
    const AccessibilityCapabilities windows = windows_->capabilities();
    const AccessibilityCapabilities menus = menus_->capabilities();
    return {.windows = windows.windows,
            .menus = menus.menus,
            .selectedText = menus.selectedText,
            .elementAtPosition = windows.elementAtPosition,
            .focusChanges = menus.focusChanges,
            .windowDestroyed = windows.windowDestroyed,
            .frameWrites = windows.frameWrites};
}

AccessibilityElement LinuxAccessibility::applicationElement(ProcessId pid) {
    return AccessibilityElement(
        std::make_shared<const Shared>(windows_->applicationElement(pid), menus_->applicationElement(pid), pid));
}

AccessibilityElement LinuxAccessibility::systemWideElement() {
    return AccessibilityElement(
        std::make_shared<const Shared>(windows_->systemWideElement(), menus_->systemWideElement(), std::nullopt));
}

Result<AccessibilityElement> LinuxAccessibility::elementAtPosition(Point point) {
    return windows_->elementAtPosition(point);
}

Accessibility& LinuxAccessibility::sideFor(std::string_view name) {
    return isMenuOrFocusAttribute(name) ? static_cast<Accessibility&>(*menus_) : *windows_;
}

Result<ProcessId> LinuxAccessibility::processIdentifier(const AccessibilityElement& element) {
    if (const Shared* shared = sharedOf(element)) {
        if (shared->pid()) return *shared->pid();
        return windows_->processIdentifier(shared->windows());
    }
    if (AtspiAccessibility::owns(element)) return menus_->processIdentifier(element);
    return windows_->processIdentifier(element);
}

Result<AccessibilityValue> LinuxAccessibility::attribute(const AccessibilityElement& element, std::string_view name) {
    const Shared* shared = sharedOf(element);
    if (!shared) {
        if (AtspiAccessibility::owns(element)) return menus_->attribute(element, name);
        return windows_->attribute(element, name);
    }
    if (isMenuOrFocusAttribute(name)) return menus_->attribute(shared->menus(), name);
    auto value = windows_->attribute(shared->windows(), name);
    if (!value && !isWindowSideOnlyAttribute(name)) {
        auto fromMenus = menus_->attribute(shared->menus(), name);
        if (!fromMenus) return value;
        value = std::move(fromMenus);
    }
    if (name == AXNames::focusedApplication && value) {
        // Either side's application element: the one of both, by its process.
        auto focused = value->element();
        if (focused && !focused->isNull()) {
            Result<ProcessId> pid = AtspiAccessibility::owns(*focused) ? menus_->processIdentifier(*focused)
                                                                       : windows_->processIdentifier(*focused);
            if (pid) return AccessibilityValue::ofElement(applicationElement(*pid));
        }
    }
    return value;
}

Status LinuxAccessibility::setAttribute(const AccessibilityElement& element, std::string_view name,
                                        const AccessibilityValue& value) {
    if (const Shared* shared = sharedOf(element)) {
        Accessibility& side = sideFor(name);
        return side.setAttribute(&side == windows_.get() ? shared->windows() : shared->menus(), name, value);
    }
    if (AtspiAccessibility::owns(element)) return menus_->setAttribute(element, name, value);
    return windows_->setAttribute(element, name, value);
}

Result<bool> LinuxAccessibility::isAttributeSettable(const AccessibilityElement& element, std::string_view name) {
    if (const Shared* shared = sharedOf(element)) {
        Accessibility& side = sideFor(name);
        return side.isAttributeSettable(&side == windows_.get() ? shared->windows() : shared->menus(), name);
    }
    if (AtspiAccessibility::owns(element)) return menus_->isAttributeSettable(element, name);
    return windows_->isAttributeSettable(element, name);
}

Status LinuxAccessibility::performAction(const AccessibilityElement& element, std::string_view action) {
    if (const Shared* shared = sharedOf(element)) return windows_->performAction(shared->windows(), action);
    if (AtspiAccessibility::owns(element)) return menus_->performAction(element, action);
    return windows_->performAction(element, action);
}

Status LinuxAccessibility::setFrame(const AccessibilityElement& window, const Rect& frame) {
    if (AtspiAccessibility::owns(window)) return menus_->setFrame(window, frame);
    if (const Shared* shared = sharedOf(window)) return windows_->setFrame(shared->windows(), frame);
    return windows_->setFrame(window, frame);
}

void LinuxAccessibility::readFocusedWindowFrame(Executor& mainExecutor, FocusedWindowFrameHandler handler) {
    windows_->readFocusedWindowFrame(mainExecutor, std::move(handler));
}

ObserverToken LinuxAccessibility::addFocusedElementObserver(FocusHandler handler) {
    return menus_->addFocusedElementObserver(std::move(handler));
}
bool LinuxAccessibility::removeFocusedElementObserver(ObserverToken token) {
    return menus_->removeFocusedElementObserver(token);
}
ObserverToken LinuxAccessibility::addWindowDestroyedObserver(WindowDestroyedHandler handler) {
    return windows_->addWindowDestroyedObserver(std::move(handler));
}
bool LinuxAccessibility::removeWindowDestroyedObserver(ObserverToken token) {
    return windows_->removeWindowDestroyedObserver(token);
}

}  // namespace cvn::linux_backend
