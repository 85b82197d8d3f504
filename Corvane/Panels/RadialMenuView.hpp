#pragma once
// The radial menu's panel: the ring of wedges around the centre button, drawn from the twin's geometry, on a
// panel that takes clicks only where a wedge or the button is drawn (its transparent corners pass them on) and
// never takes the focus. Hover comes from mouse tracking; a single click on a wedge runs its sector, one on the
// button closes the menu. Escape and presses in the program's other windows reach the twin through the
// application-wide filter while it is shown.
//
// Each sector and the button also stand as a button in the accessibility tree, with the sector's title or the
// button's name, which an assistive tool can press.
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Panels/RadialMenu.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"
#include "Corvane/Panels/LocalDismissFilter.hpp"

class QAbstractButton;

namespace cvn {

class RadialMenuView final : public FloatingPanel {
    Q_OBJECT

public:
    // The menu, window system and stack must outlive the view.
    RadialMenuView(RadialMenu& menu, PanelWindowSystem& windowSystem, PanelStack& stack);
    ~RadialMenuView() override;

    // The accessible stand-ins: one per sector in order, then the centre button.
    const std::vector<QAbstractButton*>& accessibleButtons() const { return buttons_; }
    const LocalDismissFilter& dismissFilter() const { return filter_; }

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;
    void contentChanged() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void menuChanged(RadialChange change);
    void rebuildButtons();

    RadialMenu& menu_;
    LocalDismissFilter filter_;
    std::vector<QAbstractButton*> buttons_;
    RadialGeometry::Hit pressed_;
    bool pressing_ = false;
    ScopedObserver menuObserver_;
};

}  // namespace cvn
