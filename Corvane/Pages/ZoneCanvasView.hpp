#pragma once
// The zone editor's preview: one painted strip, 240 high, with every zone of the list in order (a later one over an
// earlier), the selected one in cyan, each with its name and size. A click selects the topmost zone under it; keys
// go to the editor around it. What a screen reader says of it is its name, and the selected zone.

#include <QWidget>

namespace cvn {

class ZoneEditorModel;

class ZoneCanvasView : public QWidget {
    Q_OBJECT

public:
    explicit ZoneCanvasView(ZoneEditorModel& model, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where a zone is drawn, in the canvas's coordinates.
    QRectF zoneRect(std::size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ZoneEditorModel& model_;
};

}  // namespace cvn
