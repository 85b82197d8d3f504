#include "Platform/Linux/Common/UnavailablePorts.hpp"

#include <utility>

namespace cvn::linux_backend {

namespace {

class UnavailableAccessibility final : public Accessibility {
public:
    explicit UnavailableAccessibility(std::string reason) : reason_(std::move(reason)) {}

    AccessibilityCapabilities capabilities() const override {
        return {.windows = false,
                .menus = false,
                .selectedText = false,
                .elementAtPosition = false,
                .focusChanges = false,
                .windowDestroyed = false};
    }
    AccessibilityElement applicationElement(ProcessId) override { return {}; }
    AccessibilityElement systemWideElement() override { return {}; }
    Result<AccessibilityElement> elementAtPosition(Point) override { return failure(); }
    Result<ProcessId> processIdentifier(const AccessibilityElement&) override { return failure(); }
    Result<AccessibilityValue> attribute(const AccessibilityElement&, std::string_view) override { return failure(); }
    Status setAttribute(const AccessibilityElement&, std::string_view, const AccessibilityValue&) override {
        return failure();
    }
    Result<bool> isAttributeSettable(const AccessibilityElement&, std::string_view) override { return failure(); }
    Status performAction(const AccessibilityElement&, std::string_view) override { return failure(); }
    // Taken, and never called: nothing is ever seen to change.
    ObserverToken addFocusedElementObserver(FocusHandler handler) override { return focus_.add(std::move(handler)); }
    bool removeFocusedElementObserver(ObserverToken token) override { return focus_.remove(token); }
    ObserverToken addWindowDestroyedObserver(WindowDestroyedHandler handler) override {
        return destroyed_.add(std::move(handler));
    }
    bool removeWindowDestroyedObserver(ObserverToken token) override { return destroyed_.remove(token); }

private:
    Failure<Error> failure() const {
        return fail(kAccessibilityErrorDomain, static_cast<std::int64_t>(AccessibilityErrorCode::unavailable), reason_);
    }
    std::string reason_;
    ObserverList<FocusedElementChange> focus_;
    ObserverList<WindowHash> destroyed_;
};

// No screens are known, and no change is ever reported.
class UnavailableDisplays final : public Displays {
public:
    DisplaysCapabilities capabilities() const override {
        return {.stableIdentifiers = false, .reconfigurations = false};
    }
    std::vector<DisplayScreen> screens() override { return {}; }
    std::optional<double> primaryScreenHeight() override { return std::nullopt; }
    ObserverToken addReconfigurationObserver(ReconfigurationHandler handler) override {
        return observers_.add(std::move(handler));
    }
    bool removeReconfigurationObserver(ObserverToken token) override { return observers_.remove(token); }

private:
    ObserverList<DisplayReconfiguration> observers_;
};

}  // namespace

std::unique_ptr<Accessibility> makeUnavailableAccessibility(std::string reason) {
    return std::make_unique<UnavailableAccessibility>(std::move(reason));
}

std::unique_ptr<Displays> makeUnavailableDisplays() {
    return std::make_unique<UnavailableDisplays>();
}

}  // namespace cvn::linux_backend
