#include "CVNKit/Input/CGEventTapManager.hpp"

#include <utility>

#include "CVNKit/Input/MouseButtonEngine.hpp"

namespace cvn {

namespace {

constexpr std::uint16_t kKeyReturn = 36;
constexpr std::uint16_t kKeyTab = 48;
constexpr std::uint16_t kKeyDelete = 51;
constexpr std::uint16_t kKeyEscape = 53;

bool clearsSequenceBuffer(std::uint16_t keyCode) {
    return keyCode == kKeyReturn || keyCode == kKeyTab || keyCode == kKeyEscape ||
           (keyCode >= 123 && keyCode <= 126);
}

}  // namespace

std::shared_ptr<CGEventTapManager> CGEventTapManager::create(Services services, Callbacks callbacks) {
    return std::make_shared<CGEventTapManager>(Passkey{}, services, std::move(callbacks));
}

CGEventTapManager::CGEventTapManager(Passkey, Services services, Callbacks callbacks)
    : tap_(services.tap),
      state_(std::make_shared<Guarded<State>>()),
      ownScrollQueue_(services.scrollTicks ? nullptr : std::make_unique<SerialQueue>(ScrollEngine::kQueueLabel)),
      scrollEngine_(services.scrollTicks ? *services.scrollTicks : *ownScrollQueue_, services.tap),
      hyperKeyEngine_(services.tap, services.clock),
      keyboardEngine_(services.executor, [weakState = std::weak_ptr<Guarded<State>>(state_)](const TriggerRule& rule) {
          auto state = weakState.lock();
          if (!state) return;
          auto callbacks = state->withLock([](const State& s) { return s.callbacks; });
          if (callbacks && callbacks->onTriggerRule) callbacks->onTriggerRule(rule);
      }) {
    state_->withLock([&](State& s) { s.callbacks = std::make_shared<const Callbacks>(std::move(callbacks)); });
}

CGEventTapManager::~CGEventTapManager() {
    // The tap goes first, so no event reaches the engines while they go; inside the tap's own callback it goes
    // when that call returns (the port's promise), so this cannot wait on itself.
    auto tap = state_->withLock([](State& s) { return std::exchange(s.tap, nullptr); });
    tap.reset();
    scrollEngine_.stop();
}

bool CGEventTapManager::start() {
    std::shared_ptr<const Callbacks> callbacks;
    bool running = false;
    {
        // Overlapping calls wait here, then find the tap the first one made. The report comes after, so a receiver
        // may call start() or stop() again.
        std::lock_guard lifecycle(lifecycle_);
        if (isRunning()) return true;
        scrollEngine_.start();

        std::weak_ptr<CGEventTapManager> weakSelf = weak_from_this();
        auto created = tap_.createTap(kEventMask, [weakSelf](InputEvent& event) {
            auto self = weakSelf.lock();
            return self ? self->handleEvent(event) : TapVerdict::pass;
        });
        if (!created) {
            callbacks = state_->withLock([&](State& s) {
                s.lastError = created.error();
                return s.callbacks;
            });
        } else {
            std::shared_ptr<ActiveTap> tap = std::move(created).value();
            callbacks = state_->withLock([&](State& s) {
                s.tap = std::move(tap);
                s.lastError.reset();
                return s.callbacks;
            });
            refreshInterest();
            running = true;
        }
    }
    if (callbacks->onTapStatusChanged) callbacks->onTapStatusChanged(running);
    return running;
}

void CGEventTapManager::stop() {
    std::lock_guard lifecycle(lifecycle_);
    scrollEngine_.stop();
    auto tap = state_->withLock([](State& s) {
        s.refused.clear();
        s.partlyRefused.clear();
        return std::exchange(s.tap, nullptr);
    });
    tap.reset();
}

bool CGEventTapManager::isRunning() const {
    return state_->withLock([](const State& s) { return s.tap != nullptr; });
}

namespace {

// Splits a backend's answers into what it could not take at all and what it took in some lock states only.
void sortAnswers(const std::vector<InterestAnswer>& answers, std::vector<InterestItem>& refused,
                 std::vector<InterestAnswer>& partlyRefused) {
    refused.clear();
    partlyRefused.clear();
    for (const auto& answer : answers) {
        if (!answer.granted)
            refused.push_back(answer.item);
        else if (!answer.refusedLockStates.empty())
            partlyRefused.push_back(answer);
    }
}

}  // namespace

CGEventTapManager::TapStatus CGEventTapManager::status() const {
    auto [status, tap] = state_->withLock([](const State& s) {
        return std::pair{TapStatus{s.tap != nullptr, s.lastError, s.refused, s.partlyRefused}, s.tap};
    });
    // A backend that retries what it was refused answers anew; asked outside the lock.
    if (tap)
        if (auto answers = tap->currentAnswers()) sortAnswers(*answers, status.refused, status.partlyRefused);
    return status;
}

void CGEventTapManager::updateCallbacks(const std::function<void(Callbacks&)>& change) {
    state_->withLock([&](State& s) {
        Callbacks copy = *s.callbacks;
        change(copy);
        s.callbacks = std::make_shared<const Callbacks>(std::move(copy));
    });
}

void CGEventTapManager::updateRules(std::vector<TriggerRule> rules) {
    updateRuleSet(RuleSet(std::move(rules)));  // title patterns compiled outside the lock
}

void CGEventTapManager::updateRuleSet(RuleSet rules) {
    state_->withLock([&](State& s) { s.rules = std::move(rules); });
    refreshInterest();
}

RuleSet CGEventTapManager::currentRules() const {
    return state_->withLock([](const State& s) { return s.rules; });
}

void CGEventTapManager::updateEngineEnabled(bool enabled) {
    state_->withLock([&](State& s) { s.isEnabled = enabled; });
}

void CGEventTapManager::updateContext(ContextSnapshot context) {
    auto shared = std::make_shared<const ContextSnapshot>(std::move(context));
    state_->withLock([&](State& s) { s.activeContext = std::move(shared); });
}

void CGEventTapManager::setShortcutRecording(bool recording) {
    state_->withLock([&](State& s) { s.isRecordingShortcut = recording; });
    keyboardEngine_.setRecordingMode(recording);
    refreshInterest();
}

void CGEventTapManager::updateHyperKeyConfig(const HyperKeyConfig& config) {
    hyperKeyEngine_.updateConfig(config);
    refreshInterest();
}

void CGEventTapManager::updateScrollConfig(const ScrollConfig& config) {
    scrollEngine_.updateConfig(config);
    refreshInterest();
}

void CGEventTapManager::updateEdgeSliders(const EdgeSlidersConfig& config, std::vector<ScreenEdgeBounds> screens) {
    edgeSliderEngine_.update(config, std::move(screens));
    refreshInterest();
}

std::vector<InterestItem> CGEventTapManager::currentInterest() const {
    auto [rules, recording] = state_->withLock([](const State& s) { return std::pair{s.rules, s.isRecordingShortcut}; });
    std::vector<InterestItem> items;
    auto add = [&items](const InterestItem& item) {
        for (const auto& existing : items) {
            if (existing == item) return;
        }
        items.push_back(item);
    };
    if (recording) {
        add(InterestItem::wholeKeyboard());
        for (std::int64_t button = 2; button <= 6; ++button) add(InterestItem::anyMouseButton(button));
    }
    for (const auto& item : KeyboardMatcher::interest(rules)) add(item);
    for (const auto& item : MouseButtonMatcher::interest(rules)) add(item);
    for (const auto& item : hyperKeyEngine_.interest()) add(item);
    for (const auto& item : edgeSliderEngine_.interest()) add(item);
    for (const auto& item : scrollEngine_.interest()) add(item);
    return items;
}

void CGEventTapManager::refreshInterest() {
    // One declaration at a time, so the last update is the one in force.
    std::lock_guard order(interestLock_);
    auto tap = state_->withLock([](const State& s) { return s.tap; });
    if (!tap) return;
    auto answers = tap->setInterest(currentInterest());
    std::vector<InterestItem> refused;
    std::vector<InterestAnswer> partlyRefused;
    sortAnswers(answers, refused, partlyRefused);
    state_->withLock([&](State& s) {
        if (s.tap != tap) return;
        s.refused = std::move(refused);
        s.partlyRefused = std::move(partlyRefused);
    });
}

CGEventTapManager::Snapshot CGEventTapManager::snapshot() const {
    return state_->withLock([](const State& s) {
        return Snapshot{s.isEnabled, s.rules, s.activeContext, s.isRecordingShortcut, s.callbacks};
    });
}

void CGEventTapManager::fire(const Snapshot& s, const TriggerRule& rule) const {
    if (s.callbacks->onTriggerRule) s.callbacks->onTriggerRule(rule);
}

TapVerdict CGEventTapManager::handleEvent(InputEvent& event) {
    if (isTapNotification(event.type)) {
        auto tap = state_->withLock([](const State& s) { return s.tap; });
        if (!tap) return TapVerdict::pass;
        auto failure = tap->failure();
        if (!failure) {
            tap->setEnabled(true);
            return TapVerdict::pass;
        }
        // Stopped for good: the tap goes (once this call returns) and the application hears why; start() tries
        // again.
        auto callbacks = state_->withLock([&](State& s) -> std::shared_ptr<const Callbacks> {
            if (s.tap != tap) return nullptr;
            s.tap.reset();
            s.lastError = std::move(*failure);
            s.refused.clear();
            s.partlyRefused.clear();
            return s.callbacks;
        });
        if (callbacks && callbacks->onTapStatusChanged) callbacks->onTapStatusChanged(false);
        return TapVerdict::pass;
    }

    const Snapshot s = snapshot();
    const Callbacks& cb = *s.callbacks;
    const CVNModifierFlags modifiers = event.modifiers;

    if (s.isRecording) {
        if (event.type == InputEventType::otherMouseDown) {
            if (auto button = MouseButtonMatcher::buttonType(event.buttonNumber)) {
                if (cb.onMouseButtonRecorded) cb.onMouseButtonRecorded(*button, modifiers);
                return TapVerdict::swallow;
            }
        } else if (event.type == InputEventType::keyDown) {
            KeyboardShortcutSpec spec{event.keyCode, modifiers, KeyCodeDisplay::label(event.keyCode),
                                      KeyPressMode::singlePress};
            if (cb.onShortcutRecorded) cb.onShortcutRecorded(spec);
            return TapVerdict::swallow;
        }
    }
    if (!s.isEnabled) return TapVerdict::pass;

    auto swallowIf = [](bool swallow) { return swallow ? TapVerdict::swallow : TapVerdict::pass; };
    switch (event.type) {
        case InputEventType::leftMouseDown:
            if (cb.onClearKeySequenceBuffer) cb.onClearKeySequenceBuffer();
            if (cb.onMouseDown) cb.onMouseDown(event.location, event.flags());
            return TapVerdict::pass;
        case InputEventType::leftMouseUp:
            return swallowIf(cb.onMouseUp && cb.onMouseUp(event.type, event.location, event.flags()));
        case InputEventType::rightMouseDown:
        case InputEventType::rightMouseUp:
        case InputEventType::rightMouseDragged:
            return swallowIf(cb.onRightMouseDrag && cb.onRightMouseDrag(event.type, event.location));
        case InputEventType::mouseMoved:
            if (cb.onMouseMoved) cb.onMouseMoved(event.location, event.flags());
            return TapVerdict::pass;
        case InputEventType::leftMouseDragged:
            return swallowIf(cb.onMouseDragged && cb.onMouseDragged(event.type, event.location, event.flags()));
        case InputEventType::keyDown:
        case InputEventType::keyUp:
        case InputEventType::flagsChanged:
            return routeKey(event, s);
        case InputEventType::scrollWheel:
            return routeScroll(event, s);
        case InputEventType::otherMouseDown:
            return routeOtherMouseDown(event, s);
        default:
            return TapVerdict::pass;
    }
}

TapVerdict CGEventTapManager::routeKey(InputEvent& event, const Snapshot& s) {
    const Callbacks& cb = *s.callbacks;
    bool changed = false;
    if (!event.hasTag(EventTags::hyperKey)) {
        const TapVerdict verdict = hyperKeyEngine_.apply(hyperKeyEngine_.decide(event.type, event.keyCode), event);
        if (verdict == TapVerdict::swallow) return TapVerdict::swallow;
        changed = verdict == TapVerdict::passChanged;
    }
    const TapVerdict passing = changed ? TapVerdict::passChanged : TapVerdict::pass;

    // Keystrokes of action steps are the program's own: they must not feed the typed sequences or fire rules, or
    // a rule that sends its own chord would fire itself forever.
    if (event.hasTag(EventTags::action)) return passing;

    CVNModifierFlags modifiers = event.modifiers;
    if (hyperKeyEngine_.isHyperActive()) modifiers |= CVNModifierFlags::hyper;

    if (event.type == InputEventType::keyDown && !event.isAutoRepeat) {
        if (auto typed = extractPrintableCharacter(event, modifiers)) {
            if (cb.onTypedCharacter) cb.onTypedCharacter(*typed);
        } else if (event.keyCode == kKeyDelete) {
            if (cb.onTypedCharacter) cb.onTypedCharacter(std::string(1, '\b'));
        } else if (clearsSequenceBuffer(event.keyCode)) {
            if (cb.onClearKeySequenceBuffer) cb.onClearKeySequenceBuffer();
        }
    }

    const bool swallow =
        keyboardEngine_.handleKeyEvent(event.type, event.keyCode, modifiers, event.isAutoRepeat, s.rules, *s.context);
    return swallow ? TapVerdict::swallow : passing;
}

TapVerdict CGEventTapManager::routeScroll(InputEvent& event, const Snapshot& s) {
    const Callbacks& cb = *s.callbacks;
    // The scroll engine's own notches and glide steps are already decided: taken again for a slider or a tilt,
    // a reversed left notch would fire the right tilt's rule.
    if (event.hasTag(EventTags::smoothScroll)) return scrollEngine_.handleScrollEvent(event);
    if (auto outcome = edgeSliderEngine_.handleScrollEvent(event)) {
        if (outcome->shouldFireStep && cb.onEdgeSliderStep) cb.onEdgeSliderStep(outcome->side, outcome->increase);
        return TapVerdict::swallow;
    }
    if (auto tilt = MouseButtonMatcher::tiltButtonNumber(event)) {
        if (auto rule = MouseButtonMatcher::matchRule(*tilt, event.modifiers, s.rules, *s.context)) {
            fire(s, *rule);
            return TapVerdict::swallow;
        }
    }
    return scrollEngine_.handleScrollEvent(event);
}

TapVerdict CGEventTapManager::routeOtherMouseDown(InputEvent& event, const Snapshot& s) {
    if (s.callbacks->onClearKeySequenceBuffer) s.callbacks->onClearKeySequenceBuffer();
    if (auto rule = MouseButtonMatcher::matchRule(event.buttonNumber, event.modifiers, s.rules, *s.context)) {
        fire(s, *rule);
        return TapVerdict::swallow;
    }
    return TapVerdict::pass;
}

std::optional<std::string> CGEventTapManager::extractPrintableCharacter(const InputEvent& event,
                                                                        CVNModifierFlags modifiers) {
    if (modifiers.intersects(CVNModifierFlags::command | CVNModifierFlags::control)) return std::nullopt;
    std::string text = event.textPrefix(8);
    if (text.empty()) return std::nullopt;
    // Bytes below 0x80 are whole scalars in UTF-8, so the control characters can be found byte by byte.
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    }
    return text;
}

}  // namespace cvn
