#pragma once
// The dimmer's panels: one per screen, in the screens' order, each covering its screen's full frame at the floating
// level and drawing its shape. They are made only when the number of screens changes, and then all anew (the old
// ones and their windows go); a screen that moves or changes size keeps its panel, which the next refresh moves.
//
// Threads: the main executor.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "Corvane/App/Panels/DimmerGeometry.hpp"
#include "Corvane/App/Panels/FloatingPanelModel.hpp"
#include "Corvane/App/Panels/PanelView.hpp"

namespace cvn {

// One screen's panel and what it draws.
class DimmerOverlay {
public:
    explicit DimmerOverlay(Executor& executor) : panel_(executor, PanelLevel::floating) {}
    DimmerOverlay(const DimmerOverlay&) = delete;
    DimmerOverlay& operator=(const DimmerOverlay&) = delete;

    FloatingPanelModel& panel() { return panel_; }
    const FloatingPanelModel& panel() const { return panel_; }
    const DimmerShape& shape() const { return shape_; }
    // The panel is told only of a shape that differs.
    void setShape(const DimmerShape& shape);

private:
    friend class OverlaySet;
    FloatingPanelModel panel_;
    DimmerShape shape_;
    std::unique_ptr<PanelView> view_;  // last: it observes the panel, so it goes first
};

class OverlaySet {
public:
    // The executor must outlive the set.
    explicit OverlaySet(Executor& executor) : executor_(executor) {}
    OverlaySet(const OverlaySet&) = delete;
    OverlaySet& operator=(const OverlaySet&) = delete;

    // The widget of each panel made from now on.
    void setViewMaker(PanelViewMaker<DimmerOverlay> maker) { maker_ = std::move(maker); }

    // As many panels as screens: when the numbers differ, every panel goes and new ones are made. True when it made
    // them.
    bool ensure(std::size_t screens);
    std::size_t size() const { return overlays_.size(); }
    DimmerOverlay& at(std::size_t index) { return *overlays_.at(index); }
    const DimmerOverlay& at(std::size_t index) const { return *overlays_.at(index); }
    void orderOutAll();
    // How often the panels were made.
    std::uint64_t builds() const { return builds_; }

private:
    Executor& executor_;
    PanelViewMaker<DimmerOverlay> maker_;
    std::vector<std::unique_ptr<DimmerOverlay>> overlays_;
    std::uint64_t builds_ = 0;
};

}  // namespace cvn
