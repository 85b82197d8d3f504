#pragma once
// The live touch card, drawing its twin (Corvane/App/Authoring/MultitouchVisualizerModel): the header with the
// title and the status (the last gesture's name as a key cap, else whether the sensor is there), the 155-high
// canvas of the fingers, and the five simulate buttons. Redrawn at each of the twin's notices.
#include <QWidget>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"

class QPushButton;

namespace cvn {

class GlassCard;
class KeycapBadge;
class KitLabel;
class MultitouchVisualizerModel;

class MultitouchVisualizerView : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit MultitouchVisualizerView(MultitouchVisualizerModel& model, QWidget* parent = nullptr);

    GlassCard* card() const { return card_; }
    QWidget* canvas() const { return canvas_; }
    KeycapBadge* gestureBadge() const { return badge_; }
    KitLabel* statusLabel() const { return status_; }
    const std::vector<QPushButton*>& simulateButtons() const { return buttons_; }

private:
    class Canvas;
    void refresh();

    MultitouchVisualizerModel& model_;
    GlassCard* card_ = nullptr;
    KitLabel* title_ = nullptr;
    KeycapBadge* badge_ = nullptr;
    KitLabel* status_ = nullptr;
    KitLabel* simulate_ = nullptr;
    QWidget* canvas_ = nullptr;
    std::vector<QPushButton*> buttons_;
    ScopedObserver changes_;
};

}  // namespace cvn
