#pragma once
// The contextual app bar's panel: a dark capsule with the application's name on a faint pill behind a cyan dot, a
// divider, one button per entry of the profile (its symbol in the button's accent colour) and a close button. It
// never takes the focus; the user moves it by its background, and the twin keeps where it was put.
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <vector>

#include "Corvane/App/Panels/ContextualAppBar.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"

namespace cvn {

class ContextualAppBarView final : public FloatingPanel {
    Q_OBJECT

public:
    // The bar, window system and stack must outlive the view.
    ContextualAppBarView(ContextualAppBar& bar, PanelWindowSystem& windowSystem, PanelStack& stack);
    ~ContextualAppBarView() override;

    QLabel& nameLabel() const { return *name_; }
    const std::vector<QToolButton*>& buttons() const { return buttons_; }
    QToolButton& closeButton() const { return *close_; }

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;
    void contentChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void rebuild(const std::string& name, const std::vector<ContextualAppBar::Button>& buttons);

    ContextualAppBar& bar_;
    QHBoxLayout* row_ = nullptr;
    QLabel* name_ = nullptr;
    std::vector<QToolButton*> buttons_;
    QToolButton* close_ = nullptr;
};

}  // namespace cvn
