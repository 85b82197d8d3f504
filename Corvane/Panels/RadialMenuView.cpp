#include "Corvane/Panels/RadialMenuView.hpp"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

namespace G = RadialGeometry;

constexpr double kPlainFill = 0.62, kPlainOutline = 0.16, kHoverFill = 0.48, kButtonOutline = 0.6;
constexpr double kSymbolPoints = 16, kHoveredSymbolPoints = 19, kTitlePoints = 10, kLabelSpacing = 4;

// A button the accessibility tree shows; it draws nothing and lets the pointer through to the ring.
class AccessibleStandIn final : public QAbstractButton {
public:
    explicit AccessibleStandIn(QWidget* parent) : QAbstractButton(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// A translucent colour as it looks over the panel's dark ring, for a panel that may only draw opaque colours.
QColor solid(QColor color, QColor under) {
    const double a = color.alphaF();
    auto mix = [a](int over, int below) { return static_cast<int>(std::lround(over * a + below * (1 - a))); };
    return QColor(mix(color.red(), under.red()), mix(color.green(), under.green()), mix(color.blue(), under.blue()));
}

QColor shown(QColor color, const FloatingPanel::Look& look) {
    return look.translucent ? color : solid(color, CVNTheme::canvasBackground(look.scheme));
}

QPointF qpoint(Point p) { return {p.x, p.y}; }

QRectF circle(double radius) {
    const QPointF c = qpoint(G::centre());
    return {c.x() - radius, c.y() - radius, 2 * radius, 2 * radius};
}

// The ring sector: the outer arc clockwise on screen from start to end, the inner arc back, closed.
QPainterPath wedgePath(const G::Wedge& wedge) {
    const double sweep = G::toolkitDegrees(wedge.endAngle) - G::toolkitDegrees(wedge.startAngle);
    QPainterPath path;
    path.arcMoveTo(circle(wedge.outerRadius), G::toolkitDegrees(wedge.startAngle));
    path.arcTo(circle(wedge.outerRadius), G::toolkitDegrees(wedge.startAngle), sweep);
    path.arcTo(circle(wedge.innerRadius), G::toolkitDegrees(wedge.endAngle), -sweep);
    path.closeSubpath();
    return path;
}

QRectF labelBox(std::size_t index, std::size_t count, bool hovered, QRectF* symbolBox, QRectF* titleBox) {
    const QFontMetricsF metrics(kitFont(kTitlePoints, FontWeight::semibold));
    const double symbol = SymbolIcons::side(hovered ? kHoveredSymbolPoints : kSymbolPoints);
    const double height = symbol + kLabelSpacing + metrics.height();
    const QPointF c = qpoint(G::labelCentre(index, count));
    const QRectF box(c.x() - G::kLabelWidth / 2, c.y() - height / 2, G::kLabelWidth, height);
    *symbolBox = QRectF(c.x() - symbol / 2, box.top(), symbol, symbol);
    *titleBox = QRectF(box.left(), box.top() + symbol + kLabelSpacing, G::kLabelWidth, metrics.height());
    return box;
}

}  // namespace

RadialMenuView::RadialMenuView(RadialMenu& menu, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(menu.panel(), windowSystem, stack, {.type = PanelWindowType::utility, .input = Input::drawnArea}),
      menu_(menu),
      filter_(*this) {
    setObjectName("corvane-radial-menu");
    setMouseTracking(true);
    menu_.setLocalEvents(&filter_);
    menuObserver_ = menu_.observe([this](RadialChange change) { menuChanged(change); });
}

RadialMenuView::~RadialMenuView() {
    menu_.setLocalEvents(nullptr);
}

void RadialMenuView::menuChanged(RadialChange change) {
    if (change == RadialChange::shown) {
        pressing_ = false;
        rebuildButtons();
    }
}

void RadialMenuView::contentChanged() {
    // The pointer may already rest on a wedge when the menu opens under it.
    update();
}

void RadialMenuView::rebuildButtons() {
    for (QAbstractButton* button : buttons_) delete button;
    buttons_.clear();
    const std::vector<RadialSector>& sectors = menu_.sectors();
    const RadialMenu::Texts texts = menu_.texts();
    setAccessibleName(QString::fromStdString(texts.menuName));
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        auto* button = new AccessibleStandIn(this);
        QRectF symbol, title;
        button->setGeometry(labelBox(i, sectors.size(), false, &symbol, &title).toAlignedRect());
        button->setAccessibleName(QString::fromStdString(sectors[i].title));
        button->setEnabled(G::wedge(i, sectors.size(), false).drawn);
        connect(button, &QAbstractButton::clicked, this, [this, i] { menu_.select(i); });
        button->show();
        buttons_.push_back(button);
    }
    auto* centre = new AccessibleStandIn(this);
    centre->setGeometry(circle(G::kCentreButtonRadius).toAlignedRect());
    centre->setAccessibleName(QString::fromStdString(texts.closeName));
    connect(centre, &QAbstractButton::clicked, this, [this] { menu_.cancel(); });
    centre->show();
    buttons_.push_back(centre);
}

void RadialMenuView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    menu_.pointerMoved({p.x(), p.y()});
}

