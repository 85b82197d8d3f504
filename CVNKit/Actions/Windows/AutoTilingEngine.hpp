#pragma once
// Auto-tiling: every standard window of one display arranged so that together they fill its padded usable frame,
// as a master window with a stack beside it, equal columns or a grid. The geometry is pure; the manager picks the
// windows, records each one's frame in the shared undo map before moving it and writes through the shared window
// manager.

#include <optional>
#include <vector>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Models/AutoTilingConfig.hpp"
#include "CVNKit/Models/WindowSnapConfig.hpp"

namespace cvn {

namespace AutoTilingGeometry {

// The master's share of the width is kept within these bounds.
inline constexpr double kMinimumMasterRatio = 0.3;
inline constexpr double kMaximumMasterRatio = 0.8;
// The area never gets smaller than this each way, however large the padding.
inline constexpr double kMinimumAreaSide = 100;

// One frame per window, in window order, in window-system space; the first window gets the master, the leftmost
// column or the top-left cell.
std::vector<Rect> computeFrames(int windowCount, TilingLayoutMode mode, const ScreenDescriptor& display,
                                double gapPadding, double outerPadding, double masterRatio);

}  // namespace AutoTilingGeometry

class AutoTilingManager {
public:
    // Windows smaller than this (window-system space) are not tiled.
    static constexpr double kMinimumTiledWidth = 200;
    static constexpr double kMinimumTiledHeight = 150;

    explicit AutoTilingManager(AXWindowManager& windowManager) : windowManager_(windowManager) {}

    // Tiles the given display, else the focused window's, else the primary one. Returns how many frame writes
    // succeeded; 0 when there was nothing to tile. Main thread.
    int tileWindows(const std::optional<ScreenDescriptor>& display, const AutoTilingConfig& config,
                    const WindowSnapConfig& snapConfig);

private:
    AXWindowManager& windowManager_;
};

}  // namespace cvn
