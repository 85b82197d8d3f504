#include "Corvane/App/Pages/WorkspacesTabModel.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Actions/Windows/WorkspaceSnapshotManager.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Pages/ListElementEdits.hpp"

namespace cvn {

namespace {

// The display items are the same English texts in both languages; only "Manual" is looked up.
constexpr const char* kDisplayItems[] = {"1 Display", "2 Displays", "3 Displays"};

}  // namespace

WorkspacesTabModel::WorkspacesTabModel(AppState& state) : state_(state) {
    rows_.assign(state_.store().configuration().workspaceSnapshots);
    storeObserver_ = state_.store().addScopedObserver([this] { reload(); });
}

WorkspacesTabModel::~WorkspacesTabModel() = default;

std::string WorkspacesTabModel::placeholder() const {
    return state_.language().t("snap.workspaceNamePlaceholder");
}
std::string WorkspacesTabModel::saveTitle() const {
    return state_.language().t("snap.captureWorkspace");
}
std::string WorkspacesTabModel::emptyText() const {
    return state_.language().t("snap.workspacesEmpty");
}
std::string WorkspacesTabModel::restoreTitle() const {
    return state_.language().t("snap.restore");
}
std::string WorkspacesTabModel::deleteTitle() const {
    return state_.language().t("snap.deleteWorkspace");
}

const WorkspaceSnapshot* WorkspacesTabModel::row(const Uuid& id) const {
    for (const WorkspaceSnapshot& snapshot : rows_.rows())
        if (snapshot.id == id) return &snapshot;
    return nullptr;
}

std::string WorkspacesTabModel::windowsLine(const WorkspaceSnapshot& snapshot) const {
    return std::to_string(snapshot.windows.size()) + " " + state_.language().t("snap.windowsCaptured");
}

std::vector<std::string> WorkspacesTabModel::autoRestoreItems() const {
    std::vector<std::string> items{state_.language().t("snap.manual")};
    for (const char* item : kDisplayItems) items.emplace_back(item);
    return items;
}

std::optional<std::int64_t> WorkspacesTabModel::autoRestoreCount(int item) {
    if (item < 1 || item > 3) return std::nullopt;
    return item;
}

std::optional<int> WorkspacesTabModel::autoRestoreItem(const std::optional<std::int64_t>& count) {
    if (!count) return 0;
    if (*count >= 1 && *count <= 3) return static_cast<int>(*count);
    return std::nullopt;
}

bool WorkspacesTabModel::chooseAutoRestore(const Uuid& id, int item) {
    if (item < 0 || item > 3) return false;
    const std::optional<std::int64_t> count = autoRestoreCount(item);
    ListElementEdits<WorkspaceSnapshot> edits(state_.store(), ConfigurationLists::workspaces);
    return edits.edit(id, [count](WorkspaceSnapshot& snapshot) { snapshot.autoRestoreOnDisplayCount = count; });
}

std::string WorkspacesTabModel::save(const std::string& typedName) {
    std::string name = unicode::trimmedWhiteSpace(typedName);
    if (name.empty())
        name = "Workspace " + std::to_string(state_.store().configuration().workspaceSnapshots.size() + 1);
    WorkspaceSnapshot snapshot = state_.workspaceManager().captureCurrentWorkspace(name, std::nullopt);
    state_.store().modify([&snapshot](CVNConfiguration& c) { c.workspaceSnapshots.push_back(std::move(snapshot)); });
    return name;
}

bool WorkspacesTabModel::restore(const Uuid& id) {
    const WorkspaceSnapshot* drawn = row(id);
    if (!drawn) return false;
    const WorkspaceSnapshot snapshot = *drawn;
    const int moved = state_.workspaceManager().restoreWorkspace(snapshot);
    state_.hudController().show(snapshot.name, std::to_string(moved) + " windows restored", std::string(kRowSymbol),
                                true);
    return true;
}

bool WorkspacesTabModel::remove(const Uuid& id) {
    ListElementEdits<WorkspaceSnapshot> edits(state_.store(), ConfigurationLists::workspaces);
    return edits.remove(id);
}

void WorkspacesTabModel::reload() {
    const std::vector<WorkspaceSnapshot>& live = state_.store().configuration().workspaceSnapshots;
    const std::vector<WorkspaceSnapshot>& shown = rows_.rows();
    if (live == shown) return;
    // The same snapshots in the same order: only the rows that changed are told; else the list is replaced,
    // except for the common end of the list growing by one or losing one.
    bool sameIds = live.size() == shown.size();
    for (std::size_t i = 0; sameIds && i < live.size(); ++i) sameIds = live[i].id == shown[i].id;
    if (sameIds) {
        for (std::size_t i = 0; i < live.size(); ++i)
            if (!(live[i] == shown[i])) rows_.set(i, live[i]);
    } else if (live.size() == shown.size() + 1 && std::equal(shown.begin(), shown.end(), live.begin())) {
        rows_.append(live.back());
    } else if (live.size() + 1 == shown.size()) {
        std::size_t gone = 0;
        while (gone < live.size() && live[gone] == shown[gone]) ++gone;
        if (std::equal(live.begin() + static_cast<std::ptrdiff_t>(gone), live.end(),
                       shown.begin() + static_cast<std::ptrdiff_t>(gone) + 1))
            rows_.remove(gone);
        else
            rows_.assign(live);
    } else {
        rows_.assign(live);
    }
    observers_.notify();
}

ScopedObserver WorkspacesTabModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
