#include "Corvane/App/Panels/AIResultPanel.hpp"

#include <utility>

#include "CVNKit/Actions/AppActions.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Services/Text/AITextService.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/FocusGiveBack.hpp"
#include "Corvane/App/Panels/CardPlacement.hpp"

namespace cvn {

namespace {

// The answer's text; when the offline answer stood in for the chosen provider, the user is told why.
Task<std::string> answerText(std::weak_ptr<AppState> appState, Task<AITextAnswer> answer, std::string title) {
    AITextAnswer got = co_await std::move(answer);
    if (got.fallbackReason) {
        if (std::shared_ptr<AppState> state = appState.lock()) {
            state->log("ai", *got.fallbackReason);
            state->hudController().show(title, got.fallbackReason, std::nullopt, false);
        }
    }
    co_return std::move(got.text);
}

} // namespace

AIResultPanel::AIResultPanel(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState,
                             Performer performer)
    : PanelTwin(executor, screens, PanelLevel::floating),
      appState_(std::move(appState)),
      performer_(std::move(performer)) {}

AIResultPanel::~AIResultPanel() = default;

void AIResultPanel::run(AITaskKind task, const std::string& text, std::optional<Point> near,
                        const AccessibilityElement& pasteTarget) {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    const CVNConfiguration& configuration = state->store().configuration();
    const AppLanguage language = configuration.preferences.language;
    const AIConfig ai = configuration.aiConfig;
    if (!focus_) {
        const Ports& ports = state->ports();
        focus_ = std::make_unique<FocusGiveBack>(ports.accessibility, ports.workspace, executor_);
    }
    focus_->remember(pasteTarget);
    pasteChord_ = {};

    const std::uint64_t generation = model_.begin(std::string(localizedTitle(task, language)));
    const Rect frame = CardPlacement::frame(screens_.screens(), screens_.mainScreen(), near);
    panel_.batch([&] {
        panel_.setFrame(screens_.toDesktop(frame));
        panel_.contentChanged();
        panel_.orderFront();
    });

    Task<std::string> answer =
        performer_
            ? performer_(task, text, ai, language)
            : answerText(appState_,
                         AITextService::perform(
                             AITextServicePorts{state->ports().httpClient, state->ports().credentialStore}, task, text,
                             ai, language),
                         std::string(localizedTitle(task, language)));
    spawn(executor_, await, std::weak_ptr<AIResultPanel*>(self_), std::move(answer), generation);
}

Task<> AIResultPanel::await(std::weak_ptr<AIResultPanel*> self, Task<std::string> answer, std::uint64_t generation) {
    std::string text = co_await std::move(answer);
    std::shared_ptr<AIResultPanel*> locked = self.lock();
    if (!locked) co_return;
    AIResultPanel& panel = **locked;
    if (panel.model_.finish(generation, std::move(text))) panel.panel_.contentChanged();
}

void AIResultPanel::writeResult(AppState& state) {
    static_cast<void>(state.ports().pasteboard.writeString(model_.resultText(), true));
}

void AIResultPanel::paste() {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state || !model_.hasResult()) return;
    writeResult(*state);
    panel_.orderOut();
    if (!focus_) return;
    std::weak_ptr<AIResultPanel*> self = self_;
    std::weak_ptr<AppState> weakState = appState_;
    focus_->giveBack([self, weakState](FocusGiveBack::Outcome outcome) {
        std::shared_ptr<AIResultPanel*> locked = self.lock();
        std::shared_ptr<AppState> state = weakState.lock();
        if (!locked || !state) return;
        if (outcome == FocusGiveBack::Outcome::gone || outcome == FocusGiveBack::Outcome::timedOut) {
            // The answer stays on the pasteboard; a ⌘V now would reach some other window.
            state->log("ai", "The window that held the selection is not active: nothing pasted.");
            return;
        }
        AIResultPanel& panel = **locked;
        panel.pasteChord_ = panel.executor_.postAfter(kPasteDelay, ClockKind::continuous, [weakState] {
            if (std::shared_ptr<AppState> state = weakState.lock())
                AppActions::postPaste(state->ports().inputTap, state->ports().workspace);
        });
    });
}

void AIResultPanel::copy() {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state || !model_.hasResult()) return;
    writeResult(*state);
    state->hudController().show(state->language().t("clipboard.copied"), model_.title(), std::string("sparkles"),
                                false);
    panel_.orderOut();
}

void AIResultPanel::close() {
    panel_.orderOut();
}

void AIResultPanel::userMoved(const Rect& desktopFrame) {
    if (panel_.frame() != desktopFrame) panel_.setFrame(desktopFrame);
}

AIResultPanel::Texts AIResultPanel::texts() const {
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return {};
    const LanguageManager& language = state->language();
    return {language.t("clipboard.paste"), language.t("clipboard.copied"), "AI...", language.t("aicard.close"),
            language.t("aicard.result")};
}

}  // namespace cvn
