#pragma once
// One pinned screen reference: a control row (the pin symbol, "Opacity" with its slider and percentage, the ghost
// lock and the close button) over the picture, scaled to fit and centred, in a rounded card outlined with the brand
// gradient. Dragging the picture or a free part of the row moves the pin, dragging within 6 points of an edge
// resizes it (the window manager does both where it can). The controls and the click-through follow the twin.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "Corvane/App/Panels/PinSet.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"

class QAbstractButton;
class QLabel;
class QSlider;

namespace cvn {

// A picture decoded for a pin.
class PinPictureImage final : public PinPicture {
public:
    explicit PinPictureImage(QImage image) : image_(std::move(image)) {}
    Size size() const override;
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

// The picture PNG bytes hold; null when they do not decode.
std::shared_ptr<const PinPicture> decodePinPicture(const std::string& png);

class PinPanelView final : public FloatingPanel, public PanelView {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 34;
    static constexpr int kEdgeGrip = 6;
    static constexpr double kCornerRadius = 12;

    // The pin, window system and stack must outlive the view.
    PinPanelView(PinPanel& pin, PanelWindowSystem& windowSystem, PanelStack& stack);
    ~PinPanelView() override;

    PinPanel& pin() const { return pin_; }
    QSlider& slider() const { return *slider_; }
    QLabel& percentLabel() const { return *percent_; }
    QLabel& opacityLabel() const { return *opacityLabel_; }
    QAbstractButton& ghostButton() const { return *ghost_; }
    QAbstractButton& closeButton() const { return *close_; }
    // The symbols it draws, by name.
    std::vector<std::string> symbols() const;
    // Where the picture is drawn, in the panel's coordinates.
    QRect pictureRect() const;

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;
    void contentChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Qt::Edges edgesAt(QPoint point) const;
    void placed();

    PinPanel& pin_;
    QLabel* opacityLabel_;
    QSlider* slider_;
    QLabel* percent_;
    QAbstractButton* ghost_;
    QAbstractButton* close_;
    // A drag the window manager could not take over, done here.
    bool dragging_ = false;
    Qt::Edges dragEdges_;
    QPoint dragFrom_;
    QRect dragStart_;
};

}  // namespace cvn
