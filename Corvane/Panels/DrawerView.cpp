#include "Corvane/Panels/DrawerView.hpp"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>
#include <cmath>
#include <string>

#include "CVNKit/Configuration/Localization.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/DrawerShelfView.hpp"

namespace cvn {

namespace {

constexpr int kPadding = 14, kSpacing = 12, kButtonSpacing = 8, kDividerHeight = 22;
constexpr double kCornerRadius = 20, kOutline = 1.2, kOutlineOpacity = 0.55, kFillOpacity = 0.95;
const QColor kFill(0x0B, 0x0F, 0x1A);

QColor blend(QColor base, QColor top, double opacity) {
    auto mix = [&](int b, int t) { return static_cast<int>(b + (t - b) * opacity + 0.5); };
    return QColor(mix(base.red(), top.red()), mix(base.green(), top.green()), mix(base.blue(), top.blue()));
}

// The brand gradient at the outline's opacity, or blended into the fill where nothing may be translucent.
QLinearGradient outlineGradient(const QRectF& area, bool translucent) {
    QLinearGradient gradient = CVNTheme::brandGradient(area);
    QGradientStops stops = gradient.stops();
    for (QGradientStop& stop : stops)
        stop.second = translucent ? withOpacity(stop.second, kOutlineOpacity)
                                  : blend(kFill, stop.second, kOutlineOpacity);
    gradient.setStops(stops);
    return gradient;
}

}  // namespace

// A line of the header: an optional symbol, then the text, in one colour.
class DrawerLabel final : public QWidget {
public:
    DrawerLabel(const char* name, QFont font, QColor ink, std::string symbol, QWidget* parent)
        : QWidget(parent), font_(std::move(font)), ink_(ink), symbol_(std::move(symbol)) {
        setObjectName(name);
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font_);
        const int side = symbol_.empty() ? 0 : symbolSide() + kSymbolGap;
        return QSize(side + static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
                     static_cast<int>(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QFontMetricsF metrics(font_);
        double left = 0;
        if (!symbol_.empty()) {
            const int side = symbolSide();
            SymbolIcons::paint(painter, QRectF(0, (height() - side) / 2.0, side, side), symbol_, QBrush(ink_),
                               FontWeight::semibold);
            left = side + kSymbolGap;
        }
        painter.setFont(font_);
        painter.setPen(ink_);
        painter.drawText(QPointF(left, (height() - metrics.height()) / 2 + metrics.ascent()), text_);
    }

private:
    static constexpr int kSymbolGap = 3;
    int symbolSide() const { return SymbolIcons::side(font_.pointSizeF() > 0 ? font_.pointSizeF() : 10); }

    QFont font_;
    QColor ink_;
    std::string symbol_;
    QString text_;
};

namespace {

// A quick button: the symbol over its caption on a faint rounded tile; the row shares its width equally.
class QuickButton final : public QAbstractButton {
public:
    QuickButton(const DrawerQuickButton& button, QWidget* parent) : QAbstractButton(parent), button_(button) {
        setObjectName(QString("drawer-") + QString::fromUtf8(button.captionKey.substr(7).data(),
                                                             static_cast<int>(button.captionKey.size() - 7)));
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }
    const DrawerQuickButton& button() const { return button_; }
    QSize sizeHint() const override {
        const QFontMetricsF caption(captionFont());
        return QSize(56, static_cast<int>(std::ceil(6 + SymbolIcons::side(13) + 3 + caption.height() + 6)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double opacity = isDown() ? 0.2 : underMouse() ? 0.14 : 0.08;
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 8), withOpacity(Qt::white, opacity));
        const QFontMetricsF caption(captionFont());
        const int side = SymbolIcons::side(13);
        const double top = (height() - (side + 3 + caption.height())) / 2;
        SymbolIcons::paint(painter, QRectF((width() - side) / 2.0, top, side, side), button_.symbol,
                           QBrush(Qt::white), FontWeight::semibold);
        painter.setFont(captionFont());
        painter.setPen(Qt::white);
        const double textWidth = caption.horizontalAdvance(text());
        painter.drawText(QPointF((width() - textWidth) / 2, top + side + 3 + caption.ascent()), text());
    }

private:
    static QFont captionFont() { return kitFont(9, FontWeight::medium); }
    DrawerQuickButton button_;
};

// The header's chevron that closes the drawer.
class CloseButton final : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName("drawer-close");
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        const int side = SymbolIcons::side(15);
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        SymbolIcons::paint(painter, QRectF(rect()), "chevron.up.circle.fill",
                           QBrush(withOpacity(Qt::white, underMouse() ? 0.9 : 0.7)));
    }
};

class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedSize(1, kDividerHeight); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), withOpacity(Qt::white, 0.2)); }
};

}  // namespace

