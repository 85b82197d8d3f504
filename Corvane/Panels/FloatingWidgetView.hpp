#pragma once
// The statistics widget's card: the logo, "CVN Widget" and the close button; the processor load and the memory
// with their bars; volume down, volume up, play/pause and the radial menu in a row. A press on the card's
// background drags it through the window manager (or by hand where the platform cannot); each move reaches the
// twin, which keeps the frame and stores where the drag ended.
//
// With a compositor a translucent rounded card outlined with the brand gradient; without one an opaque card cut
// to its rounded shape.
#include <QPoint>
#include <QToolButton>
#include <array>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Panels/FloatingWidget.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"

namespace cvn {

class KitLabel;
class StatBar;

class FloatingWidgetView final : public FloatingPanel {
    Q_OBJECT

public:
    static constexpr double kRadius = 14;

    // The widget, window system and stack must outlive the view.
    FloatingWidgetView(FloatingWidget& widget, PanelWindowSystem& windowSystem, PanelStack& stack);
    ~FloatingWidgetView() override;

    QToolButton& closeButton() const { return *close_; }
    // Volume down, volume up, play/pause, the radial menu.
    QToolButton& button(FloatingWidget::Button which) const { return *buttons_[static_cast<std::size_t>(which)]; }
    KitLabel& cpuValue() const { return *cpu_; }
    KitLabel& memoryValue() const { return *memory_; }
    double cpuBarValue() const;
    double memoryBarValue() const;

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;
    void contentChanged() override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void build();
    void refreshTexts();
    void refreshValues();
    void refreshColors();

    FloatingWidget& widget_;
    KitLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    KitLabel* cpu_ = nullptr;
    KitLabel* memory_ = nullptr;
    StatBar* cpuBar_ = nullptr;
    StatBar* memoryBar_ = nullptr;
    std::array<QToolButton*, 4> buttons_{};
    // A drag by hand, where the window manager cannot take it: the press's offset inside the card.
    bool draggingByHand_ = false;
    QPoint dragOffset_;
    ScopedObserver statsObserver_;
};

}  // namespace cvn
