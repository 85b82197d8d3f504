#pragma once
// The workspaces tab of the window snap page as plain data: the saved window arrangements as rows, in stored order,
// each a copy of its snapshot as the row was drawn, and the row actions. Saving and restoring call the workspace
// manager at once; the list itself lives in the document. A row's picker and trash act on the snapshot by its id
// at the moment of the click (ListElementEdits), so a list that changed meanwhile never changes another one; its
// restore button restores the row's own copy.
//
// Threads: the main executor, for every member.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/WorkspaceSnapshot.hpp"
#include "Corvane/App/ObservableList.hpp"

namespace cvn {

class AppState;

class WorkspacesTabModel {
public:
    static constexpr const char* kRowSymbol = "rectangle.3.group.fill";
    static constexpr const char* kEmptySymbol = "rectangle.3.group";
    static constexpr const char* kAutoRestoreLabel = "Auto-Restore";

    explicit WorkspacesTabModel(AppState& state);
    ~WorkspacesTabModel();
    WorkspacesTabModel(const WorkspacesTabModel&) = delete;
    WorkspacesTabModel& operator=(const WorkspacesTabModel&) = delete;

    std::string placeholder() const;
    std::string saveTitle() const;
    std::string emptyText() const;
    std::string restoreTitle() const;
    std::string deleteTitle() const;

    ObservableList<WorkspaceSnapshot>& rows() { return rows_; }
    const WorkspaceSnapshot* row(const Uuid& id) const;
    // "3 windows captured".
    std::string windowsLine(const WorkspaceSnapshot& snapshot) const;

    // "Manual", "1 Display", "2 Displays", "3 Displays"; the counts they stand for (none: manual).
    std::vector<std::string> autoRestoreItems() const;
    static std::optional<std::int64_t> autoRestoreCount(int item);
    // The item showing a stored count; none for a count the picker does not offer (it shows no choice).
    static std::optional<int> autoRestoreItem(const std::optional<std::int64_t>& count);
    // The item chosen in the row of that id; false when the snapshot is gone or already so.
    bool chooseAutoRestore(const Uuid& id, int item);

    // Captures the windows now under the name (trimmed of blanks and line breaks; empty: "Workspace " and the count
    // plus one) and appends the snapshot. Its name.
    std::string save(const std::string& typedName);
    // Restores the row's snapshot as drawn and says how many windows moved in the notice (also 0). False when no row
    // has the id.
    bool restore(const Uuid& id);
    bool remove(const Uuid& id);

    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    void reload();

    AppState& state_;
    ObservableList<WorkspaceSnapshot> rows_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn
