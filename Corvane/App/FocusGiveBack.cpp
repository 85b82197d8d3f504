#include "Corvane/App/FocusGiveBack.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Platform/Workspace.hpp"

namespace cvn {

namespace {

bool isGone(const Error& error) {
    return error.domain == kAccessibilityErrorDomain &&
           error.code == static_cast<std::int64_t>(AccessibilityErrorCode::invalidElement);
}

}  // namespace

struct FocusGiveBack::Wait {
    std::uint64_t id = 0;
    AccessibilityElement window;
    std::function<void(Outcome)> then;
    ScopedObserver activations;
    ScopedCancellable checks;
    ScopedCancellable deadline;
};

FocusGiveBack::FocusGiveBack(Accessibility& accessibility, Workspace& workspace, Executor& executor)
    : accessibility_(accessibility), workspace_(workspace), executor_(executor) {}

FocusGiveBack::~FocusGiveBack() = default;

void FocusGiveBack::rememberActiveWindow() {
    CVN_ASSERT_CURRENT(executor_);
    remembered_ = {};
    auto application = accessibility_.attribute(accessibility_.systemWideElement(), AXNames::focusedApplication);
    if (!application || !application->element() || application->element()->isNull()) return;
    auto window = accessibility_.attribute(*application->element(), AXNames::focusedWindow);
    if (window && window->element()) remembered_ = *window->element();
}

void FocusGiveBack::forget() {
    remembered_ = {};
}

// Active: its application in front and it that application's main window. A read that finds the element gone
// says the window closed; any other failure (an application slow to answer) is "not yet".
FocusGiveBack::State FocusGiveBack::stateOf(const AccessibilityElement& window) {
    auto main = accessibility_.attribute(window, AXNames::main);
    if (!main) return isGone(main.error()) ? State::gone : State::notYet;
    if (main->boolean() != true) return State::notYet;
    auto pid = accessibility_.processIdentifier(window);
    if (!pid) return isGone(pid.error()) ? State::gone : State::notYet;
    auto front = accessibility_.attribute(accessibility_.applicationElement(*pid), AXNames::frontmost);
    return front && front->boolean() == true ? State::active : State::notYet;
}

void FocusGiveBack::giveBack(std::function<void(Outcome)> then) {
    CVN_ASSERT_CURRENT(executor_);
    auto finishNow = [&](Outcome outcome) {
        if (then) then(outcome);
    };
    const AccessibilityElement window = remembered_;
    if (window.isNull()) return finishNow(Outcome::nothingRemembered);
    State state = stateOf(window);
    if (state != State::notYet) return finishNow(state == State::active ? Outcome::active : Outcome::gone);

    // The window first, then its application, so the application comes forward with that window in front.
    if (Status raised = accessibility_.performAction(window, AXNames::raise); !raised && isGone(raised.error()))
        return finishNow(Outcome::gone);
    if (auto pid = accessibility_.processIdentifier(window))
        static_cast<void>(accessibility_.setAttribute(accessibility_.applicationElement(*pid), AXNames::frontmost,
                                                      AccessibilityValue::ofBool(true)));
    state = stateOf(window);
    if (state != State::notYet) return finishNow(state == State::active ? Outcome::active : Outcome::gone);

    auto wait = std::make_unique<Wait>();
    wait->id = ++nextWaitId_;
    wait->window = window;
    wait->then = std::move(then);
    const std::uint64_t id = wait->id;
    auto find = [this](std::uint64_t id) -> Wait* {
        for (auto& w : waits_)
            if (w->id == id) return w.get();
        return nullptr;
    };
    // Each check runs as a job of its own, never inside the port's notification.
    wait->activations = workspace_.addScopedNotificationObserver(
        WorkspaceNotificationKind::applicationActivated, [this, id, find](const WorkspaceNotification&) {
            executor_.post([this, id, find] {
                if (Wait* w = find(id)) check(w, false);
            });
        });
    wait->checks = executor_.postRepeating(
        kCheckInterval, ClockKind::continuous,
        [this, id, find] {
            if (Wait* w = find(id)) check(w, false);
        },
        Duration::zero(), FirstFire::afterInterval);
    wait->deadline = executor_.postAfter(kLongestWait, ClockKind::continuous, [this, id, find] {
        if (Wait* w = find(id)) check(w, true);
    });
    waits_.push_back(std::move(wait));
}

void FocusGiveBack::check(Wait* wait, bool last) {
    switch (stateOf(wait->window)) {
        case State::active:
            return finish(wait, Outcome::active);
        case State::gone:
            return finish(wait, Outcome::gone);
        case State::notYet:
            if (last) finish(wait, Outcome::timedOut);
            return;
    }
}

// Taken out of the list before its callback runs, which may start another wait.
void FocusGiveBack::finish(Wait* wait, Outcome outcome) {
    auto it = std::find_if(waits_.begin(), waits_.end(), [&](const auto& w) { return w.get() == wait; });
    if (it == waits_.end()) return;
    std::unique_ptr<Wait> done = std::move(*it);
    waits_.erase(it);
    if (done->then) done->then(outcome);
}

}  // namespace cvn
