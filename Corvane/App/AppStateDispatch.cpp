// From input to rules: the event tap's callbacks, touch frames and gestures, right-button drawings and typed
// sequences. Callbacks on other threads only copy their arguments into main-executor jobs, in arrival order.
#include <algorithm>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Actions/AppActions.hpp"
#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/ContextMatcher.hpp"
#include "CVNKit/Input/DrawingRecognizer.hpp"
#include "CVNKit/Input/MacroRecorder.hpp"
#include "CVNKit/Services/Clipboard/ClipboardMonitor.hpp"
#include "CVNKit/Services/Clipboard/SnippetExpander.hpp"
#include "CVNKit/Services/Companion/CompanionDeckServer.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {
namespace {

constexpr double kMinimumDrawingScore = 0.72;

AnalyticsEventCategory usageCategory(const TriggerKind& trigger) {
    if (trigger.is<TriggerKind::TrackpadGesture>() || trigger.is<TriggerKind::MagicMouseGesture>() ||
        trigger.is<TriggerKind::DrawingGesture>())
        return AnalyticsEventCategory::gesture;
    return AnalyticsEventCategory::shortcut;
}

bool triggerMatches(const TriggerKind& trigger, const RecognizedGesture& gesture) {
    if (auto g = gesture.trackpadGesture())
        if (auto t = trigger.as<TriggerKind::TrackpadGesture>()) return t->gesture == *g;
    if (auto g = gesture.magicMouseGesture())
        if (auto t = trigger.as<TriggerKind::MagicMouseGesture>()) return t->gesture == *g;
    return false;
}

std::string gestureName(const RecognizedGesture& gesture, AppLanguage language) {
    if (auto g = gesture.trackpadGesture()) return std::string(localizedName(*g, language));
    return std::string(localizedName(*gesture.magicMouseGesture(), language));
}

Task<> runRule(std::shared_ptr<AppState> state, TriggerRule rule) {
    bool showHUD = state->store().configuration().preferences.showHUD;
    co_await state->actionExecutor().executeRule(std::move(rule), showHUD);
}

// Runs `job` on the main executor with the state, unless the state has gone by then.
template <class Job>
void hop(Executor& executor, const std::weak_ptr<AppState>& weak, Job job) {
    executor.post([weak, job = std::move(job)]() mutable {
        if (auto state = weak.lock()) job(*state);
    });
}

}  // namespace

