#include "Corvane/App/Panels/QuickPalette.hpp"

#include <utility>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/FocusGiveBack.hpp"
#include "Corvane/App/Panels/PaletteGeometry.hpp"
#include "Corvane/App/Panels/PaletteItemBuilder.hpp"
#include "Corvane/App/Panels/PaletteRanker.hpp"
#include "Corvane/App/Panels/PaletteRunner.hpp"

namespace cvn {

QuickPalette::QuickPalette(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState)
    : PanelTwin(executor, screens, PanelLevel::floating),
      appState_(std::move(appState)),
      ranker_(std::make_unique<PaletteRanker>()) {}

QuickPalette::~QuickPalette() = default;

ScopedObserver QuickPalette::observe(std::function<void(PaletteChange)> observer) {
    return observers_.addScoped(std::move(observer));
}

void QuickPalette::show() {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    const Ports& ports = state->ports();
    if (!focus_) focus_ = std::make_unique<FocusGiveBack>(ports.accessibility, ports.workspace, executor_);
    // Shown again while out, the palette itself is active: the window to go back to stays the one from before.
    if (!panel_.isVisible()) focus_->rememberActiveWindow();

    query_.clear();
    selection_.reset();
    rebuild(*state);
    const Rect frame = screens_.toDesktop(PaletteGeometry::frame(screens_));
    panel_.batch([&] {
        panel_.setFrame(frame);
        panel_.contentChanged();
        panel_.orderFront();
    });
    installDismissMonitors();
    followSources(*state);
    observers_.notify(PaletteChange::shown);
}

void QuickPalette::installDismissMonitors() {
    std::shared_ptr<AppState> state = appState_.lock();
    watch_.install(state ? &state->pressWatchers() : nullptr, local_, panel_, screens_,
                   [this](DismissCause cause) { dismissed(cause); });
}

void QuickPalette::removeDismissMonitors() {
    watch_.removeAll();
}

void QuickPalette::dismissed(DismissCause cause) {
    if (!panel_.isVisible()) return;
    close(cause == DismissCause::escape);
}

void QuickPalette::close(bool giveFocusBack) {
    const bool wasOut = panel_.isVisible();
    removeDismissMonitors();
    panel_.orderOut();
    stateSources_.reset();
    storeSources_.reset();
    if (giveFocusBack && wasOut && focus_) focus_->giveBack();
}

void QuickPalette::orderOut() {
    close(true);
}

void QuickPalette::closeWithButton() {
    close(true);
}

// While it is out, a change of the history or of the configuration builds the rows again.
void QuickPalette::followSources(AppState& state) {
    std::weak_ptr<AppState> weak = appState_;
    stateSources_ = state.observe([this, weak](AppStateField field) {
        if (field != AppStateField::clipboardEntries) return;
        if (auto locked = weak.lock()) rebuild(*locked);
    });
    storeSources_ = state.store().addScopedObserver([this, weak] {
        if (auto locked = weak.lock()) rebuild(*locked);
    });
}

void QuickPalette::rebuild(AppState& state) {
    const CVNConfiguration& configuration = state.store().configuration();
    ranker_->setItems(PaletteItemBuilder::build({configuration.rules, configuration.workspaceSnapshots,
                                                 configuration.snippets, state.clipboardEntries()}));
    rerank();
}

void QuickPalette::rerank() {
    ++rankings_;
    std::vector<QuickPaletteItem> rows;
    for (const PaletteRanker::Ranked& ranked : ranker_->rank(query_)) rows.push_back(ranker_->items()[ranked.index]);
    if (rows != results_.rows()) {
        results_.assign(std::move(rows));
        observers_.notify(PaletteChange::results);
    }
    if (selection_.clamp(results_.size())) observers_.notify(PaletteChange::selection);
}

void QuickPalette::setQuery(std::string query) {
    CVN_ASSERT_CURRENT(executor_);
    if (query == query_) return;
    query_ = std::move(query);
    const bool moved = selection_.reset();
    rerank();
    if (moved) observers_.notify(PaletteChange::selection);
}

void QuickPalette::moveDown() {
    if (selection_.down(results_.size())) observers_.notify(PaletteChange::selection);
}

void QuickPalette::moveUp() {
    if (selection_.up()) observers_.notify(PaletteChange::selection);
}

void QuickPalette::runSelected(bool plainText) {
    runRow(selection_.index(), plainText);
}

void QuickPalette::runRow(std::size_t row, bool plainText) {
    CVN_ASSERT_CURRENT(executor_);
    if (row >= results_.size()) return;
    if (selection_.select(row, results_.size())) observers_.notify(PaletteChange::selection);
    std::shared_ptr<const PaletteTarget> target = results_[row].target;
    close(false);
    if (!target || !focus_) return;
    std::weak_ptr<AppState> weak = appState_;
    focus_->giveBack([weak, target, plainText](FocusGiveBack::Outcome outcome) {
        if (auto state = weak.lock()) PaletteRunner::run(*state, *target, plainText, outcome);
    });
}

QuickPalette::Texts QuickPalette::texts() const {
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return {};
    const LanguageManager& language = state->language();
    return {language.t("palette.placeholder"), language.t("palette.footer"),
            std::to_string(results_.size()) + " " + language.t("palette.results"), language.t("palette.close"),
            language.t("palette.list")};
}

}  // namespace cvn
