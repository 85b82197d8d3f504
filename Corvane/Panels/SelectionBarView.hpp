#pragma once
// The selection bar's panel: a dark capsule with one button per action (its symbol in cyan, its title) and a
// close button. It never takes the focus, so the application whose text is selected keeps it. The twin asks it to
// measure the buttons before each show.
#include <QHBoxLayout>
#include <QToolButton>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Panels/SelectionActionBar.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"

namespace cvn {

class SelectionBarView final : public FloatingPanel {
    Q_OBJECT

public:
    // The bar, window system and stack must outlive the view.
    SelectionBarView(SelectionActionBar& bar, PanelWindowSystem& windowSystem, PanelStack& stack);
    ~SelectionBarView() override;

    const std::vector<QToolButton*>& actionButtons() const { return buttons_; }
    QToolButton& closeButton() const { return *close_; }

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;
    void contentChanged() override;

private:
    void rebuild(const std::vector<SelectionActionBar::Button>& buttons);

    SelectionActionBar& bar_;
    QHBoxLayout* row_ = nullptr;
    std::vector<QToolButton*> buttons_;
    std::vector<SelectionActionBar::Button> shown_;
    QToolButton* close_ = nullptr;
};

}  // namespace cvn