void AppState::installCallbacks() {
    std::weak_ptr<AppState> weak = weak_from_this();
    Executor& executor = mainExecutor_;
    const Clock& clock = clock_;

    CGEventTapManager::Callbacks callbacks;
    callbacks.onTriggerRule = [weak, &executor](const TriggerRule& rule) {
        hop(executor, weak, [rule](AppState& state) { state.triggerRuleNow(rule); });
    };
    callbacks.onMouseMoved = [weak, &executor](Point point, std::uint64_t flags) {
        hop(executor, weak, [point, flags](AppState& state) {
            state.snapEngine().handleMouseMoved(point, flags);
            if (auto* notch = state.notchDrawerController()) notch->handleCursorMoved(point);
        });
    };
    callbacks.onMouseDown = [weak, &executor](Point point, std::uint64_t) {
        hop(executor, weak, [point](AppState& state) {
            if (auto* bar = state.selectionActionBarController()) bar->handleMouseDown(point);
            state.pressWatchers().deliver(point, PressButton::left);
        });
    };
    callbacks.onMouseDragged = [weak, &executor](InputEventType, Point point, std::uint64_t flags) {
        hop(executor, weak, [point, flags](AppState& state) {
            state.snapEngine().handleLeftMouseDragged(point, flags);
            // A file carried to the top edge opens the drawer; a window carried there snaps instead.
            if (auto* notch = state.notchDrawerController())
                notch->handleLeftMouseDragged(point, state.snapEngine().isMovingWindow());
        });
        return false;
    };
    callbacks.onMouseUp = [weak, &executor](InputEventType, Point point, std::uint64_t) {
        hop(executor, weak, [point](AppState& state) {
            state.snapEngine().handleLeftMouseUp();
            if (auto* bar = state.selectionActionBarController()) bar->handleMouseUp(point);
        });
        return false;
    };
    // Without a drawing rule or a watcher a right-button event costs an atomic read or two and no job.
    callbacks.onRightMouseDrag = [weak, &executor, flag = hasDrawingRules_,
                                  watched = pressWatchers_->watching()](InputEventType type, Point point) {
        if (type == InputEventType::rightMouseDown && watched->load(std::memory_order_acquire))
            hop(executor, weak, [point](AppState& state) { state.pressWatchers().deliver(point, PressButton::right); });
        if (!flag->load(std::memory_order_acquire)) return false;
        hop(executor, weak, [type, point](AppState& state) { state.handleRightMouseDrawing(type, point); });
        return false;
    };
    // The detector is held strongly: the tap thread never touches the state itself.
    callbacks.onTypedCharacter = [weak, &executor, &clock, detector = keySequenceDetector_](const std::string& text) {
        hop(executor, weak, [](AppState& state) {
            if (auto* bar = state.selectionActionBarController()) bar->hide();
        });
        std::optional<KeySequenceMatch> match = detector->appendCharacter(text, clock.now(ClockKind::monotonic));
        if (!match) return;
        hop(executor, weak, [match = std::move(*match)](AppState& state) { state.handleTypedMatch(match); });
    };
    callbacks.onClearKeySequenceBuffer = [detector = keySequenceDetector_] { detector->clear(); };
    callbacks.onShortcutRecorded = [weak, &executor](const KeyboardShortcutSpec& shortcut) {
        hop(executor, weak, [shortcut](AppState& state) { state.handleShortcutRecorded(shortcut); });
    };
    callbacks.onMouseButtonRecorded = [weak, &executor](MouseButtonType button, CVNModifierFlags modifiers) {
        hop(executor, weak,
            [button, modifiers](AppState& state) { state.handleMouseButtonRecorded(button, modifiers); });
    };
    callbacks.onEdgeSliderStep = [weak, &executor](EdgeSide side, bool increase) {
        hop(executor, weak, [side, increase](AppState& state) { state.handleEdgeSliderStep(side, increase); });
    };
    callbacks.onTapStatusChanged = [weak, &executor](bool running) {
        hop(executor, weak, [running](AppState& state) { state.handleTapStatusChanged(running); });
    };
    eventTapManager_->updateCallbacks([&](CGEventTapManager::Callbacks& stored) { stored = std::move(callbacks); });

    multitouchBridge_->setFrameHandler([weak, &executor](const TouchFrame& frame) {
        hop(executor, weak, [frame](AppState& state) { state.handleTouchFrame(frame); });
    });

    if (clipboardMonitor_)
        clipboardMonitor_->setOnEntriesChanged([weak] {
            if (auto state = weak.lock()) state->reloadClipboardEntries();
        });

    ActionExecutionHooks hooks;
    hooks.onShowHUD = [weak](const std::string& title, const std::optional<std::string>& subtitle,
                             const std::optional<std::string>& symbol) {
        if (auto state = weak.lock()) state->showHUD(title, subtitle, symbol);
    };
    hooks.onSnapWindow = [weak](SnapLayout layout) {
        auto state = weak.lock();
        if (state && state->snapEngine().snapFocusedWindow(layout))
            state->recordUsage(AnalyticsEventCategory::windowSnap);
    };
    hooks.onOpenQuickPalette = [weak] {
        auto state = weak.lock();
        if (!state) return;
        state->recordUsage(AnalyticsEventCategory::floatingUI);
        if (auto* palette = state->quickPaletteController()) {
            if (palette->isPanelVisible()) {
                palette->removeDismissMonitors();
                palette->orderOut();
            } else {
                palette->show();
            }
        }
    };
    hooks.onOpenClipboardHistory = [weak] {
        auto state = weak.lock();
        if (!state) return;
        state->setSelectedSection(SidebarSection::clipboard);
        if (state->onOpenMainWindow()) state->onOpenMainWindow()();
    };
    hooks.onShowRadialMenu = [weak] {
        auto state = weak.lock();
        if (!state) return;
        state->recordUsage(AnalyticsEventCategory::floatingUI);
        if (auto* radial = state->radialMenuController()) {
            if (radial->isPanelVisible()) {
                radial->removeDismissMonitors();
                radial->orderOut();
            } else {
                radial->showAtCursor();
            }
        }
    };
    hooks.onTileCurrentDisplay = [weak] {
        if (auto state = weak.lock()) state->tileCurrentDisplayNow();
    };
    hooks.onPinScreenReference = [weak] {
        if (auto state = weak.lock()) state->pinScreenReferenceNow();
    };
    hooks.onToggleFocusDimmer = [weak] {
        if (auto state = weak.lock()) state->toggleFocusDimmerNow(std::nullopt);
    };
    hooks.onToggleVoiceCommand = [weak] {
        if (auto state = weak.lock()) state->toggleVoiceCommandNow();
    };
    hooks.onRestoreWorkspace = [weak](const std::string& name) {
        if (auto state = weak.lock()) state->restoreWorkspaceNamed(name);
    };
    actionExecutor_->setHooks(std::move(hooks));

    // No desktop here has a secure input mode: typed sequences are held back while a password field has focus.
    ObserverToken token = ports_.accessibility.addFocusedElementObserver([weak](const FocusedElementChange& change) {
        if (auto state = weak.lock()) state->followFocusedElement(change);
    });
    if (token)
        focusObserver_ = ScopedObserver(
            [&accessibility = ports_.accessibility, token] { accessibility.removeFocusedElementObserver(token); });
}

