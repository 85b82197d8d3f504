#include "Corvane/Panels/PinPanelView.hpp"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QWindow>
#include <cmath>
#include <functional>

#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/Panels/PinGeometry.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

constexpr const char* kPinSymbol = "pin.fill";
constexpr const char* kLockedSymbol = "lock.fill";
constexpr const char* kUnlockedSymbol = "lock.open";
constexpr const char* kCloseSymbol = "xmark.circle.fill";
constexpr double kOutline = 1.5;
const QColor kRowColour(0x0D, 0x11, 0x1A);

QColor soft(double opacity) {
    return withOpacity(Qt::white, opacity);
}

// A symbol that is a button: its name and colour asked at each paint.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(double points, std::function<const char*()> name, std::function<QColor()> colour, QWidget* parent)
        : QAbstractButton(parent), points_(points), name_(std::move(name)), colour_(std::move(colour)) {
        const int side = SymbolIcons::side(points) + 6;
        setFixedSize(side, side);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    const char* symbol() const { return name_(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double side = SymbolIcons::side(points_);
        const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
        QColor colour = colour_();
        if (isDown()) colour = colour.darker(130);
        SymbolIcons::paint(painter, box, name_(), QBrush(colour), FontWeight::semibold);
    }

private:
    double points_;
    std::function<const char*()> name_;
    std::function<QColor()> colour_;
};

}  // namespace

Size PinPictureImage::size() const {
    const double ratio = image_.devicePixelRatio() > 0 ? image_.devicePixelRatio() : 1;
    return {image_.width() / ratio, image_.height() / ratio};
}

std::shared_ptr<const PinPicture> decodePinPicture(const std::string& png) {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG") ||
        image.isNull())
        return nullptr;
    return std::make_shared<PinPictureImage>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

