#pragma once
// The menu and focus side of the Accessibility port through AT-SPI2 (libatspi): an application's menu bar and the
// items under it by their titles, pressable; the focused element, its role and its selected text. Windows (frames,
// moving, hit testing) are the window side's; this backend answers none of them.
//
// Elements stand for AT-SPI objects (equal by the application's bus name and the object's path), for the element of
// a process, for the system-wide element, and for the PRIMARY selection when no accessible application has the
// focus. Password fields (the password-text role) are never read: their value and selected text are refused, and
// the PRIMARY selection is not read in their place. Where AT-SPI gives no selection, the PRIMARY selection is read.
// Menus read as menu bar, item, menu, items, whatever the toolkit: a GTK 3 item that opens a menu holds the menu's
// items itself, and its one child here is an element standing for that menu (role AXMenu, no title).
//
// AT-SPI is started at the first call, on the calling thread (the main thread, as the port says); calls wait for
// the application up to the time-out. Focus changes of every application on the bus are followed from the first
// focus observer on, starting with where the focus is then (a field focused before anyone listened counts too): an
// element's focused state, and a window's activation, which brings its focused element. Each is reported with the
// element's role and process only, a password field's text never read; they arrive on a thread of AT-SPI's own and
// are handed to the main executor. Focus leaving for a window AT-SPI does not see reads as no focused element.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Platform/Accessibility.hpp"

namespace cvn::linux_backend {

struct AtspiAccessibilityOptions {
    // How long one call waits for an application.
    std::chrono::milliseconds timeout{2000};
    // Reads the PRIMARY selection; none: there is no fallback.
    std::function<std::optional<std::string>()> primarySelection;
};

class AtspiAccessibility final : public Accessibility {
public:
    explicit AtspiAccessibility(Executor& mainExecutor, AtspiAccessibilityOptions options = {});
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    // Whether the element is one of this backend's.
    static bool owns(const AccessibilityElement& element);

    AccessibilityCapabilities capabilities() const override;
    AccessibilityElement applicationElement(ProcessId pid) override;
    AccessibilityElement systemWideElement() override;
    Result<AccessibilityElement> elementAtPosition(Point point) override;
    Result<ProcessId> processIdentifier(const AccessibilityElement& element) override;
    Result<AccessibilityValue> attribute(const AccessibilityElement& element, std::string_view name) override;
    Status setAttribute(const AccessibilityElement& element, std::string_view name,
                        const AccessibilityValue& value) override;
    Result<bool> isAttributeSettable(const AccessibilityElement& element, std::string_view name) override;
    Status performAction(const AccessibilityElement& element, std::string_view action) override;
    ObserverToken addFocusedElementObserver(FocusHandler handler) override;
    bool removeFocusedElementObserver(ObserverToken token) override;
    ObserverToken addWindowDestroyedObserver(WindowDestroyedHandler handler) override;
    bool removeWindowDestroyedObserver(ObserverToken token) override;

    class Identity;

private:
    bool start();
    Result<AccessibilityValue> selectedText(const Identity& identity);
    Result<AccessibilityValue> primaryFallback();

    Executor& mainExecutor_;
    AtspiAccessibilityOptions options_;
    using FocusList = ObserverList<FocusedElementChange>;
    std::shared_ptr<FocusList> focus_ = std::make_shared<FocusList>();
    bool listening_ = false;  // main thread only
    ObserverList<WindowHash> destroyed_;
};

}  // namespace cvn::linux_backend