void AppState::followFocusedElement(const FocusedElementChange& change) {
    bool secure = change.role && *change.role == AXNames::secureTextFieldRole;
    isSecureInputFocused_ = secure;
    keySequenceDetector_->setSecureInputActive(secure);
    if (secure) keySequenceDetector_->clear();
}

void AppState::triggerRuleNow(TriggerRule rule) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    recordUsage(usageCategory(rule.trigger));
    track(spawn(mainExecutor_, runRule, shared_from_this(), std::move(rule)));
}

void AppState::handleTypedMatch(const KeySequenceMatch& match) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (auto snippet = match.as<KeySequenceMatch::Snippet>()) {
        recordUsage(AnalyticsEventCategory::clipboardOrSnippet);
        SnippetExpander::performExpansion(snippet->snippet, *keySequenceDetector_, ports_.inputTap, ports_.pasteboard,
                                          ports_.workspace, mainExecutor_,
                                          SnippetExpander::DateFormatting::current(environment_));
        return;
    }
    const TriggerRule& rule = match.as<KeySequenceMatch::Rule>()->rule;
    if (auto sequence = rule.trigger.as<TriggerKind::KeySequence>()) {
        auto count = static_cast<int>(unicode::graphemeCount(sequence->sequence));
        if (count > 0) AppActions::sendBackspaces(ports_.inputTap, count);
    }
    triggerRuleNow(rule);
}

void AppState::setOwnTextFieldFocused(bool focused) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    keySequenceDetector_->setOwnTextFieldActive(focused);
    if (focused) keySequenceDetector_->clear();
}

ShortcutCaptureToken AppState::beginShortcutCapture(ShortcutCaptureHandler handler) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    return shortcutCaptures_->begin(std::move(handler));
}

void AppState::endShortcutCaptures() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    shortcutCaptures_->endAll();
}

// A capture takes the report before Watch Me, which records through the tap's switch on its own.
void AppState::handleShortcutRecorded(const KeyboardShortcutSpec& shortcut) {
    if (shortcutCaptures_->deliverShortcut(shortcut)) return;
    if (macroRecorder_->isListeningForTrigger()) {
        macroRecorder_->captureTrigger(TriggerKind::keyboardShortcut(shortcut));
    } else if (macroRecorder_->isListeningForActionShortcut()) {
        macroRecorder_->captureAction(ActionKind::sendShortcut(shortcut));
        eventTapManager_->setShortcutRecording(false);
    }
}

