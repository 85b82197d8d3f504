#include "Corvane/Panels/FloatingWidgetView.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

// A thin bar: the share of the track filled with the tint.
class StatBar final : public QWidget {
public:
    StatBar(QColor tint, QWidget* parent) : QWidget(parent), tint_(tint) {
        setFixedHeight(4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setValue(double value) {
        value = std::clamp(value, 0.0, 1.0);
        if (value == value_) return;
        value_ = value;
        update();
    }
    double value() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track = QRectF(rect());
        const double radius = track.height() / 2;
        painter.setBrush(withOpacity(CVNTheme::secondaryLabel(colorSchemeOf(*this)), 0.25));
        painter.drawRoundedRect(track, radius, radius);
        if (value_ <= 0) return;
        painter.setBrush(tint_);
        painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * value_, track.height()), radius,
                                radius);
    }

private:
    QColor tint_;
    double value_ = 0;
};

namespace {

constexpr double kStroke = 1, kStrokeOpacity = 0.45;
constexpr double kCloseSymbolPoints = 12, kButtonSymbolPoints = 11;
constexpr const char* kButtonSymbols[] = {"speaker.wave.1.fill", "speaker.wave.3.fill", "playpause.fill",
                                          "circle.grid.cross"};

QToolButton* plainButton(QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

FloatingWidgetView::FloatingWidgetView(FloatingWidget& widget, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(widget.panel(), windowSystem, stack,
                    {.type = PanelWindowType::utility, .input = Input::drawnArea}),
      widget_(widget) {
    setObjectName("corvane-floating-widget");
    build();
    statsObserver_ = widget_.observe([this] { refreshValues(); });
    refreshTexts();
    refreshValues();
    refreshColors();
}

FloatingWidgetView::~FloatingWidgetView() = default;

void FloatingWidgetView::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(10);
    // The content is centred in the card's fixed height.
    root->addStretch(1);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* logo = new CVNLogoView(18, this);
    logo->setAccessibleName("Corvane");
    title_ = new KitLabel("", 11, FontWeight::bold, KitLabel::Tone::primary, this);
    close_ = plainButton(this, "widget-close");
    close_->setStyleSheet("QToolButton { border: none; background: transparent; padding: 0; }");
    header->addWidget(logo);
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(close_);
    root->addLayout(header);

    auto* stats = new QVBoxLayout;
    stats->setSpacing(5);
    auto row = [&](const char* name, KitLabel*& value) {
        auto* line = new QHBoxLayout;
        auto* label = new KitLabel(name, 10, FontWeight::semibold, KitLabel::Tone::secondary, this);
        label->setAccessibleName(name);
        value = new KitLabel("", 10, FontWeight::regular, KitLabel::Tone::primary, this);
        value->setMonospaced(true);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(label);
        line->addStretch(1);
        line->addWidget(value);
        stats->addLayout(line);
    };
    row("CPU", cpu_);
    // Wide enough for the longest figures, so a new sample never waits for the layout.
    cpu_->setMinimumWidth(cpu_->fontMetrics().horizontalAdvance("100%") + 2);
    cpu_->setObjectName("widget-cpu");
    cpuBar_ = new StatBar(CVNTheme::indigo(), this);
    stats->addWidget(cpuBar_);
    row("RAM", memory_);
    memory_->setObjectName("widget-memory");
    memory_->setMinimumWidth(memory_->fontMetrics().horizontalAdvance("999.9 / 999 GB") + 2);
    memoryBar_ = new StatBar(CVNTheme::cyan(), this);
    stats->addWidget(memoryBar_);
    root->addLayout(stats);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    const char* names[] = {"widget-volume-down", "widget-volume-up", "widget-play-pause", "widget-radial"};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        QToolButton* button = plainButton(this, names[i]);
        button->setMinimumHeight(24);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
        buttons_[i] = button;
        const auto which = static_cast<FloatingWidget::Button>(i);
        connect(button, &QToolButton::clicked, this, [this, which] { widget_.press(which); });
    }
    root->addLayout(buttons);
    root->addStretch(1);

    connect(close_, &QToolButton::clicked, this, [this] { widget_.close(); });
}

void FloatingWidgetView::refreshTexts() {
    const FloatingWidget::Texts texts = widget_.texts();
    title_->setText(QString::fromStdString(texts.title));
    title_->setAccessibleName(title_->text());
    setAccessibleName(QString::fromStdString(texts.panelName));
    auto name = [](QToolButton* button, const std::string& text) {
        button->setAccessibleName(QString::fromStdString(text));
        button->setToolTip(button->accessibleName());
    };
    name(close_, texts.closeName);
    name(buttons_[0], texts.volumeDownName);
    name(buttons_[1], texts.volumeUpName);
    name(buttons_[2], texts.playPauseName);
    name(buttons_[3], texts.radialName);
}

void FloatingWidgetView::refreshValues() {
    cpu_->setText(QString::fromStdString(widget_.cpuText()));
    cpu_->setAccessibleName("CPU " + cpu_->text());
    memory_->setText(QString::fromStdString(widget_.memoryText()));
    memory_->setAccessibleName("RAM " + memory_->text());
    cpuBar_->setValue(widget_.stats().cpuPercent / 100);
    memoryBar_->setValue(widget_.memoryRatio());
}

double FloatingWidgetView::cpuBarValue() const {
    return cpuBar_->value();
}

double FloatingWidgetView::memoryBarValue() const {
    return memoryBar_->value();
}

void FloatingWidgetView::contentChanged() {
    refreshTexts();
    refreshValues();
}

void FloatingWidgetView::refreshColors() {
    const ColorScheme scheme = colorSchemeOf(*this);
    const int closeSide = SymbolIcons::side(kCloseSymbolPoints);
    close_->setIcon(QIcon(SymbolIcons::pixmap("xmark.circle.fill", closeSide, CVNTheme::secondaryLabel(scheme),
                                              SymbolTint::given, devicePixelRatioF())));
    close_->setIconSize(QSize(closeSide, closeSide));
    // The buttons' faces: a faint rounded plate; white on the dark card, the label colour on the light one.
    const QColor plate = withOpacity(scheme == ColorScheme::dark ? QColor(Qt::white) : CVNTheme::primaryLabel(scheme),
                                     0.08);
    const QString style = QString("QToolButton { border: none; border-radius: 6px; background: rgba(%1, %2, %3, %4); }")
                              .arg(plate.red())
                              .arg(plate.green())
                              .arg(plate.blue())
                              .arg(plate.alpha());
    const int side = SymbolIcons::side(kButtonSymbolPoints);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setStyleSheet(style);
        buttons_[i]->setIcon(QIcon(SymbolIcons::pixmap(kButtonSymbols[i], side, CVNTheme::primaryLabel(scheme),
                                                       SymbolTint::given, devicePixelRatioF())));
        buttons_[i]->setIconSize(QSize(side, side));
    }
}

void FloatingWidgetView::changeEvent(QEvent* event) {
    FloatingPanel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refreshColors();
}

// The card's background (the buttons take their own presses) moves it.
void FloatingWidgetView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QWindow* window = windowHandle();
    if (window && window->startSystemMove()) return;
    draggingByHand_ = true;
    dragOffset_ = event->globalPosition().toPoint() - geometry().topLeft();
}

void FloatingWidgetView::mouseMoveEvent(QMouseEvent* event) {
    if (draggingByHand_) move(event->globalPosition().toPoint() - dragOffset_);
}

void FloatingWidgetView::mouseReleaseEvent(QMouseEvent*) {
    draggingByHand_ = false;
}

void FloatingWidgetView::moveEvent(QMoveEvent* event) {
    FloatingPanel::moveEvent(event);
    const QRect frame = geometry();
    widget_.userMoved({{static_cast<double>(frame.x()), static_cast<double>(frame.y())},
                       {static_cast<double>(frame.width()), static_cast<double>(frame.height())}});
}

void FloatingWidgetView::paintPanel(QPainter& painter, const Look& look) const {
    paintPanelCard(painter, QRectF(rect()), look, kRadius, kStroke, kStrokeOpacity);
}

}  // namespace cvn
