#include "CVNKit/Actions/Windows/AXWindowManager.hpp"

#include <set>
#include <string>
#include <utility>

namespace cvn {

namespace {

std::optional<AccessibilityElement> elementValue(const Result<AccessibilityValue>& value) {
    if (!value) return std::nullopt;
    auto element = value->element();
    if (!element || element->isNull()) return std::nullopt;
    return element;
}

}  // namespace

AXWindowManager::AXWindowManager(Accessibility& accessibility, Workspace& workspace, Displays& displays)
    : accessibility_(accessibility), workspace_(workspace), displays_(displays) {
    std::weak_ptr<Guarded<State>> weakState = state_;
    ObserverToken token = accessibility_.addWindowDestroyedObserver([weakState](WindowHash hash) {
        if (auto state = weakState.lock()) state->withLock([&](State& s) { s.undoFrames.erase(hash); });
    });
    if (token)
        windowDestroyed_ =
            ScopedObserver([&accessibility, token] { accessibility.removeWindowDestroyedObserver(token); });
}

AXWindowManager::~AXWindowManager() = default;

double AXWindowManager::primaryScreenHeight() {
    return ScreenCoordinateConverter::primaryScreenHeight(displays_);
}

std::optional<AccessibilityElement> AXWindowManager::focusedWindow() {
    auto front = workspace_.frontmostApplication();
    if (!front) return std::nullopt;
    auto app = accessibility_.applicationElement(front->processIdentifier);
    return elementValue(accessibility_.attribute(app, AXNames::focusedWindow));
}

std::optional<AccessibilityElement> AXWindowManager::windowUnderCursor(Point cgPoint) {
    auto hit = accessibility_.elementAtPosition(cgPoint);
    if (!hit || hit->isNull()) return focusedWindow();
    auto role = accessibility_.attribute(*hit, AXNames::role);
    if (role && role->string() == AXNames::windowRole) return *hit;
    if (auto window = elementValue(accessibility_.attribute(*hit, AXNames::window))) return window;
    return focusedWindow();
}

std::optional<Rect> AXWindowManager::axFrame(const AccessibilityElement& window) {
    auto position = accessibility_.attribute(window, AXNames::position);
    if (!position) return std::nullopt;
    auto size = accessibility_.attribute(window, AXNames::size);
    if (!size) return std::nullopt;
    auto origin = position->point();
    auto extent = size->size();
    if (!origin || !extent) return std::nullopt;
    return Rect{*origin, *extent};
}

std::optional<Rect> AXWindowManager::appKitFrame(const AccessibilityElement& window) {
    auto frame = axFrame(window);
    if (!frame) return std::nullopt;
    return ScreenCoordinateConverter::axToAppKit(*frame, primaryScreenHeight());
}

void AXWindowManager::saveUndoFrameIfNeeded(const AccessibilityElement& window) {
    WindowHash hash = window.hash();
    if (undoFrame(hash)) return;
    if (auto frame = appKitFrame(window)) recordUndoFrameIfAbsent(hash, *frame);
}

bool AXWindowManager::restorePreviousFrame(const AccessibilityElement& window) {
    auto saved = takeUndoFrame(window.hash());
    if (!saved) return false;
    return setAXFrame(ScreenCoordinateConverter::appKitToAX(*saved, primaryScreenHeight()), window);
}

bool AXWindowManager::setAppKitFrame(const Rect& appKitFrame, const AccessibilityElement& window, bool recordUndo) {
    if (recordUndo) saveUndoFrameIfNeeded(window);
    return setAXFrame(ScreenCoordinateConverter::appKitToAX(appKitFrame, primaryScreenHeight()), window);
}

bool AXWindowManager::setAXFrame(const Rect& axFrame, const AccessibilityElement& window) {
    // Applications with the enhanced interface on (what assistive tools ask for) animate or refuse frame writes.
    std::optional<AccessibilityElement> enhancedApp;
    auto pid = accessibility_.processIdentifier(window);
    if (pid && *pid != 0) {
        auto app = accessibility_.applicationElement(*pid);
        auto enhanced = accessibility_.attribute(app, AXNames::enhancedUserInterface);
        if (enhanced && enhanced->boolean() == true &&
            accessibility_.setAttribute(app, AXNames::enhancedUserInterface, AccessibilityValue::ofBool(false)))
            enhancedApp = app;
    }

    bool written = false;
    if (accessibility_.capabilities().frameWrites) {
        // One request: nothing waits for an intermediate frame the window may round or clamp on its own.
        written = accessibility_.setFrame(window, axFrame).ok();
    } else {
        auto size = AccessibilityValue::ofSize(axFrame.size);
        // The size first so the position fits on the screen, then again in case the old position had clamped it.
        bool sized = accessibility_.setAttribute(window, AXNames::size, size).ok();
        bool placed =
            accessibility_.setAttribute(window, AXNames::position, AccessibilityValue::ofPoint(axFrame.origin)).ok();
        bool resized = accessibility_.setAttribute(window, AXNames::size, size).ok();
        written = sized || placed || resized;
    }

    if (enhancedApp)
        (void)accessibility_.setAttribute(*enhancedApp, AXNames::enhancedUserInterface,
                                          AccessibilityValue::ofBool(true));
    return written;
}

bool AXWindowManager::isWindowDraggableOrMovable(const AccessibilityElement& window) {
    auto settable = accessibility_.isAttributeSettable(window, AXNames::position);
    return settable && *settable;
}

std::vector<VisibleWindow> AXWindowManager::visibleStandardWindows(std::optional<WindowHash> excludingWindowHash) {
    std::vector<VisibleWindow> result;
    std::set<WindowHash> seen;
    for (const auto& app : workspace_.runningApplications()) {
        if (app.activationPolicy != ActivationPolicy::regular || app.isHidden || app.isTerminated) continue;
        auto windows =
            accessibility_.attribute(accessibility_.applicationElement(app.processIdentifier), AXNames::windows);
        if (!windows) continue;
        auto list = windows->elements();
        if (!list) continue;
        for (const auto& window : *list) {
            WindowHash hash = window.hash();
            if (hash == excludingWindowHash || seen.contains(hash)) continue;
            if (!isWindowDraggableOrMovable(window)) continue;
            auto subrole = accessibility_.attribute(window, AXNames::subrole);
            if (subrole) {
                auto text = subrole->string();
                if (text && *text != AXNames::standardWindowSubrole) continue;
            }
            auto minimized = accessibility_.attribute(window, AXNames::minimized);
            if (minimized && minimized->boolean() == true) continue;
            auto frame = axFrame(window);
            if (!frame || frame->width() < kMinimumListedWidth || frame->height() < kMinimumListedHeight) continue;
            seen.insert(hash);
            result.push_back({hash, window, *frame});
        }
    }
    return result;
}

std::map<WindowHash, Rect> AXWindowManager::undoFramesByWindowHash() const {
    return state_->withLock([](const State& s) { return s.undoFrames; });
}

std::optional<Rect> AXWindowManager::undoFrame(WindowHash hash) const {
    return state_->withLock([&](const State& s) -> std::optional<Rect> {
        auto it = s.undoFrames.find(hash);
        if (it == s.undoFrames.end()) return std::nullopt;
        return it->second;
    });
}

bool AXWindowManager::recordUndoFrameIfAbsent(WindowHash hash, const Rect& appKitFrame) {
    return state_->withLock([&](State& s) { return s.undoFrames.emplace(hash, appKitFrame).second; });
}

std::optional<Rect> AXWindowManager::takeUndoFrame(WindowHash hash) {
    return state_->withLock([&](State& s) -> std::optional<Rect> {
        auto node = s.undoFrames.extract(hash);
        if (!node) return std::nullopt;
        return node.mapped();
    });
}

}  // namespace cvn
