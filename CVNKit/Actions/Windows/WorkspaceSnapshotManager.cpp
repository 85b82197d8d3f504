#include "CVNKit/Actions/Windows/WorkspaceSnapshotManager.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn {

namespace {

std::optional<std::vector<AccessibilityElement>> windowsOf(Accessibility& ax, ProcessId pid) {
    auto windows = ax.attribute(ax.applicationElement(pid), AXNames::windows);
    if (!windows) return std::nullopt;
    return windows->elements();
}

std::string titleOf(Accessibility& ax, const AccessibilityElement& window) {
    auto title = ax.attribute(window, AXNames::title);
    if (!title) return {};
    return title->string().value_or("");
}

}  // namespace

WorkspaceSnapshotManager::WorkspaceSnapshotManager(AXWindowManager& windowManager, Executor& mainExecutor)
    : windowManager_(windowManager),
      mainExecutor_(mainExecutor),
      displayChanges_(mainExecutor, kDisplayChangeSettleDelay, ClockKind::monotonic) {}

WorkspaceSnapshotManager::~WorkspaceSnapshotManager() {
    auto token = state_.withLock([](State& s) { return std::exchange(s.reconfigurationToken, {}); });
    if (token) windowManager_.displays().removeReconfigurationObserver(token);
}

WorkspaceSnapshot WorkspaceSnapshotManager::captureCurrentWorkspace(
    std::string name, std::optional<std::int64_t> autoRestoreDisplayCount) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    Accessibility& ax = windowManager_.accessibility();
    WorkspaceSnapshot snapshot;
    snapshot.id = Uuid::random();
    snapshot.name = std::move(name);
    // Whole seconds, as the snapshot is stored: it reads back equal to what was captured.
    snapshot.createdAt = std::chrono::floor<std::chrono::seconds>(mainExecutor_.clock().wallNow());
    snapshot.autoRestoreOnDisplayCount = autoRestoreDisplayCount;

    const auto screens = ScreenCoordinateConverter::currentScreens(windowManager_.displays());
    if (screens.empty()) return snapshot;
    const double height = ScreenCoordinateConverter::primaryScreenHeight(screens);

    for (const auto& app : windowManager_.workspace().runningApplications()) {
        if (app.activationPolicy != ActivationPolicy::regular || app.isHidden || app.isTerminated) continue;
        const auto& bundleID = app.identity.bundleIdentifier;
        if (!bundleID || bundleID->empty()) continue;
        auto windows = windowsOf(ax, app.processIdentifier);
        if (!windows) continue;
        for (const auto& window : *windows) {
            auto minimized = ax.attribute(window, AXNames::minimized);
            if (minimized && minimized->boolean() == true) continue;
            auto axFrame = windowManager_.axFrame(window);
            if (!axFrame || axFrame->width() < kMinimumCapturedWidth || axFrame->height() < kMinimumCapturedHeight)
                continue;
            const Rect frame = ScreenCoordinateConverter::axToAppKit(*axFrame, height);
            const ScreenDescriptor* display = ScreenCoordinateConverter::screenHoldingCentre(screens, frame);
            if (!display) display = ScreenCoordinateConverter::primaryScreen(screens);

            const Rect& v = display->visibleFrame;
            const double w = std::max(v.width(), 1.0);
            const double h = std::max(v.height(), 1.0);
            SavedWindowLayout saved;
            saved.id = Uuid::random();
            saved.bundleID = *bundleID;
            saved.appName = app.identity.localizedName.value_or(*bundleID);
            saved.windowTitle = titleOf(ax, window);
            saved.displayUUID = display->displayUUID;
            saved.normalizedX = std::clamp((frame.minX() - v.minX()) / w, 0.0, 1.0);
            saved.normalizedY = std::clamp((v.maxY() - frame.maxY()) / h, 0.0, 1.0);
            saved.normalizedWidth = std::clamp(frame.width() / w, kMinimumShare, 1.0);
            saved.normalizedHeight = std::clamp(frame.height() / h, kMinimumShare, 1.0);
            snapshot.windows.push_back(std::move(saved));
        }
    }
    return snapshot;
}

int WorkspaceSnapshotManager::restoreWorkspace(const WorkspaceSnapshot& snapshot) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    Accessibility& ax = windowManager_.accessibility();
    const auto screens = ScreenCoordinateConverter::currentScreens(windowManager_.displays());
    if (screens.empty()) return 0;

    // The saved windows of each application, in snapshot order; the applications in order of first appearance.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const SavedWindowLayout*>> groups;
    for (const auto& saved : snapshot.windows) {
        auto& group = groups[saved.bundleID];
        if (group.empty()) order.push_back(saved.bundleID);
        group.push_back(&saved);
    }

    int written = 0;
    for (const auto& bundleID : order) {
        const auto running = windowManager_.workspace().runningApplicationsWithIdentifier(bundleID);
        auto app = std::find_if(running.begin(), running.end(), [](const auto& a) { return !a.isTerminated; });
        if (app == running.end()) continue;
        auto windows = windowsOf(ax, app->processIdentifier);
        if (!windows || windows->empty()) continue;
        const auto& group = groups[bundleID];

        // Titles first, so a saved window that matches by order alone cannot take the window another one names.
        std::vector<std::string> titles;
        titles.reserve(windows->size());
        for (const auto& window : *windows) titles.push_back(titleOf(ax, window));
        std::vector<bool> used(windows->size(), false);
        std::vector<std::optional<std::size_t>> chosen(group.size());
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (group[i]->windowTitle.empty()) continue;
            for (std::size_t k = 0; k < windows->size(); ++k) {
                if (!used[k] && titles[k] == group[i]->windowTitle) {
                    used[k] = true;
                    chosen[i] = k;
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (chosen[i]) continue;
            auto free = std::find(used.begin(), used.end(), false);
            if (free == used.end()) break;
            *free = true;
            chosen[i] = static_cast<std::size_t>(free - used.begin());
        }

        for (std::size_t i = 0; i < group.size(); ++i) {
            if (!chosen[i]) continue;
            const SavedWindowLayout& saved = *group[i];
            auto display = std::find_if(screens.begin(), screens.end(),
                                        [&](const ScreenDescriptor& s) { return s.displayUUID == saved.displayUUID; });
            const ScreenDescriptor& target =
                display != screens.end() ? *display : *ScreenCoordinateConverter::primaryScreen(screens);
            if (windowManager_.setAppKitFrame(denormalize(saved, target), (*windows)[*chosen[i]], /*recordUndo=*/true))
                ++written;
        }
    }
    return written;
}

Rect WorkspaceSnapshotManager::denormalize(const SavedWindowLayout& savedLayout, const ScreenDescriptor& display) {
    const Rect& v = display.visibleFrame;
    const double width = savedLayout.normalizedWidth * v.width();
    const double height = savedLayout.normalizedHeight * v.height();
    return {{v.minX() + savedLayout.normalizedX * v.width(), v.maxY() - savedLayout.normalizedY * v.height() - height},
            {width, height}};
}

void WorkspaceSnapshotManager::startMonitoringDisplayChanges(DisplayCountHandler handler) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    const bool registerNow = state_.withLock([&](State& s) {
        s.onDisplayCountChanged = std::move(handler);
        return !std::exchange(s.isMonitoringDisplays, true);
    });
    if (!registerNow) return;
    // Observers run on the main executor, which also runs the settled report.
    ObserverToken token = windowManager_.displays().addReconfigurationObserver(
        [this](const DisplayReconfiguration& change) { displaysReconfigured(change); });
    state_.withLock([&](State& s) { s.reconfigurationToken = token; });
}

bool WorkspaceSnapshotManager::isMonitoringDisplays() const {
    return state_.withLock([](const State& s) { return s.isMonitoringDisplays; });
}

void WorkspaceSnapshotManager::displaysReconfigured(const DisplayReconfiguration& change) {
    // The beginning of a change says nothing settled yet; every other report restarts the wait, so a burst of
    // reports for several screens ends in one count.
    if (change.beginning) return;
    displayChanges_.schedule([this] { reportDisplayCount(); });
}

void WorkspaceSnapshotManager::reportDisplayCount() {
    auto handler = state_.withLock([](const State& s) { return s.onDisplayCountChanged; });
    if (!handler) return;
    handler(static_cast<std::int64_t>(windowManager_.displays().screens().size()));
}

}  // namespace cvn
