#include "Corvane/Authoring/ShortcutRecorderView.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "Corvane/App/Authoring/ShortcutRecorderModel.hpp"
#include "Corvane/Authoring/RecordingKeys.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {
namespace {

constexpr double kTextPoints = 12;
constexpr double kSymbolPoints = 12;
constexpr double kSpacing = 6;
constexpr double kPaddingX = 10, kPaddingY = 6;
constexpr double kCornerRadius = 8;

QFont labelFont() {
    return kitFont(kTextPoints, FontWeight::semibold, true);
}

}  // namespace

ShortcutRecorderView::ShortcutRecorderView(std::shared_ptr<ShortcutRecorderModel> model, QWidget* parent)
    : QAbstractButton(parent), model_(std::move(model)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QAbstractButton::clicked, this, [this] { model_->click(); });
    changes_ = model_->observeChanges([this] { refresh(); });
    refresh();
}

// The control going away stops it (the twin may live on in its owner).
ShortcutRecorderView::~ShortcutRecorderView() {
    changes_.reset();
    model_->disappear();
}

void ShortcutRecorderView::refresh() {
    setText(qtString(model_->text()));
    setAccessibleName(qtString(model_->accessibleName()));
    updateGeometry();
    update();
}

QSize ShortcutRecorderView::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const double symbol = SymbolIcons::side(kSymbolPoints);
    // Wide enough for the longer of the two texts, so the pill does not jump when it starts listening.
    const double textWidth = std::max(metrics.horizontalAdvance(text()),
                                      metrics.horizontalAdvance(qtString(ShortcutRecorderModel::kListeningText)));
    const double width = kPaddingX * 2 + symbol + kSpacing + textWidth;
    const double height = kPaddingY * 2 + std::max(symbol, metrics.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

QColor ShortcutRecorderView::fillColor() const {
    return model_->isRecording() ? withOpacity(CVNTheme::coral(), 0.14) : withOpacity(CVNTheme::indigo(), 0.12);
}

QColor ShortcutRecorderView::strokeColor() const {
    return model_->isRecording() ? CVNTheme::coral() : withOpacity(CVNTheme::indigo(), 0.35);
}

QColor ShortcutRecorderView::symbolColor() const {
    return model_->isRecording() ? CVNTheme::coral() : CVNTheme::indigo();
}

void ShortcutRecorderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(*this);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(pill, kCornerRadius);
    p.fillPath(shape, fillColor());
    p.strokePath(shape, QPen(strokeColor(), 1));
    if (hasFocus() && !model_->isRecording())
        p.strokePath(continuousRoundedRect(pill.adjusted(1.5, 1.5, -1.5, -1.5), kCornerRadius - 1.5),
                     QPen(withOpacity(CVNTheme::indigo(), 0.6), 1));

    const double side = SymbolIcons::side(kSymbolPoints);
    const QRectF symbolBox(kPaddingX, (height() - side) / 2, side, side);
    SymbolIcons::paint(p, symbolBox, model_->symbol(), QBrush(symbolColor()), FontWeight::semibold);
    p.setFont(labelFont());
    p.setPen(CVNTheme::primaryLabel(scheme));
    const QRectF textBox(symbolBox.right() + kSpacing, 0, width() - symbolBox.right() - kSpacing - kPaddingX, height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
}

bool ShortcutRecorderView::event(QEvent* e) {
    if (RecordingKeys::take(e, model_->isRecording(), [this](QKeyEvent* key) { keyPressEvent(key); })) return true;
    return QAbstractButton::event(e);
}

void ShortcutRecorderView::keyPressEvent(QKeyEvent* e) {
    if (model_->handleNativeKey(RecordingKeys::nativePress(*e))) {
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void ShortcutRecorderView::showEvent(QShowEvent* e) {
    model_->appear();
    QAbstractButton::showEvent(e);
}

// Minimising the window is not the control going away; being hidden or closed is.
void ShortcutRecorderView::hideEvent(QHideEvent* e) {
    if (!e->spontaneous()) model_->disappear();
    QAbstractButton::hideEvent(e);
}

}  // namespace cvn
