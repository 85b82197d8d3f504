#include "CVNKit/Input/HyperKeyEngine.hpp"

#include <algorithm>

namespace cvn {

HyperKeyEngine::HyperKeyEngine(InputTap& tap, const Clock& clock) : tap_(tap), clock_(clock) {}

void HyperKeyEngine::updateConfig(const HyperKeyConfig& config) {
    state_.withLock([&](State& s) {
        s.config = config;
        if (!config.isEnabled) {
            s.isHyperHeld = false;
            s.usedChordWhileHeld = false;
        }
    });
}

HyperKeyConfig HyperKeyEngine::config() const {
    return state_.withLock([](const State& s) { return s.config; });
}

bool HyperKeyEngine::isHyperActive() const {
    return state_.withLock([](const State& s) { return s.isHyperHeld; });
}

std::vector<InterestItem> HyperKeyEngine::interest() const {
    HyperKeyConfig config = this->config();
    if (!config.isEnabled) return {};
    return {InterestItem::key(config.sourceKeyCode)};
}

HyperKeyVerdict HyperKeyEngine::decide(InputEventType type, std::uint16_t keyCode) {
    if (!isKeyboardEventType(type)) return HyperKeyVerdict::pass;
    const Duration now = clock_.now(ClockKind::monotonic);
    return state_.withLock([&](State& s) {
        if (!s.config.isEnabled) return HyperKeyVerdict::pass;

        if (keyCode == s.config.sourceKeyCode) {
            const bool press = type == InputEventType::keyDown || type == InputEventType::flagsChanged;
            if (press && !s.isHyperHeld) {
                s.isHyperHeld = true;
                s.usedChordWhileHeld = false;
                s.pressTimestamp = now;
                return HyperKeyVerdict::swallow;
            }
            if (type == InputEventType::keyDown) return HyperKeyVerdict::swallow;  // auto-repeat while held
            // The release: a key up, or the held key's next flags-changed event.
            const bool wasTap = !s.usedChordWhileHeld && now - s.pressTimestamp < kTapLimit;
            s.isHyperHeld = false;
            s.usedChordWhileHeld = false;
            return wasTap && s.config.tapSendsEscape ? HyperKeyVerdict::sendEscape : HyperKeyVerdict::swallow;
        }

        if (s.isHyperHeld && (type == InputEventType::keyDown || type == InputEventType::keyUp)) {
            s.usedChordWhileHeld = true;
            return HyperKeyVerdict::addHyperFlags;
        }
        return HyperKeyVerdict::pass;
    });
}

TapVerdict HyperKeyEngine::apply(HyperKeyVerdict verdict, InputEvent& event) {
    switch (verdict) {
        case HyperKeyVerdict::pass:
            return TapVerdict::pass;
        case HyperKeyVerdict::swallow:
            return TapVerdict::swallow;
        case HyperKeyVerdict::sendEscape:
            // Swallowed even when Escape could not be posted.
            postEscape();
            return TapVerdict::swallow;
        case HyperKeyVerdict::addHyperFlags:
            if (event.canChange) {
                event.modifiers |= CVNModifierFlags::hyper;
                return TapVerdict::passChanged;
            }
            if (event.canSwallow) {
                KeyboardPost copy{.keyCode = event.keyCode,
                                  .isKeyDown = event.type == InputEventType::keyDown,
                                  .flags = event.flags() | kHyperFlags,
                                  .isAutoRepeat = event.isAutoRepeat,
                                  .text = {},
                                  .tag = EventTags::hyperKey};
                if (post(copy).ok()) return TapVerdict::swallow;
            }
            return TapVerdict::pass;
    }
    return TapVerdict::pass;
}

TapVerdict HyperKeyEngine::processEvent(InputEvent& event) {
    if (event.hasTag(EventTags::hyperKey) || !isKeyboardEventType(event.type)) return TapVerdict::pass;
    return apply(decide(event.type, event.keyCode), event);
}

bool HyperKeyEngine::postEscape() {
    KeyboardPost down;
    down.keyCode = kEscapeKeyCode;
    down.tag = EventTags::hyperKey;
    if (!post(down).ok()) return false;
    KeyboardPost up = down;
    up.isKeyDown = false;
    Status released = post(up);
    if (released.ok()) return true;
    released = post(up);
    if (released.ok()) return true;
    auto reporter = state_.withLock([](const State& s) { return s.reporter; });
    if (reporter && *reporter)
        (*reporter)(Error{kHyperKeyErrorDomain, 1,
                          "Escape could not be released after a Hyper key tap: " + released.error().description});
    releaseEverythingHeld();
    return false;
}

void HyperKeyEngine::setFailureReporter(std::function<void(const Error&)> reporter) {
    auto shared = reporter ? std::make_shared<const std::function<void(const Error&)>>(std::move(reporter)) : nullptr;
    state_.withLock([&](State& s) { s.reporter = std::move(shared); });
}

std::vector<std::uint16_t> HyperKeyEngine::keysHeldDown() const {
    return state_.withLock([](const State& s) { return s.postedDown; });
}

Status HyperKeyEngine::post(const KeyboardPost& post) {
    Status status = tap_.postKeyboard(post);
    if (!status.ok()) return status;
    state_.withLock([&](State& s) {
        auto held = std::find(s.postedDown.begin(), s.postedDown.end(), post.keyCode);
        if (post.isKeyDown && held == s.postedDown.end()) s.postedDown.push_back(post.keyCode);
        if (!post.isKeyDown && held != s.postedDown.end()) s.postedDown.erase(held);
    });
    return status;
}

void HyperKeyEngine::releaseEverythingHeld() {
    // Newest first, as a chord is let go; one try each, so one broken key does not keep the others down.
    std::vector<std::uint16_t> held = keysHeldDown();
    for (auto key = held.rbegin(); key != held.rend(); ++key) {
        KeyboardPost up;
        up.keyCode = *key;
        up.isKeyDown = false;
        up.tag = EventTags::hyperKey;
        (void)post(up);
    }
}

}  // namespace cvn
