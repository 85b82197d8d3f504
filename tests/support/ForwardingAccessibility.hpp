#pragma once
// An Accessibility port that hands every call to another one; a test derives from it and overrides only the calls
// it changes or watches.

#include "CVNKit/Platform/Accessibility.hpp"

namespace cvn::test {

class ForwardingAccessibility : public Accessibility {
public:
    // The inner port must outlive this one.
    explicit ForwardingAccessibility(Accessibility& inner) : inner_(inner) {}

    AccessibilityCapabilities capabilities() const override { return inner_.capabilities(); }
    AccessibilityElement applicationElement(ProcessId pid) override { return inner_.applicationElement(pid); }
    AccessibilityElement systemWideElement() override { return inner_.systemWideElement(); }
    Result<AccessibilityElement> elementAtPosition(Point point) override { return inner_.elementAtPosition(point); }
    Result<ProcessId> processIdentifier(const AccessibilityElement& e) override { return inner_.processIdentifier(e); }
    Result<AccessibilityValue> attribute(const AccessibilityElement& e, std::string_view name) override {
        return inner_.attribute(e, name);
    }
    Status setAttribute(const AccessibilityElement& e, std::string_view name, const AccessibilityValue& v) override {
        return inner_.setAttribute(e, name, v);
    }
    Result<bool> isAttributeSettable(const AccessibilityElement& e, std::string_view name) override {
        return inner_.isAttributeSettable(e, name);
    }
    Status performAction(const AccessibilityElement& e, std::string_view action) override {
        return inner_.performAction(e, action);
    }
    void readFocusedWindowFrame(Executor& mainExecutor, FocusedWindowFrameHandler h) override {
        inner_.readFocusedWindowFrame(mainExecutor, std::move(h));
    }
    ObserverToken addFocusedElementObserver(FocusHandler h) override {
        return inner_.addFocusedElementObserver(std::move(h));
    }
    bool removeFocusedElementObserver(ObserverToken t) override { return inner_.removeFocusedElementObserver(t); }
    ObserverToken addWindowDestroyedObserver(WindowDestroyedHandler h) override {
        return inner_.addWindowDestroyedObserver(std::move(h));
    }
    bool removeWindowDestroyedObserver(ObserverToken t) override { return inner_.removeWindowDestroyedObserver(t); }

protected:
    Accessibility& inner() const { return inner_; }

private:
    Accessibility& inner_;
};

}  // namespace cvn::test
