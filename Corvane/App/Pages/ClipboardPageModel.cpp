#include "Corvane/App/Pages/ClipboardPageModel.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Platform/Pasteboard.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"
#include "CVNKit/Services/Clipboard/ClipboardMonitor.hpp"
#include "CVNKit/Services/Clipboard/ClipboardSearcher.hpp"
#include "CVNKit/Services/Text/TextTransforms.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Pages/ListElementEdits.hpp"

namespace cvn {

namespace {

constexpr std::array kKinds = {ClipboardItemKind::text, ClipboardItemKind::rtf, ClipboardItemKind::image,
                               ClipboardItemKind::color, ClipboardItemKind::files};

constexpr std::array kActions = {
    TextSelectionActionKind::copy,          TextSelectionActionKind::searchWeb,   TextSelectionActionKind::translate,
    TextSelectionActionKind::aiSummarize,   TextSelectionActionKind::aiFixGrammar,
    TextSelectionActionKind::aiExplainCode, TextSelectionActionKind::aiFormalEmail,
    TextSelectionActionKind::jsonFormat,    TextSelectionActionKind::toggleCase,  TextSelectionActionKind::saveSnippet};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Characters, not bytes: "ş" alone is one character too.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

ClipboardPageModel::ClipboardPageModel(AppState& state) : state_(state), searcher_(state.makeClipboardSearcher()) {
    stateObserver_ = state_.observe([this](AppStateField field) {
        if (field == AppStateField::clipboardEntries) reload();
    });
    storeObserver_ = state_.store().addScopedObserver([this] { changed(); });
    reload();
}

ClipboardPageModel::~ClipboardPageModel() = default;

ScopedObserver ClipboardPageModel::observe(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

std::string ClipboardPageModel::t(std::string_view key) const { return state_.language().t(key); }

std::optional<std::string> ClipboardPageModel::formReason() const {
    if (!formReasonKey_) return std::nullopt;
    return t(*formReasonKey_);
}

LanguageManager& ClipboardPageModel::languageManager() const {
    return state_.language();
}

AppLanguage ClipboardPageModel::language() const { return state_.language().language(); }

void ClipboardPageModel::changed() { observers_.notify(); }

void ClipboardPageModel::setTab(ClipboardTab tab) {
    if (tab_ == tab) return;
    tab_ = tab;
    changed();
}

// --- history query ---

void ClipboardPageModel::setSearchQuery(std::string query) {
    if (query == searchQuery_) return;
    searchQuery_ = std::move(query);
    reload();
}

std::vector<ClipboardPageModel::FilterPill> ClipboardPageModel::filterPills() const {
    std::vector<FilterPill> pills;
    pills.push_back({FilterPill::Role::all, std::nullopt, t("clipboard.all"), !filterKind_ && !pinnedOnly_});
    pills.push_back({FilterPill::Role::pinned, std::nullopt, t("clipboard.pinned"), pinnedOnly_});
    for (ClipboardItemKind kind : kKinds)
        pills.push_back({FilterPill::Role::kind, kind, std::string(displayName(kind)), filterKind_ == kind});
    return pills;
}

void ClipboardPageModel::press(const FilterPill& pill) {
    switch (pill.role) {
        case FilterPill::Role::all:
            filterKind_.reset();
            pinnedOnly_ = false;
            break;
        case FilterPill::Role::pinned: pinnedOnly_ = !pinnedOnly_; break;
        case FilterPill::Role::kind:
            if (filterKind_ == pill.kind)
                filterKind_.reset();
            else
                filterKind_ = pill.kind;
            break;
    }
    reload();
}

bool ClipboardPageModel::canFetchMore() const {
    return loaded_ && nextOffset_ && static_cast<std::int64_t>(entries_.size()) < kListLimit &&
           searcher_ && !searcher_->isSearching();
}

void ClipboardPageModel::fetchMore() {
    if (canFetchMore()) search(*nextOffset_);
}

void ClipboardPageModel::reload() { search(0); }

void ClipboardPageModel::search(std::int64_t offset) {
    if (!searcher_) {
        entries_.clear();
        nextOffset_.reset();
        loaded_ = true;
        return changed();
    }
    if (offset == 0) loaded_ = false;
    std::int64_t room = kListLimit - (offset == 0 ? 0 : static_cast<std::int64_t>(entries_.size()));
    ClipboardQuery query{searchQuery_, filterKind_, pinnedOnly_, std::min(kPageSize, room), offset};
    // The searcher cancels this search when the page (and so the searcher) goes first.
    searcher_->search(std::move(query), [this, offset](Result<ClipboardPage> page) {
        // A failed read shows as an empty list.
        if (offset == 0) entries_.clear();
        if (page) {
            for (auto& entry : page->entries) entries_.push_back(std::move(entry));
            nextOffset_ = page->nextOffset;
        } else {
            nextOffset_.reset();
        }
        if (static_cast<std::int64_t>(entries_.size()) >= kListLimit) nextOffset_.reset();
        loaded_ = true;
        changed();
    });
}

// --- selection ---

void ClipboardPageModel::select(std::optional<Uuid> id) {
    if (selectedEntryID_ == id) return;
    selectedEntryID_ = std::move(id);
    changed();
}

const ClipboardEntry* ClipboardPageModel::selectedEntry() const {
    if (auto row = highlightedRow()) return &entries_[*row];
    return entries_.empty() ? nullptr : &entries_.front();
}

namespace {

std::string swatchHexOf(const std::optional<std::string>& hex) {
    constexpr std::string_view kIndigo = "#6366F1";
    if (!hex) return std::string(kIndigo);
    std::string_view digits = *hex;
    if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
    if (digits.size() != 6 && digits.size() != 8) return std::string(kIndigo);
    std::string out = "#";
    for (char c : digits.substr(0, 6)) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::string(kIndigo);
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

ClipboardPageModel::HistoryRow rowOf(const ClipboardEntry& entry) {
    ClipboardPageModel::HistoryRow row;
    row.id = entry.id.string();
    row.kindName = std::string(displayName(entry.kind));
    row.symbol = std::string(symbolName(entry.kind));
    row.text = entry.textContent;
    row.sourceAppName = entry.sourceAppName;
    row.imagePath = entry.imagePath;
    row.colorHex = entry.colorHex;
    row.swatchHex = swatchHexOf(entry.colorHex);
    row.createdAt = entry.createdAt;
    row.isPinned = entry.isPinned;
    row.isImage = entry.kind == ClipboardItemKind::image;
    row.isColor = entry.kind == ClipboardItemKind::color;
    row.offersTransforms = ClipboardPageModel::offersTransforms(entry);
    return row;
}

}  // namespace

std::size_t ClipboardPageModel::entryCount() const { return entries_.size(); }

ClipboardPageModel::HistoryRow ClipboardPageModel::historyRow(std::size_t row) const { return rowOf(entries_.at(row)); }

std::optional<ClipboardPageModel::HistoryRow> ClipboardPageModel::shownRow() const {
    if (const ClipboardEntry* entry = selectedEntry()) return rowOf(*entry);
    return std::nullopt;
}

std::vector<ClipboardPageModel::TransformItem> ClipboardPageModel::transformMenu() const {
    std::vector<TransformItem> items;
    const ClipboardEntry* entry = selectedEntry();
    if (!entry || !offersTransforms(*entry)) return items;
    for (TextTransformKind kind : TextTransformKinds::allCases)
        items.push_back({kind, std::string(TextTransformKinds::displayName(kind))});
    return items;
}

std::optional<std::size_t> ClipboardPageModel::highlightedRow() const {
    if (!selectedEntryID_) return std::nullopt;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == *selectedEntryID_) return i;
    return std::nullopt;
}

// --- actions ---

void ClipboardPageModel::afterHistoryChange() {
    state_.reloadClipboardEntries();
    reload();
}

void ClipboardPageModel::togglePin() {
    const ClipboardEntry* entry = selectedEntry();
    if (!entry) return;
    // An error changes nothing; the list read afresh shows what the history holds.
    if (auto* database = state_.clipboardDatabase()) (void)database->setPinned(entry->id, !entry->isPinned);
    afterHistoryChange();
}

void ClipboardPageModel::deleteShown() {
    const ClipboardEntry* entry = selectedEntry();
    if (!entry) return;
    // The history removes the entry's image file with its row.
    if (auto* database = state_.clipboardDatabase()) (void)database->remove(entry->id);
    afterHistoryChange();
}

void ClipboardPageModel::clearUnpinned() {
    if (auto* database = state_.clipboardDatabase()) (void)database->clearUnpinned();
    afterHistoryChange();
}

void ClipboardPageModel::paste(bool plainTextOnly) {
    const ClipboardEntry* shown = selectedEntry();
    if (!shown || !state_.clipboardMonitor()) return;
    ClipboardEntry entry = *shown;
    std::weak_ptr<AppState> weak = state_.weak_from_this();
    // The paste chord goes to the active window: with the main window in front it would land in its own search
    // field, so the window the user worked in gets the focus back first.
    auto copyOnly = [weak, entry, plainTextOnly] {
        auto state = weak.lock();
        if (!state || !state->clipboardMonitor()) return;
        if (state->clipboardMonitor()->copyEntry(entry, plainTextOnly))
            state->hudController().show(state->language().t("clipboard.copiedPressPaste"), std::nullopt,
                                        std::string("doc.on.clipboard"), true);
    };
    FocusGiveBack& focus = state_.externalWindowFocus();
    if (!focus.remembered()) return copyOnly();
    focus.giveBack([weak, entry, plainTextOnly, copyOnly](FocusGiveBack::Outcome outcome) {
        auto state = weak.lock();
        if (!state || !state->clipboardMonitor()) return;
        if (outcome == FocusGiveBack::Outcome::active)
            state->clipboardMonitor()->pasteEntry(entry, plainTextOnly);
        else
            copyOnly();
    });
}

bool ClipboardPageModel::offersTransforms(const ClipboardEntry& entry) {
    return entry.kind == ClipboardItemKind::text || entry.kind == ClipboardItemKind::rtf;
}

void ClipboardPageModel::transformAndCopy(TextTransformKind transform) {
    const ClipboardEntry* entry = selectedEntry();
    if (!entry || !offersTransforms(*entry)) return;
    // A plain string only; the monitor takes it as any other copy.
    (void)state_.ports().pasteboard.writeString(TextTransforms::apply(transform, entry->textContent));
    state_.hudController().show(std::string(TextTransformKinds::displayName(transform)), t("clipboard.copied"),
                                std::string("wand.and.stars"), true);
}

// --- selection bar card ---

bool ClipboardPageModel::barEnabled() const { return state_.store().configuration().textSelectionBarConfig.isEnabled; }

void ClipboardPageModel::setBarEnabled(bool enabled) {
    if (barEnabled() == enabled) return;
    state_.store().modify([enabled](CVNConfiguration& c) { c.textSelectionBarConfig.isEnabled = enabled; });
}

std::vector<ClipboardPageModel::ActionPill> ClipboardPageModel::actionPills() const {
    const CVNConfiguration& configuration = state_.store().configuration();
    const auto& enabled = configuration.textSelectionBarConfig.enabledActions;
    std::vector<ActionPill> pills;
    for (TextSelectionActionKind action : kActions)
        pills.push_back({action, std::string(localizedTitle(action, configuration.preferences.language)),
                         std::string(sfSymbol(action)),
                         std::find(enabled.begin(), enabled.end(), action) != enabled.end()});
    return pills;
}

void ClipboardPageModel::toggleAction(TextSelectionActionKind action) {
    state_.store().modify([action](CVNConfiguration& c) {
        auto& enabled = c.textSelectionBarConfig.enabledActions;
        if (std::find(enabled.begin(), enabled.end(), action) != enabled.end())
            std::erase(enabled, action);
        else
            enabled.push_back(action);
    });
}

// --- snippets ---

const std::vector<SnippetItem>& ClipboardPageModel::snippets() const { return state_.store().configuration().snippets; }

bool ClipboardPageModel::isTooShortTrigger(std::string_view trigger) {
    auto first = std::find_if_not(trigger.begin(), trigger.end(), isBlank);
    auto last = std::find_if_not(trigger.rbegin(), trigger.rend(), isBlank).base();
    if (first >= last) return true;
    return characterCount(std::string_view(&*first, static_cast<std::size_t>(last - first))) < 2;
}

bool ClipboardPageModel::addSnippet() {
    if (isTooShortTrigger(newSnippetTrigger)) {
        formReasonKey_ = "clipboard.triggerTooShort";
        changed();
        return false;
    }
    // An empty expansion is refused as before, without a reason: the empty field says it.
    if (newSnippetExpansion.empty()) return false;
    SnippetItem item;
    item.id = Uuid::random();
    item.trigger = newSnippetTrigger;
    item.title = newSnippetTitle.empty() ? newSnippetTrigger : newSnippetTitle;
    item.expansion = newSnippetExpansion;
    item.isEnabled = true;
    newSnippetTrigger = ";";
    newSnippetTitle.clear();
    newSnippetExpansion.clear();
    formReasonKey_.reset();
    state_.store().modify([&item](CVNConfiguration& c) { c.snippets.push_back(std::move(item)); });
    return true;
}

bool ClipboardPageModel::setSnippetEnabled(const Uuid& id, bool enabled) {
    ListElementEdits<SnippetItem> edits(state_.store(), ConfigurationLists::snippets);
    return edits.edit(id, [enabled](SnippetItem& snippet) { snippet.isEnabled = enabled; });
}

bool ClipboardPageModel::removeSnippet(const Uuid& id) {
    ListElementEdits<SnippetItem> edits(state_.store(), ConfigurationLists::snippets);
    return edits.remove(id);
}

}  // namespace cvn
