#include "Corvane/Kit/SegmentedControl.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {
namespace {

constexpr double kTextPoints = 12;
constexpr double kSmallestTextPoints = 9;
constexpr double kInset = 2;  // between the track and the pills
constexpr double kTrackRadius = 7;
constexpr double kPillRadius = 5.5;
constexpr int kHeight = 24;
constexpr int kSegmentPadding = 10;  // left and right of each text

}  // namespace

class SegmentedControl::Segment : public QAbstractButton {
public:
    Segment(const QString& text, int index, SegmentedControl* control) : QAbstractButton(control) {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, control, [control, index] { control->choose(index); });
    }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(kitFont(kTextPoints, FontWeight::semibold));
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kSegmentPadding, kHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(*this);
        if (hasFocus()) {
            p.setPen(QPen(withOpacity(CVNTheme::indigo(), 0.8), 1.5));
            p.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kPillRadius));
        }
        // A segment narrower than its text (a fixed-width picker in a longer language) takes a smaller size, down
        // to a floor, and only then cuts the text short.
        const FontWeight weight = isChecked() ? FontWeight::semibold : FontWeight::regular;
        const double room = std::max(1.0, width() - 8.0);
        double points = kTextPoints;
        while (points > kSmallestTextPoints && QFontMetricsF(kitFont(points, weight)).horizontalAdvance(text()) > room)
            points -= 0.5;
        const QFont font = kitFont(points, weight);
        p.setFont(font);
        p.setPen(isEnabled() ? CVNTheme::primaryLabel(scheme) : CVNTheme::secondaryLabel(scheme));
        p.drawText(rect(), Qt::AlignCenter,
                   QFontMetricsF(font).elidedText(text(), Qt::ElideRight, room));
    }
    void keyPressEvent(QKeyEvent* event) override {
        auto* control = static_cast<SegmentedControl*>(parentWidget());
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            control->keyPressEvent(event);
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

SegmentedControl::SegmentedControl(const QStringList& segments, QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < segments.size(); ++i) segments_.push_back(new Segment(segments[i], i, this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

QAbstractButton* SegmentedControl::segment(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return segments_[static_cast<std::size_t>(index)];
}

void SegmentedControl::setCurrentIndex(int index) {
    if (index < -1 || index >= count()) index = -1;
    current_ = index;
    for (int i = 0; i < count(); ++i) segments_[static_cast<std::size_t>(i)]->setChecked(i == current_);
    update();
}

void SegmentedControl::choose(int index) {
    setCurrentIndex(index);
    if (current_ >= 0) emit segmentChosen(current_);
}

void SegmentedControl::setSegmentTexts(const QStringList& segments) {
    for (int i = 0; i < count() && i < segments.size(); ++i) {
        segments_[static_cast<std::size_t>(i)]->setText(segments[i]);
        segments_[static_cast<std::size_t>(i)]->setAccessibleName(segments[i]);
    }
    updateGeometry();
    layoutSegments();
    update();
}

QSize SegmentedControl::sizeHint() const {
    int width = 0;
    for (const Segment* s : segments_) width += s->sizeHint().width();
    return {static_cast<int>(width + 2 * kInset), kHeight + static_cast<int>(2 * kInset)};
}

QSize SegmentedControl::minimumSizeHint() const {
    return {count() * 24, kHeight + static_cast<int>(2 * kInset)};
}

QRectF SegmentedControl::trackRect() const {
    return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
}

QRectF SegmentedControl::pillRect() const {
    if (current_ < 0) return {};
    return QRectF(segments_[static_cast<std::size_t>(current_)]->geometry());
}

QColor SegmentedControl::trackColor() const {
    return colorSchemeOf(*this) == ColorScheme::dark ? withOpacity(Qt::white, 0.08) : withOpacity(Qt::black, 0.06);
}

QColor SegmentedControl::pillColor() const {
    return colorSchemeOf(*this) == ColorScheme::dark ? withOpacity(Qt::white, 0.2) : QColor(Qt::white);
}

// Each segment is as wide as its text needs; room beyond that is shared out equally, and too little room is taken
// from each in proportion.
void SegmentedControl::layoutSegments() {
    if (segments_.empty()) return;
    const QRectF inner = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    std::vector<double> widths;
    double needed = 0;
    for (const Segment* s : segments_) {
        widths.push_back(s->sizeHint().width());
        needed += widths.back();
    }
    const double spare = inner.width() - needed;
    for (double& w : widths) w = spare >= 0 ? w + spare / count() : w * inner.width() / needed;
    double x = inner.left();
    for (int i = 0; i < count(); ++i) {
        const int left = static_cast<int>(std::lround(x));
        x += widths[static_cast<std::size_t>(i)];
        const int right = static_cast<int>(std::lround(x));
        segments_[static_cast<std::size_t>(i)]->setGeometry(left, static_cast<int>(inner.top()), right - left,
                                                            static_cast<int>(inner.height()));
    }
}

void SegmentedControl::resizeEvent(QResizeEvent*) {
    layoutSegments();
}

void SegmentedControl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(*this);
    p.fillPath(continuousRoundedRect(trackRect(), kTrackRadius), trackColor());
    const QRectF pill = pillRect();
    if (pill.isEmpty()) return;
    const QPainterPath shape = continuousRoundedRect(pill, kPillRadius);
    // A hairline shadow under the pill lifts it off the track.
    p.fillPath(shape.translated(0, 0.8), withOpacity(Qt::black, scheme == ColorScheme::dark ? 0.3 : 0.12));
    p.fillPath(shape, pillColor());
    p.strokePath(shape, QPen(CVNTheme::borderColor(scheme), 0.6));
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || count() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int next = std::clamp(current_ < 0 ? 0 : current_ + step, 0, count() - 1);
    const bool segmentHadFocus =
        std::any_of(segments_.begin(), segments_.end(), [](const Segment* s) { return s->hasFocus(); });
    choose(next);
    if (segmentHadFocus) segment(next)->setFocus(Qt::TabFocusReason);
}

}  // namespace cvn
