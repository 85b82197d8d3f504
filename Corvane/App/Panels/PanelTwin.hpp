#pragma once
// What every panel's twin holds: the main executor it runs on, the screens it places its panel on, and the panel
// model its widget draws, at the panel's level.
#include "CVNKit/Foundation/Executor.hpp"
#include "Corvane/App/Panels/FloatingPanelModel.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn {

class PanelTwin {
public:
    FloatingPanelModel& panel() { return panel_; }
    const FloatingPanelModel& panel() const { return panel_; }

protected:
    // The executor and the screens must outlive the twin.
    PanelTwin(Executor& executor, const ScreenProvider& screens, int level)
        : executor_(executor), screens_(screens), panel_(executor, level) {}
    ~PanelTwin() = default;
    PanelTwin(const PanelTwin&) = delete;
    PanelTwin& operator=(const PanelTwin&) = delete;

    Executor& executor_;
    const ScreenProvider& screens_;
    FloatingPanelModel panel_;
};

}  // namespace cvn
