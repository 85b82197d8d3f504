#pragma once
// The quick palette's controller and twin: a 640 × 420 panel that takes the keyboard, near the centre of the screen
// under the pointer, with a search field, at most 24 ranked rows and a footer with the count. Its widget is
// Corvane/Panels/QuickPaletteView.
//
// A show builds a fresh list (empty query, first row), places the panel, remembers the window that was active and
// installs the dismiss watchers as one set. The rows come from the configuration and the clipboard history, built
// once per change of the query or of those sources while it is open (an entry copied meanwhile shows), so the
// list, the count, Down and Return all read the same rows. Down and Up stop at the ends.
//
// Every way of closing is one step: the watchers go, the panel goes. Running a row (Return, Alt+Return for plain
// text, a click) closes first, gives the focus back to the remembered window and runs the item once that window
// is active again (Corvane/App/FocusGiveBack, Corvane/App/Panels/PaletteRunner). Escape, the close button and the
// palette's own shortcut give the focus back too; a press elsewhere or the panel losing the focus leave it where
// it went.
//
// Threads: the main executor.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/ObservableList.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/DismissWatch.hpp"
#include "Corvane/App/Panels/PaletteItem.hpp"
#include "Corvane/App/Panels/PaletteSelection.hpp"
#include "Corvane/App/Panels/PanelTwin.hpp"

namespace cvn {

class AppState;
class FocusGiveBack;
class PaletteRanker;

enum class PaletteChange {
    shown,      // a fresh palette: the field empties, the texts may be new
    results,    // the rows and their count
    selection,  // the highlighted row
};

class QuickPalette final : public QuickPaletteController, public PanelTwin {
public:
    // The keyed texts, in the current language.
    struct Texts {
        std::string placeholder;
        std::string footer;
        std::string count;      // "24 results"
        std::string closeName;  // the close button's accessible name
        std::string listName;   // the result list's accessible name
        bool operator==(const Texts&) const = default;
    };

    // The executor and the screens must outlive the palette.
    QuickPalette(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState);
    ~QuickPalette() override;

    void show() override;
    bool isPanelVisible() const override { return panel_.isVisible(); }
    void removeDismissMonitors() override;
    // Closes it; the focus goes back when it was out.
    void orderOut() override;

    // The widget's Escape, presses and deactivation; none: the tap's presses only.
    void setLocalEvents(LocalDismissEvents* local) { local_ = local; }

    const std::string& query() const { return query_; }
    void setQuery(std::string query);
    const ObservableList<QuickPaletteItem>& results() const { return results_; }
    // The rows' changes, for the widget's list model.
    ListChanges& resultChanges() { return results_; }
    std::size_t selectedIndex() const { return selection_.index(); }
    void moveDown();
    void moveUp();
    // Return and Alt+Return: the highlighted row.
    void runSelected(bool plainText);
    // A click on a row: it becomes the highlighted one and runs.
    void runRow(std::size_t row, bool plainText);
    // The close button.
    void closeWithButton();
    Texts texts() const;

    const DismissWatch& dismissWatch() const { return watch_; }
    // Made at the first show.
    const FocusGiveBack* focusGiveBack() const { return focus_.get(); }
    // How often the rows were ranked: once per change of the query or of the sources.
    std::uint64_t rankings() const { return rankings_; }

    [[nodiscard]] ScopedObserver observe(std::function<void(PaletteChange)> observer);

private:
    void close(bool giveFocusBack);
    void dismissed(DismissCause cause);
    void installDismissMonitors();
    void followSources(AppState& state);
    void rebuild(AppState& state);
    void rerank();

    std::weak_ptr<AppState> appState_;
    LocalDismissEvents* local_ = nullptr;
    std::unique_ptr<FocusGiveBack> focus_;
    std::unique_ptr<PaletteRanker> ranker_;
    ObservableList<QuickPaletteItem> results_;
    PaletteSelection selection_;
    std::string query_;
    DismissWatch watch_;
    ScopedObserver stateSources_;
    ScopedObserver storeSources_;
    std::uint64_t rankings_ = 0;
    ObserverList<PaletteChange> observers_;
};

}  // namespace cvn
