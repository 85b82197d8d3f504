#include "Corvane/Windows/AnalyticsDashboardCard.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/KitButton.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Windows/DashboardView.hpp"

namespace cvn {

namespace {

using M = AnalyticsCardModel;
constexpr double kLabelPoints = 9;
constexpr double kLabelGap = 4;

QFont labelFont() {
    return kitFont(kLabelPoints, FontWeight::regular, true);
}

}  // namespace

// --- the chart ---

AnalyticsBarChart::AnalyticsBarChart(QWidget* parent) : QWidget(parent) {
    setObjectName("analyticsChart");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AnalyticsBarChart::setBars(std::vector<AnalyticsBar> bars) {
    if (bars == bars_) return;
    bars_ = std::move(bars);
    QStringList parts;
    for (const AnalyticsBar& bar : bars_) parts << QStringLiteral("%1 %2").arg(qtString(bar.label)).arg(bar.count);
    setAccessibleDescription(parts.join(QStringLiteral(", ")));
    updateGeometry();
    update();
}

// Each column is as wide as its bar or its weekday, whichever is wider.
double AnalyticsBarChart::columnWidth() const {
    const QFontMetricsF metrics(labelFont());
    double width = M::kBarWidth;
    for (const AnalyticsBar& bar : bars_) width = std::max(width, metrics.horizontalAdvance(qtString(bar.label)));
    return std::ceil(width);
}

QSize AnalyticsBarChart::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const auto n = static_cast<double>(bars_.size());
    const double width = n * columnWidth() + std::max(0.0, n - 1) * M::kBarSpacing;
    return {static_cast<int>(std::ceil(width)),
            static_cast<int>(std::ceil(M::kBarMaximumHeight + kLabelGap + metrics.height()))};
}

QRectF AnalyticsBarChart::barRect(std::size_t index) const {
    if (index >= bars_.size()) return {};
    const double column = columnWidth();
    const double x = static_cast<double>(index) * (column + M::kBarSpacing) + (column - M::kBarWidth) / 2;
    const double height = bars_[index].height;
    return {x, M::kBarMaximumHeight - height, M::kBarWidth, height};
}

void AnalyticsBarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(*this);
    const QFontMetricsF metrics(labelFont());
    p.setFont(labelFont());
    const double column = columnWidth();
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const QRectF bar = barRect(i);
        const QPainterPath path = continuousRoundedRect(bar, M::kBarRadius);
        if (bars_[i].filled) {
            p.fillPath(path, CVNTheme::brandGradient(bar));
        } else {
            // A faint white, which a light page would lose: there the same faintness in the text colour.
            const QColor faint = scheme == ColorScheme::dark ? QColor(255, 255, 255) : CVNTheme::primaryLabel(scheme);
            QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
            fill.setColorAt(0, withOpacity(faint, 0.1));
            fill.setColorAt(1, withOpacity(faint, 0.1));
            p.fillPath(path, fill);
        }
        p.setPen(CVNTheme::secondaryLabel(scheme));
        const QRectF label(static_cast<double>(i) * (column + M::kBarSpacing), M::kBarMaximumHeight + kLabelGap,
                           column, metrics.height());
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, qtString(bars_[i].label));
    }
}

// --- the card ---

AnalyticsDashboardCard::AnalyticsDashboardCard(AnalyticsCardModel& model, QWidget* parent)
    : GlassCard(16, 14, true, parent), model_(model) {
    setObjectName("analyticsCard");
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SymbolView("chart.bar.xaxis", 13, FontWeight::bold, CVNTheme::indigo()), 0,
                        Qt::AlignVCenter);
    title_ = new KitLabel({}, 13, FontWeight::bold);
    title_->setObjectName("analyticsTitle");
    // The title keeps its line; the note beside it wraps first.
    titleRow->addWidget(title_, 0, Qt::AlignVCenter);
    privacy_ = new KitLabel({}, 10, FontWeight::regular, KitLabel::Tone::secondary);
    privacy_->setObjectName("analyticsPrivacy");
    privacy_->setWrapping(true);
    privacy_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleRow->addWidget(privacy_, 1, Qt::AlignVCenter);
    reset_ = new KitButton("analyticsReset", 11);
    connect(reset_, &QPushButton::clicked, this, [this] { model_.reset(); });
    titleRow->addWidget(reset_, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    auto* statistics = new QHBoxLayout;
    statistics->setSpacing(18);
    for (int i = 0; i < 4; ++i) {
        auto* tile = new QWidget;
        tile->setObjectName(QStringLiteral("analyticsTile%1").arg(i));
        auto* box = new QVBoxLayout(tile);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        auto* caption = new KitLabel({}, 11, FontWeight::medium, KitLabel::Tone::secondary);
        auto* value = new KitLabel({}, 20, FontWeight::bold, KitLabel::Tone::custom);
        value->setObjectName(QStringLiteral("analyticsValue%1").arg(i));
        box->addWidget(caption);
        box->addWidget(value);
        tiles_.emplace_back(caption, value);
        statistics->addWidget(tile, 0, Qt::AlignVCenter);
    }
    statistics->addStretch(1);
    chart_ = new AnalyticsBarChart;
    statistics->addWidget(chart_, 0, Qt::AlignBottom);
    column->addLayout(statistics);
    setContent(content);

    observer_ = model_.observeChanges([this] { scheduleRefresh(); });
    refresh();
}

AnalyticsDashboardCard::~AnalyticsDashboardCard() = default;

void AnalyticsDashboardCard::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPending_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void AnalyticsDashboardCard::refresh() {
    ++refreshCount_;
    title_->setText(qtString(model_.title()));
    privacy_->setText(qtString(model_.privacyNote()));
    reset_->setText(qtString(model_.resetTitle()));
    reset_->setAccessibleName(reset_->text());
    const std::vector<AnalyticsTile> tiles = model_.tiles();
    for (std::size_t i = 0; i < tiles.size() && i < tiles_.size(); ++i) {
        auto [caption, value] = tiles_[i];
        caption->setText(qtString(tiles[i].title));
        value->setText(qtString(tiles[i].value));
        // A screen reader says the caption, then the value, each a label of its own.
        value->setCustomColor(accentColor(tiles[i].color));
    }
    chart_->setAccessibleName(qtString(model_.chartName()));
    chart_->setBars(model_.bars());
}

}  // namespace cvn
