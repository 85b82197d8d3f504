#pragma once
// The Accessibility port on Linux as one: windows (frames, titles, moving, hit testing, window-closed notices) from
// the window side, menus, the focused element and selected text from AT-SPI. Each element goes to the side that
// made it. The element of a process and the system-wide element belong to both: their attributes go to the side
// that answers them (menu bar and focused element to AT-SPI, the rest to the window side, AT-SPI when the window
// side cannot answer, except the enhanced interface that frame writes read, which is the window side's alone).
// Focus notices are AT-SPI's; window-closed notices, whole-frame writes and the focused window's frame the window
// side's.

#include <memory>

#include "CVNKit/Platform/Accessibility.hpp"

namespace cvn::linux_backend {

class LinuxAccessibility final : public Accessibility {
public:
    // `menus` is AT-SPI's side: an AtspiAccessibility, or a stand-in for it in tests.
    LinuxAccessibility(std::unique_ptr<Accessibility> windows, std::unique_ptr<Accessibility> menus);
    ~LinuxAccessibility() override;
    LinuxAccessibility(const LinuxAccessibility&) = delete;
    LinuxAccessibility& operator=(const LinuxAccessibility&) = delete;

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
    Status setFrame(const AccessibilityElement& window, const Rect& frame) override;
    void readFocusedWindowFrame(Executor& mainExecutor, FocusedWindowFrameHandler handler) override;
    ObserverToken addFocusedElementObserver(FocusHandler handler) override;
    bool removeFocusedElementObserver(ObserverToken token) override;
    ObserverToken addWindowDestroyedObserver(WindowDestroyedHandler handler) override;
    bool removeWindowDestroyedObserver(ObserverToken token) override;

    class Shared;

private:
    // The side that answers `name` on an element of both.
    Accessibility& sideFor(std::string_view name);

    std::unique_ptr<Accessibility> windows_;
    std::unique_ptr<Accessibility> menus_;
};

}  // namespace cvn::linux_backend