PinPanelView::PinPanelView(PinPanel& pin, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(pin.panel(), windowSystem, stack, {.type = PanelWindowType::utility, .input = Input::drawnArea}),
      pin_(pin) {
    setObjectName("corvane-pin");
    setWindowTitle("corvane-pin");
    setMinimumSize(static_cast<int>(PinSizing::kMinimumPanel.width), static_cast<int>(PinSizing::kMinimumPanel.height));
    setMouseTracking(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    column->addLayout(row);
    column->addStretch(1);

    auto* symbol = new SymbolView(kPinSymbol, 10, FontWeight::bold, CVNTheme::cyan(), this);
    row->addWidget(symbol);
    opacityLabel_ = new QLabel(QString::fromStdString(pin_.opacityLabel()), this);
    opacityLabel_->setFont(kitFont(10, FontWeight::semibold));
    QPalette labels = opacityLabel_->palette();
    labels.setColor(QPalette::WindowText, soft(0.85));
    opacityLabel_->setPalette(labels);
    row->addWidget(opacityLabel_);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(static_cast<int>(std::lround(PinPanel::kMinimumOpacity * 100)),
                      static_cast<int>(std::lround(PinPanel::kMaximumOpacity * 100)));
    slider_->setFixedSize(84, 16);
    slider_->setFocusPolicy(Qt::NoFocus);
    slider_->setAccessibleName(QString::fromStdString(pin_.opacityLabel()));
    connect(slider_, &QSlider::valueChanged, this, [this](int percent) { pin_.setOpacity(percent / 100.0); });
    row->addWidget(slider_);

    percent_ = new QLabel(this);
    percent_->setFont(kitFont(10, FontWeight::regular, true));
    labels.setColor(QPalette::WindowText, soft(0.75));
    percent_->setPalette(labels);
    percent_->setFixedWidth(32);
    row->addWidget(percent_);
    row->addStretch(1);

    ghost_ = new SymbolButton(
        10, [this] { return pin_.ghostMode() ? kLockedSymbol : kUnlockedSymbol; },
        [this] { return pin_.ghostMode() ? CVNTheme::amber() : soft(0.75); }, this);
    ghost_->setCheckable(true);
    ghost_->setToolTip(QString::fromStdString(pin_.ghostLabel()));
    ghost_->setAccessibleName(QString::fromStdString(pin_.ghostLabel()));
    // The twin holds the state; the button only asks for the flip.
    connect(ghost_, &QAbstractButton::clicked, this, [this] { pin_.toggleGhost(); });
    row->addWidget(ghost_);

    close_ = new SymbolButton(
        12, [] { return kCloseSymbol; }, [] { return soft(0.75); }, this);
    close_->setToolTip(QString::fromStdString(pin_.closeLabel()));
    close_->setAccessibleName(QString::fromStdString(pin_.closeLabel()));
    connect(close_, &QAbstractButton::clicked, this, [this] { pin_.close(); });
    row->addWidget(close_);

    contentChanged();
}

PinPanelView::~PinPanelView() = default;

std::vector<std::string> PinPanelView::symbols() const {
    return {kPinSymbol, static_cast<const SymbolButton*>(ghost_)->symbol(),
            static_cast<const SymbolButton*>(close_)->symbol()};
}

QRect PinPanelView::pictureRect() const {
    const QRect area(0, kRowHeight, width(), std::max(0, height() - kRowHeight));
    const auto* picture = dynamic_cast<const PinPictureImage*>(pin_.picture().get());
    if (!picture || picture->image().isNull() || area.isEmpty()) return {};
    const QSizeF natural(picture->size().width, picture->size().height);
    const QSize fitted = natural.scaled(QSizeF(area.size()), Qt::KeepAspectRatio).toSize();
    return QRect(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

void PinPanelView::contentChanged() {
    {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(static_cast<int>(std::lround(pin_.opacity() * 100)));
    }
    percent_->setText(QString::fromStdString(pin_.percentText()));
    const bool translucent = pin_.canBeTranslucent();
    slider_->setEnabled(translucent);
    slider_->setToolTip(translucent ? QString() : QString::fromStdString(pin_.translucencyUnavailable()));
    {
        const QSignalBlocker quiet(ghost_);
        ghost_->setChecked(pin_.ghostMode());
    }
    ghost_->update();
    setClickThrough(pin_.isClickThrough());
}

void PinPanelView::paintPanel(QPainter& painter, const Look& look) const {
    const QRectF card = QRectF(rect()).adjusted(kOutline / 2, kOutline / 2, -kOutline / 2, -kOutline / 2);
    const QPainterPath shape = continuousRoundedRect(card, kCornerRadius);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    const QRectF row(0, 0, width(), kRowHeight);
    const QRectF picture(0, kRowHeight, width(), std::max(0, height() - kRowHeight));
    painter.fillRect(row, look.translucent ? withOpacity(kRowColour, 0.92) : kRowColour);
    painter.fillRect(picture, look.translucent ? withOpacity(Qt::black, 0.15) : QColor(0x22, 0x25, 0x2B));
    if (const auto* image = dynamic_cast<const PinPictureImage*>(pin_.picture().get())) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(pictureRect(), image->image());
    }
    painter.restore();
    painter.setPen(QPen(QBrush(CVNTheme::brandGradient(card)), kOutline));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

Qt::Edges PinPanelView::edgesAt(QPoint point) const {
    Qt::Edges edges;
    if (point.x() < kEdgeGrip) edges |= Qt::LeftEdge;
    if (point.x() >= width() - kEdgeGrip) edges |= Qt::RightEdge;
    if (point.y() < kEdgeGrip) edges |= Qt::TopEdge;
    if (point.y() >= height() - kEdgeGrip) edges |= Qt::BottomEdge;
    return edges;
}

void PinPanelView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return FloatingPanel::mousePressEvent(event);
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    QWindow* window = windowHandle();
    const bool resizing = edges != Qt::Edges();
    const bool taken = window && (resizing ? window->startSystemResize(edges) : window->startSystemMove());
    if (!taken) {
        dragging_ = true;
        dragEdges_ = edges;
        dragFrom_ = event->globalPosition().toPoint();
        dragStart_ = geometry();
    }
    event->accept();
}

void PinPanelView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        const Qt::Edges edges = edgesAt(event->position().toPoint());
        const bool horizontal = edges.testAnyFlags(Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges.testAnyFlags(Qt::TopEdge | Qt::BottomEdge);
        if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
            setCursor(Qt::SizeFDiagCursor);
        else if (horizontal && vertical)
            setCursor(Qt::SizeBDiagCursor);
        else if (horizontal)
            setCursor(Qt::SizeHorCursor);
        else if (vertical)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    const QPoint by = event->globalPosition().toPoint() - dragFrom_;
    QRect frame = dragStart_;
    if (dragEdges_ == Qt::Edges()) {
        frame.translate(by);
    } else {
        if (dragEdges_.testFlag(Qt::LeftEdge))
            frame.setLeft(std::min(frame.left() + by.x(), frame.right() - minimumWidth()));
        if (dragEdges_.testFlag(Qt::RightEdge)) frame.setRight(frame.right() + by.x());
        if (dragEdges_.testFlag(Qt::TopEdge))
            frame.setTop(std::min(frame.top() + by.y(), frame.bottom() - minimumHeight()));
        if (dragEdges_.testFlag(Qt::BottomEdge)) frame.setBottom(frame.bottom() + by.y());
        frame.setSize(frame.size().expandedTo(minimumSize()));
    }
    setGeometry(frame);
}

void PinPanelView::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    FloatingPanel::mouseReleaseEvent(event);
}

void PinPanelView::moveEvent(QMoveEvent* event) {
    FloatingPanel::moveEvent(event);
    placed();
}

void PinPanelView::resizeEvent(QResizeEvent* event) {
    FloatingPanel::resizeEvent(event);
    placed();
}

void PinPanelView::placed() {
    // Only the user's moves tell the twin; the twin's own placement comes before the window is shown.
    if (!isVisible()) return;
    const QRect frame = geometry();
    pin_.placedByUser({{static_cast<double>(frame.x()), static_cast<double>(frame.y())},
                       {static_cast<double>(frame.width()), static_cast<double>(frame.height())}});
}

}  // namespace cvn