void AppState::handleMouseButtonRecorded(MouseButtonType button, CVNModifierFlags modifiers) {
    if (shortcutCaptures_->deliverMouseButton(button, modifiers)) return;
    if (macroRecorder_->isListeningForTrigger())
        macroRecorder_->captureTrigger(TriggerKind::mouseButton(button, modifiers));
}

void AppState::handleTapStatusChanged(bool running) {
    setEventTapRunning(running);
    setPermissionStatus(PermissionsChecker::currentStatus(ports_.permissions, ports_.inputTap, running));
}

// --- touch and drawings ---

void AppState::handleTouchFrame(const TouchFrame& frame) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    setLiveTouchContacts(frame.contacts);
    const UserPreferences& preferences = store_.configuration().preferences;
    if (!preferences.isEngineEnabled) return;
    std::optional<RecognizedGesture> gesture = gestureRecognizer_->processFrame(frame);
    if (!gesture) return;
    if (macroRecorder_->isListeningForTrigger()) {
        if (auto g = gesture->trackpadGesture())
            macroRecorder_->captureTrigger(TriggerKind::trackpadGesture(*g));
        else
            macroRecorder_->captureTrigger(TriggerKind::magicMouseGesture(*gesture->magicMouseGesture()));
        return;
    }
    setLastRecognizedGestureLabel(gestureName(*gesture, preferences.language));
    dispatchRecognizedGesture(*gesture, false);
}

void AppState::dispatchRecognizedGesture(const RecognizedGesture& gesture, bool isSimulated) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    const CVNConfiguration& configuration = store_.configuration();
    for (const TriggerRule& rule : configuration.rules) {
        if (rule.isEnabled && ContextMatcher::matches(rule.context, activeContext_) &&
            triggerMatches(rule.trigger, gesture)) {
            triggerRuleNow(rule);
            return;
        }
    }
    if (!isSimulated && !configuration.preferences.showLiveGestureHUD) return;
    std::string subtitle = language_.t(isSimulated ? "viz.simulated" : "hud.detected");
    std::string symbol = gesture.trackpadGesture() ? std::string(sfSymbol(*gesture.trackpadGesture()))
                                                   : std::string("computermouse.fill");
    showHUD(gestureName(gesture, configuration.preferences.language), subtitle, symbol);
}

void AppState::handleRightMouseDrawing(InputEventType type, Point point) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    switch (type) {
        case InputEventType::rightMouseDown:
            assign(isDrawingStrokeActive_, true, AppStateField::isDrawingStrokeActive);
            drawingOverlayController_->beginStroke(point);
            return;
        case InputEventType::rightMouseDragged:
            if (isDrawingStrokeActive_) drawingOverlayController_->appendPoint(point);
            return;
        case InputEventType::rightMouseUp:
            break;
        default:
            return;
    }
    if (!isDrawingStrokeActive_) return;
    assign(isDrawingStrokeActive_, false, AppStateField::isDrawingStrokeActive);
    std::vector<Point> points = drawingOverlayController_->endStroke();
    std::optional<DrawingMatchResult> match = drawingRecognizer_->recognize(points, kMinimumDrawingScore);
    if (!match) return;
    setLastRecognizedGestureLabel("Draw: " + match->templateName);
    for (const TriggerRule& rule : store_.configuration().rules) {
        auto drawing = rule.trigger.as<TriggerKind::DrawingGesture>();
        if (rule.isEnabled && drawing && ContextMatcher::matches(rule.context, activeContext_) &&
            unicode::caseInsensitiveEqual(drawing->templateName, match->templateName)) {
            triggerRuleNow(rule);
            return;
        }
    }
}

}  // namespace cvn