DrawerView::DrawerView(TopEdgeDrawer& drawer, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(drawer.panel(), windowSystem, stack, {.type = PanelWindowType::utility, .input = Input::drawnArea}),
      drawer_(drawer) {
    setObjectName("corvane-drawer");
    const QSize size(static_cast<int>(TopEdgeHoverMachine::kDrawerSize.width),
                     static_cast<int>(TopEdgeHoverMachine::kDrawerSize.height));
    resize(size);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    column->addStretch(1);

    auto* header = new QHBoxLayout;
    header->setSpacing(kSpacing);
    header->addWidget(new CVNLogoView(22, this));
    title_ = new DrawerLabel("drawer-title", kitFont(12, FontWeight::bold), Qt::white, {}, this);
    header->addWidget(title_);
    header->addStretch(1);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(8);
    const QFont figureFont = kitFont(10, FontWeight::semibold, true);
    cpu_ = new DrawerLabel("drawer-cpu", figureFont, CVNTheme::cyan(), "cpu", this);
    memory_ = new DrawerLabel("drawer-memory", figureFont, CVNTheme::cyan(), "memorychip", this);
    figures->addWidget(cpu_);
    figures->addWidget(memory_);
    header->addLayout(figures);
    close_ = new CloseButton(this);
    header->addWidget(close_);
    column->addLayout(header);
    column->addSpacing(kSpacing);

    auto* row = new QHBoxLayout;
    row->setSpacing(kButtonSpacing);
    for (std::size_t i = 0; i < TopEdgeDrawer::kQuickButtons.size(); ++i) {
        if (i == 3) row->addWidget(new Divider(this), 0, Qt::AlignVCenter);
        auto* button = new QuickButton(TopEdgeDrawer::kQuickButtons[i], this);
        quickButtons_.push_back(button);
        row->addWidget(button, 1);
        const DrawerAction action = TopEdgeDrawer::kQuickButtons[i].action;
        connect(button, &QAbstractButton::clicked, this, [this, action] { drawer_.press(action); });
    }
    column->addLayout(row);
    column->addSpacing(kSpacing);

    shelf_ = new DrawerShelfView(drawer_, this);
    column->addWidget(shelf_);
    column->addStretch(1);

    connect(close_, &QAbstractButton::clicked, this, [this] { drawer_.hide(); });
    refresh();
}

DrawerView::~DrawerView() = default;

void DrawerView::contentChanged() {
    refresh();
}

void DrawerView::refresh() {
    const LanguageManager& language = drawer_.language();
    title_->setText(QString::fromStdString(language.t("drawer.title")));
    const ShelfStats& stats = drawer_.shelf().stats();
    cpu_->setText(QString::fromStdString(ShelfStore::cpuText(stats)));
    memory_->setText(QString::fromStdString(ShelfStore::memoryText(stats)));
    close_->setAccessibleName(QString::fromStdString(language.t("drawer.close")));
    close_->setToolTip(close_->accessibleName());
    for (QAbstractButton* button : quickButtons_) {
        const DrawerQuickButton& quick = static_cast<QuickButton*>(button)->button();
        button->setText(QString::fromStdString(language.t(quick.captionKey)));
        button->setAccessibleName(QString::fromStdString(language.t(quick.nameKey)));
        button->setToolTip(button->accessibleName());
    }
    shelf_->refreshTexts();
    shelf_->update();
}

void DrawerView::paintPanel(QPainter& painter, const Look& look) const {
    const QRectF area = QRectF(rect());
    if (look.translucent) {
        painter.fillPath(continuousRoundedRect(area, kCornerRadius), withOpacity(kFill, kFillOpacity));
    } else {
        painter.fillPath(continuousRoundedRect(area, kCornerRadius), kFill);
    }
    const QRectF outlined = area.adjusted(kOutline / 2, kOutline / 2, -kOutline / 2, -kOutline / 2);
    painter.setPen(QPen(QBrush(outlineGradient(area, look.translucent)), kOutline));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(outlined, kCornerRadius - kOutline / 2));
}

}  // namespace cvn