void RadialMenuView::leaveEvent(QEvent* event) {
    FloatingPanel::leaveEvent(event);
    menu_.pointerLeft();
}

void RadialMenuView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    pressed_ = menu_.hitTest({p.x(), p.y()});
    pressing_ = true;
}

// A single click: pressed and released on the same thing. A double click's second press is not one.
void RadialMenuView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressing_) return;
    pressing_ = false;
    const QPointF p = event->position();
    if (menu_.hitTest({p.x(), p.y()}) == pressed_) menu_.click({p.x(), p.y()});
}

void RadialMenuView::paintPanel(QPainter& painter, const Look& look) const {
    const std::vector<RadialSector>& sectors = menu_.sectors();
    const std::size_t count = sectors.size();
    const std::optional<std::size_t> hovered = menu_.hoveredIndex();

    for (std::size_t i = 0; i < count; ++i) {
        const G::Wedge wedge = G::wedge(i, count, hovered == i);
        if (!wedge.drawn) continue;
        const QPainterPath path = wedgePath(wedge);
        const QColor accent = colorFromHex(sectors[i].accentHex);
        const bool isHovered = hovered == i;
        painter.fillPath(path, shown(isHovered ? withOpacity(accent, kHoverFill) : withOpacity(Qt::black, kPlainFill),
                                     look));
        QPen outline(isHovered ? accent : shown(withOpacity(Qt::white, kPlainOutline), look), isHovered ? 2 : 1,
                     Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        outline.setMiterLimit(10);
        painter.strokePath(path, outline);
    }

    // The labels over the wedges; they take no clicks of their own.
    const QFont titleFont = kitFont(kTitlePoints, FontWeight::semibold);
    const QFontMetricsF metrics(titleFont);
    for (std::size_t i = 0; i < count; ++i) {
        if (!G::wedge(i, count, false).drawn) continue;
        const bool isHovered = hovered == i;
        QRectF symbolBox, titleBox;
        labelBox(i, count, isHovered, &symbolBox, &titleBox);
        const QColor accent = colorFromHex(sectors[i].accentHex);
        SymbolIcons::paint(painter, symbolBox, sectors[i].sfSymbol, QBrush(isHovered ? QColor(Qt::white) : accent),
                           FontWeight::semibold);
        painter.setFont(titleFont);
        painter.setPen(Qt::white);
        painter.drawText(titleBox, Qt::AlignCenter,
                         metrics.elidedText(QString::fromStdString(sectors[i].title), Qt::ElideRight, G::kLabelWidth));
    }

    // The centre button on top: a dark disc outlined with the brand gradient.
    const QRectF disc = circle(G::kCentreButtonRadius);
    const QColor material = look.scheme == ColorScheme::dark ? QColor(0x1C, 0x1F, 0x26) : QColor(0x2A, 0x2E, 0x38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shown(withOpacity(material, 0.78), look));
    painter.drawEllipse(disc);
    QLinearGradient gradient = CVNTheme::brandGradient(disc);
    QGradientStops stops = gradient.stops();
    for (QGradientStop& stop : stops) stop.second = shown(withOpacity(stop.second, kButtonOutline), look);
    gradient.setStops(stops);
    painter.setPen(QPen(QBrush(gradient), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    const double side = SymbolIcons::side(kSymbolPoints);
    const QPointF c = disc.center();
    SymbolIcons::paint(painter, QRectF(c.x() - side / 2, c.y() - side / 2, side, side),
                       hovered ? "sparkles" : "xmark", QBrush(Qt::white), FontWeight::bold);
}

}  // namespace cvn
