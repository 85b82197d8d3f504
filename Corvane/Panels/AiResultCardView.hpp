#pragma once
// The AI card's panel: the task's title with a close button, a divider, a progress line while the answer is
// awaited and then the answer, selectable and scrolling, and the Paste and Copy buttons (off until there is an
// answer). It never takes the focus; the user moves it by its background.
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Panels/AIResultPanel.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"

namespace cvn {

class AiResultCardView final : public FloatingPanel {
    Q_OBJECT

public:
    static constexpr double kRadius = 16;

    // The card, window system and stack must outlive the view.
    AiResultCardView(AIResultPanel& card, PanelWindowSystem& windowSystem, PanelStack& stack);
    ~AiResultCardView() override;

    QLabel& titleLabel() const { return *title_; }
    QTextBrowser& resultText() const { return *result_; }
    QLabel& loadingLabel() const { return *loading_; }
    QPushButton& pasteButton() const { return *paste_; }
    QPushButton& copyButton() const { return *copy_; }
    QToolButton& closeButton() const { return *close_; }
    bool showsLoading() const { return stack_->currentIndex() == 0; }

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;
    void contentChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void refresh();

    AIResultPanel& card_;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* loading_ = nullptr;
    QTextBrowser* result_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPushButton* copy_ = nullptr;
    ScopedObserver modelObserver_;
};

}  // namespace cvn
