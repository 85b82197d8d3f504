#pragma once
// The clipboard page's twin: the history browser (search, kind and pinned filters, the selected entry, pin,
// delete, clear, paste and transform), the selection bar's card and the snippets tab. The history list is read a
// page at a time off the main executor: a new query cancels the one before it, the first page arrives on its own,
// later pages (up to the limit) when the list asks for more. The list is read again whenever the query changes,
// after each of the page's own actions and whenever the state announces new clipboard entries, so a capture shows
// at once.
//
// Threads: the main executor.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "CVNKit/Models/SnippetItem.hpp"
#include "CVNKit/Models/TextSelectionBarConfig.hpp"

namespace cvn {

class AppState;
class LanguageManager;
class ClipboardSearcher;
struct ClipboardEntry;
// Declared here without their tables so the page's widget, which may not include the services, can name them.
enum class ClipboardItemKind;
enum class TextTransformKind;

enum class ClipboardTab { history, snippets };

class ClipboardPageModel {
public:
    static constexpr std::int64_t kListLimit = 250;
    static constexpr std::int64_t kPageSize = 50;

    struct FilterPill {
        enum class Role { all, pinned, kind };
        Role role = Role::all;
        std::optional<ClipboardItemKind> kind;
        std::string title;
        bool isActive = false;
    };
    struct ActionPill {
        TextSelectionActionKind action;
        std::string title;
        std::string symbol;
        bool isOn = false;
    };

    // What the page's widget draws of a history row, in plain values.
    struct HistoryRow {
        std::string id;
        std::string kindName;  // English in every language
        std::string symbol;
        std::string text;
        std::optional<std::string> sourceAppName;
        std::optional<std::string> imagePath;
        std::optional<std::string> colorHex;
        // What a colour row's swatches show: "#RRGGBB" upper case; the brand indigo for a hex that does not read.
        std::string swatchHex;
        Date createdAt{};
        bool isPinned = false;
        bool isImage = false;
        bool isColor = false;
        bool offersTransforms = false;
    };
    struct TransformItem {
        TextTransformKind transform;
        std::string title;
    };

    explicit ClipboardPageModel(AppState& state);
    ~ClipboardPageModel();
    ClipboardPageModel(const ClipboardPageModel&) = delete;
    ClipboardPageModel& operator=(const ClipboardPageModel&) = delete;

    // Told after every change of what the page shows.
    [[nodiscard]] ScopedObserver observe(std::function<void()> observer);
    AppState& state() const { return state_; }
    std::string t(std::string_view key) const;
    AppLanguage language() const;
    // For the help card's diagram, which follows the language itself.
    LanguageManager& languageManager() const;

    ClipboardTab tab() const { return tab_; }
    void setTab(ClipboardTab tab);

    // --- history query ---
    const std::string& searchQuery() const { return searchQuery_; }
    void setSearchQuery(std::string query);
    const std::optional<ClipboardItemKind>& filterKind() const { return filterKind_; }
    bool pinnedOnly() const { return pinnedOnly_; }
    // "All", "Pinned", then one per kind.
    std::vector<FilterPill> filterPills() const;
    void press(const FilterPill& pill);

    // The rows read so far for the current query, in the history's order.
    const std::vector<ClipboardEntry>& entries() const { return entries_; }
    // How many rows entries() holds (its widget sees the entries only through the rows).
    std::size_t entryCount() const;
    HistoryRow historyRow(std::size_t row) const;
    // The row of the entry the detail pane shows; none when the list is empty.
    std::optional<HistoryRow> shownRow() const;
    // The transform menu, in its order, for the entry shown; empty for an image, a colour or files.
    std::vector<TransformItem> transformMenu() const;
    // Whether the first page of the current query has arrived.
    bool hasLoaded() const { return loaded_; }
    bool canFetchMore() const;
    void fetchMore();
    // Reads the list afresh (the state's announcements and the page's actions do it themselves).
    void reload();

    // --- selection ---
    const std::optional<Uuid>& selectedEntryID() const { return selectedEntryID_; }
    void select(std::optional<Uuid> id);
    // The selected entry when listed, else the first row; none when the list is empty.
    const ClipboardEntry* selectedEntry() const;
    // The row drawn highlighted: only the selected entry's, when it is listed.
    std::optional<std::size_t> highlightedRow() const;

    // --- actions on the entry the detail pane shows ---
    void togglePin();
    void deleteShown();
    void clearUnpinned();
    // Gives the focus back to the application the user worked in and pastes there; with none, or when it does
    // not come back, only copies and says so.
    void paste(bool plainTextOnly);
    static bool offersTransforms(const ClipboardEntry& entry);
    void transformAndCopy(TextTransformKind transform);

    // --- selection bar card ---
    bool barEnabled() const;
    void setBarEnabled(bool enabled);
    std::vector<ActionPill> actionPills() const;
    void toggleAction(TextSelectionActionKind action);

    // --- snippets ---
    std::string newSnippetTrigger = ";";
    std::string newSnippetTitle;
    std::string newSnippetExpansion;
    // Why the last Add was refused, in the language shown now; cleared by a successful one.
    std::optional<std::string> formReason() const;
    const std::vector<SnippetItem>& snippets() const;
    // False, with the reason set and the form kept, when refused.
    bool addSnippet();
    bool setSnippetEnabled(const Uuid& id, bool enabled);
    bool removeSnippet(const Uuid& id);
    // A trigger of one character or blanks only would expand at almost every key typed.
    static bool isTooShortTrigger(std::string_view trigger);

private:
    void search(std::int64_t offset);
    void afterHistoryChange();
    void changed();

    AppState& state_;
    std::unique_ptr<ClipboardSearcher> searcher_;
    ClipboardTab tab_ = ClipboardTab::history;
    std::string searchQuery_;
    std::optional<ClipboardItemKind> filterKind_;
    bool pinnedOnly_ = false;
    std::optional<Uuid> selectedEntryID_;
    std::vector<ClipboardEntry> entries_;
    std::optional<std::int64_t> nextOffset_;
    bool loaded_ = false;
    std::optional<std::string> formReasonKey_;
    ObserverList<> observers_;
    ScopedObserver stateObserver_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn
