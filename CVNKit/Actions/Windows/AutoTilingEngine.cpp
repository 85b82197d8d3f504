#include "CVNKit/Actions/Windows/AutoTilingEngine.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

namespace AutoTilingGeometry {

namespace {

Rect rect(double x, double y, double width, double height) {
    return {{x, y}, {width, height}};
}

double boundedRatio(double ratio) {
    // Written so that a ratio that is not a number takes the lower bound.
    if (!(ratio >= kMinimumMasterRatio)) return kMinimumMasterRatio;
    return std::min(ratio, kMaximumMasterRatio);
}

}  // namespace

std::vector<Rect> computeFrames(int windowCount, TilingLayoutMode mode, const ScreenDescriptor& display,
                                double gapPadding, double outerPadding, double masterRatio) {
    std::vector<Rect> frames;
    if (windowCount < 1) return frames;
    const int n = windowCount;
    frames.reserve(static_cast<std::size_t>(n));

    const Rect& visible = display.visibleFrame;
    const double p = std::max(outerPadding, 0.0);
    const double x = visible.minX() + p;
    const double y = visible.minY() + p;
    const double W = std::max(visible.width() - 2 * p, kMinimumAreaSide);
    const double H = std::max(visible.height() - 2 * p, kMinimumAreaSide);
    const double maxY = y + H;
    if (n == 1) {
        frames.push_back(rect(x, y, W, H));
        return frames;
    }
    const double g = std::max(gapPadding, 0.0);

    switch (mode) {
        case TilingLayoutMode::masterStack: {
            const double masterWidth = boundedRatio(masterRatio) * (W - g);
            frames.push_back(rect(x, y, masterWidth, H));
            const double h = (H - g * (n - 2)) / (n - 1);
            for (int i = 1; i < n; ++i)
                frames.push_back(rect(x + masterWidth + g, maxY - h * i - g * (i - 1), W - g - masterWidth, h));
            break;
        }
        case TilingLayoutMode::equalColumns: {
            const double c = (W - g * (n - 1)) / n;
            for (int i = 0; i < n; ++i) frames.push_back(rect(x + (c + g) * i, y, c, H));
            break;
        }
        case TilingLayoutMode::grid: {
            if (n == 2) {
                const double half = (W - g) / 2;
                frames.push_back(rect(x, y, half, H));
                frames.push_back(rect(x + half + g, y, half, H));
                break;
            }
            const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
            const int rows = (n + columns - 1) / columns;
            const double h = (H - g * (rows - 1)) / rows;
            const int lastRowCount = n - columns * (rows - 1);
            for (int i = 0; i < n; ++i) {
                const int row = i / columns;
                const int column = i % columns;
                // A short last row spreads its windows over the full width.
                const int count = row == rows - 1 ? lastRowCount : columns;
                const double w = (W - g * (count - 1)) / count;
                frames.push_back(rect(x + (g + w) * column, maxY - h * (row + 1) - g * row, w, h));
            }
            break;
        }
    }
    return frames;
}

}  // namespace AutoTilingGeometry

int AutoTilingManager::tileWindows(const std::optional<ScreenDescriptor>& display, const AutoTilingConfig& config,
                                   const WindowSnapConfig& snapConfig) {
    Accessibility& ax = windowManager_.accessibility();
    Workspace& workspace = windowManager_.workspace();

    const auto screens = ScreenCoordinateConverter::currentScreens(windowManager_.displays());
    if (screens.empty()) return 0;

    const auto focused = windowManager_.focusedWindow();
    ScreenDescriptor target;
    if (display) {
        target = *display;
    } else if (auto frame = focused ? windowManager_.appKitFrame(*focused) : std::nullopt) {
        const ScreenDescriptor* holding = ScreenCoordinateConverter::screenHoldingCentre(screens, *frame);
        target = holding ? *holding : screens.front();
    } else {
        target = *ScreenCoordinateConverter::primaryScreen(screens);
    }

    std::set<std::string> excluded;
    for (const auto& id : config.excludedBundleIDs) excluded.insert(unicode::lowercased(id));
    const auto applications = workspace.runningApplications();
    auto isExcluded = [&](const std::optional<std::string>& bundleIdentifier) {
        return excluded.contains(unicode::lowercased(bundleIdentifier.value_or("")));
    };

    std::vector<AccessibilityElement> collected;
    std::set<WindowHash> seen;
    auto consider = [&](const AccessibilityElement& window) {
        const WindowHash hash = window.hash();
        if (seen.contains(hash)) return;
        if (!windowManager_.isWindowDraggableOrMovable(window)) return;
        auto role = ax.attribute(window, AXNames::role);
        if (!role || role->string() != AXNames::windowRole) return;
        if (auto subrole = ax.attribute(window, AXNames::subrole)) {
            auto text = subrole->string();
            if (text && *text != AXNames::standardWindowSubrole) return;
        }
        auto minimized = ax.attribute(window, AXNames::minimized);
        if (minimized && minimized->boolean() == true) return;
        auto frame = windowManager_.appKitFrame(window);
        if (!frame || frame->width() < kMinimumTiledWidth || frame->height() < kMinimumTiledHeight) return;
        if (!ScreenCoordinateConverter::contains(target.frame, ScreenCoordinateConverter::centre(*frame))) return;
        seen.insert(hash);
        collected.push_back(window);
    };

    if (focused) {
        std::optional<std::string> bundleIdentifier;
        if (auto pid = ax.processIdentifier(*focused)) {
            for (const auto& app : applications)
                if (app.processIdentifier == *pid) bundleIdentifier = app.identity.bundleIdentifier;
        }
        if (!isExcluded(bundleIdentifier)) consider(*focused);
    }
    for (const auto& app : applications) {
        if (app.activationPolicy != ActivationPolicy::regular || app.isHidden || app.isTerminated) continue;
        if (isExcluded(app.identity.bundleIdentifier)) continue;
        auto windows = ax.attribute(ax.applicationElement(app.processIdentifier), AXNames::windows);
        if (!windows) continue;
        auto list = windows->elements();
        if (!list) continue;
        for (const auto& window : *list) consider(window);
    }
    if (collected.empty()) return 0;

    const auto frames =
        AutoTilingGeometry::computeFrames(static_cast<int>(collected.size()), config.mode, target,
                                          snapConfig.gapPadding, snapConfig.outerPadding, config.masterRatio);
    int written = 0;
    for (std::size_t i = 0; i < collected.size() && i < frames.size(); ++i) {
        // Recorded before the move so a restore takes the window back to where it was before the first tiling.
        if (windowManager_.setAppKitFrame(frames[i], collected[i], /*recordUndo=*/true)) ++written;
    }
    return written;
}

}  // namespace cvn
