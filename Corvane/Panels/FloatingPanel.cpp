#include "Corvane/Panels/FloatingPanel.hpp"

#include <QBitmap>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWindow>
#include <cmath>
#include <vector>

namespace cvn {

namespace {

Qt::WindowFlags panelFlags(const FloatingPanel::Style& style) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;
    if (!style.takesKeys) flags |= Qt::WindowDoesNotAcceptFocus;
    if (style.input == FloatingPanel::Input::passThrough) flags |= Qt::WindowTransparentForInput;
    return flags;
}

QRect toQRect(const Rect& r) {
    const int left = static_cast<int>(std::lround(r.minX())), top = static_cast<int>(std::lround(r.minY()));
    const int right = static_cast<int>(std::lround(r.maxX())), bottom = static_cast<int>(std::lround(r.maxY()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

FloatingPanel::FloatingPanel(FloatingPanelModel& model, PanelWindowSystem& windowSystem, PanelStack& stack,
                             Style style)
    : QWidget(nullptr, panelFlags(style)),
      model_(model),
      windowSystem_(windowSystem),
      stack_(stack),
      style_(style),
      translucent_(windowSystem.isCompositing()) {
    if (!style.takesKeys) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setFocusPolicy(Qt::NoFocus);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    stackEntry_ = stack_.add(stackId_, model_.level(), [this] { windowSystem_.raise(winId()); });
    modelObserver_ = model_.observe([this](PanelChanges changes) { apply(changes); });
    compositingObserver_ = windowSystem_.observeCompositing([this](bool compositing) { setCompositing(compositing); });
}

FloatingPanel::~FloatingPanel() = default;

FloatingPanel::Look FloatingPanel::look() const {
    return {translucent_, colorSchemeOf(*this)};
}

void FloatingPanel::apply(PanelChanges changes) {
    if (changes.has(PanelChange::level)) stack_.setLevel(stackId_, model_.level());
    // Drawn again only where the drawing was or is now.
    const QRect drawnBefore = drawnBounds();
    if (changes.has(PanelChange::content)) contentChanged();
    if (changes.has(PanelChange::frame)) {
        const QRect frame = toQRect(model_.frame());
        if (frame != geometry()) setGeometry(frame);
    }
    if (changes.has(PanelChange::alpha)) {
        setWindowOpacity(model_.alpha());
        // A compositor may blend the new opacity only where the window is drawn again (xcompmgr does): without
        // fresh drawing a fade would stop wherever the last drawing caught it.
        if (translucent_ && isVisible()) update(drawnBounds());
    }
    if (changes.has(PanelChange::content)) {
        refreshShape();
        update(drawnBefore.united(drawnBounds()));
    }
    if (changes.has(PanelChange::visibility)) {
        if (model_.isVisible()) {
            showWindow();
        } else {
            hide();
            stack_.hidden(stackId_);
        }
    }
}

void FloatingPanel::showWindow() {
    // Made here on first use; the hints go on before every mapping, since a window manager drops some of them
    // when the window is withdrawn.
    const PanelWindowId window = winId();
    windowSystem_.prepare(window, {.type = style_.type, .aboveOthers = true, .allDesktops = true});
    if (clickThrough_ && windowHandle()) windowHandle()->setFlag(Qt::WindowTransparentForInput, true);
    setGeometry(toQRect(model_.frame()));
    setWindowOpacity(model_.alpha());
    refreshShape();
    show();
    stack_.shown(stackId_);
    if (style_.takesKeys) {
        raise();
        activateWindow();
    }
}

void FloatingPanel::setClickThrough(bool clickThrough) {
    if (clickThrough == clickThrough_ || style_.input == Input::passThrough) return;
    clickThrough_ = clickThrough;
    // Set on the window itself: changing the widget's flags would hide it.
    if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowTransparentForInput, clickThrough);
    refreshShape();
}

void FloatingPanel::setCompositing(bool compositing) {
    if (compositing == translucent_) return;
    translucent_ = compositing;
    refreshShape();
    update();
}

void FloatingPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshShape();
}

QImage FloatingPanel::render(const Look& look) const {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, look.translucent);
    painter.setClipRect(drawnBounds());
    paintPanel(painter, look);
    return image;
}

QRegion FloatingPanel::drawnRegion() const {
    const QRect bounds = drawnBounds().intersected(rect());
    if (bounds.isEmpty()) return {};
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(-bounds.topLeft());
        painter.setRenderHint(QPainter::Antialiasing, false);
        paintPanel(painter, {.translucent = false, .scheme = colorSchemeOf(*this)});
    }
    QRegion region(QBitmap::fromImage(image.createAlphaMask()));
    return region.translated(bounds.topLeft());
}

void FloatingPanel::refreshShape() {
    if (!model_.exists()) return;
    QRegion drawn;
    if (!translucent_ || style_.input == Input::drawnArea) drawn = drawnRegion();
    if (translucent_) {
        clearMask();
    } else {
        // An empty mask would mean "no mask" and show the whole window: a square outside it shows nothing.
        setMask(drawn.isEmpty() ? QRegion(-1, -1, 1, 1) : drawn);
    }
    if (!internalWinId()) return;
    // Toolkit flags do not reach a window manager's frame around the window: the window system says it too.
    std::vector<Rect> area;
    if (style_.input == Input::drawnArea && !clickThrough_)
        for (const QRect& r : drawn)
            area.push_back({{static_cast<double>(r.x()), static_cast<double>(r.y())},
                            {static_cast<double>(r.width()), static_cast<double>(r.height())}});
    if (area != inputArea_ || !inputAreaSet_) {
        windowSystem_.setInputShape(internalWinId(), area);
        inputArea_ = std::move(area);
        inputAreaSet_ = true;
    }
}

void FloatingPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Look current = look();
    painter.setRenderHint(QPainter::Antialiasing, current.translucent);
    painter.setClipRect(drawnBounds());
    paintPanel(painter, current);
}

QColor panelCardFill(const FloatingPanel::Look& look) {
    if (!look.translucent) return CVNTheme::surfaceBackground(look.scheme);
    return withOpacity(look.scheme == ColorScheme::dark ? QColor(0x1C, 0x1F, 0x26) : QColor(Qt::white), 0.86);
}

void paintPanelCard(QPainter& painter, const QRectF& area, const FloatingPanel::Look& look, double radius,
                    double strokeWidth, double strokeOpacity) {
    if (area.isEmpty()) return;
    const double inset = strokeWidth / 2;
    const QRectF outlined = area.adjusted(inset, inset, -inset, -inset);
    const QRectF card = look.translucent ? outlined : area;
    const QColor fill = panelCardFill(look);
    painter.fillPath(continuousRoundedRect(card, radius), fill);
    QLinearGradient gradient = CVNTheme::brandGradient(card);
    QGradientStops stops = gradient.stops();
    for (QGradientStop& stop : stops) {
        const QColor c = stop.second;
        auto mix = [&](int f, int t) { return static_cast<int>(f + (t - f) * strokeOpacity + 0.5); };
        stop.second = look.translucent ? withOpacity(c, strokeOpacity)
                                       : QColor(mix(fill.red(), c.red()), mix(fill.green(), c.green()),
                                                mix(fill.blue(), c.blue()));
    }
    gradient.setStops(stops);
    painter.setPen(QPen(QBrush(gradient), strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(outlined, radius));
}

}  // namespace cvn
