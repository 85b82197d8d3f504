#pragma once
// The Layouts & Settings tab of the window snap page: the snapping guide and switches with the two gap sliders, the
// tiling guide and card (mode picker, tile-now, the ratio while master and stack), the focus dimmer card (the
// darkness while on; why it cannot show without a compositor), the pinned references card (badge and two buttons
// while a pin is open) and the grid of quick snap tiles. It draws WindowSnapPageModel and keeps nothing.

#include <QAbstractButton>
#include <QWidget>
#include <vector>

#include "CVNKit/Models/SnapLayout.hpp"
#include "Corvane/App/Pages/WindowSnapPageModel.hpp"
#include "Corvane/Kit/CVNTheme.hpp"

class QFrame;
class QGridLayout;

namespace cvn {

class AdaptiveGridLayout;
class FeatureToggleRow;
class KitLabel;
class PillButton;
class SegmentedControl;
class ValueSlider;

// One quick snap tile: the layout's symbol over its name on a card. A click, Space or Enter snaps.
class SnapTile : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 70;
    SnapTile(SnapLayout layout, QWidget* parent = nullptr);
    SnapLayout layout() const { return layout_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SnapLayout layout_;
};

class SnapLayoutsTab : public QWidget {
    Q_OBJECT

public:
    explicit SnapLayoutsTab(WindowSnapPageModel& model, QWidget* parent = nullptr);

    // Sets every control from the twin; writes nothing back.
    void refresh();

    FeatureToggleRow* toggleRow(WindowSnapPageModel::Toggle toggle) const;
    ValueSlider* sliderRow(WindowSnapPageModel::Slider slider) const;
    SegmentedControl* modePicker() const { return modes_; }
    PillButton* tileNowButton() const { return tileNow_; }
    KitLabel* dimmerUnavailable() const { return dimmerUnavailable_; }
    KitLabel* pinBadge() const { return pinBadge_; }
    PillButton* captureButton() const { return capture_; }
    PillButton* unlockButton() const { return unlock_; }
    PillButton* closeAllButton() const { return closeAll_; }
    const std::vector<SnapTile*>& tiles() const { return tiles_; }
    AdaptiveGridLayout* tileGrid() const { return grid_; }

private:
    ValueSlider* makeSlider(WindowSnapPageModel::Slider slider, int labelWidth, int valueWidth, FontWeight weight);

    WindowSnapPageModel& model_;
    std::vector<std::pair<FeatureToggleRow*, WindowSnapPageModel::Toggle>> toggles_;
    std::vector<std::pair<WindowSnapPageModel::Slider, ValueSlider*>> sliders_;
    SegmentedControl* modes_;
    PillButton* tileNow_;
    QFrame* darknessDivider_;
    KitLabel* dimmerUnavailable_;
    KitLabel* pinBadge_;
    PillButton* capture_;
    PillButton* unlock_;
    PillButton* closeAll_;
    AdaptiveGridLayout* grid_;
    std::vector<SnapTile*> tiles_;
};

}  // namespace cvn
