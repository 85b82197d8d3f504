#pragma once
// The top-edge drawer's panel: a dark rounded card outlined with the brand gradient, holding, from the top, the
// header (logo, title, the processor and memory figures, the close chevron), the six quick buttons with a divider
// after the third, and the shelf. It draws its twin (Corvane/App/Panels/TopEdgeDrawer) and hands the clicks back
// to it. The card looks the same over light and dark desktops; without a compositor it is opaque and the window
// is cut to its rounded shape. It takes clicks where it draws, never the focus.
#include <QAbstractButton>
#include <vector>

#include "Corvane/App/Panels/TopEdgeDrawer.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"

namespace cvn {

class DrawerShelfView;
class DrawerLabel;

class DrawerView final : public FloatingPanel {
    Q_OBJECT

public:
    // The drawer, window system and stack must outlive the view.
    DrawerView(TopEdgeDrawer& drawer, PanelWindowSystem& windowSystem, PanelStack& stack);
    ~DrawerView() override;

    DrawerShelfView& shelf() { return *shelf_; }
    // In the row's order.
    const std::vector<QAbstractButton*>& quickButtons() const { return quickButtons_; }
    QAbstractButton& closeButton() { return *close_; }

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;
    void contentChanged() override;

private:
    void refresh();

    TopEdgeDrawer& drawer_;
    DrawerLabel* title_;
    DrawerLabel* cpu_;
    DrawerLabel* memory_;
    QAbstractButton* close_;
    std::vector<QAbstractButton*> quickButtons_;
    DrawerShelfView* shelf_;
};

}  // namespace cvn
