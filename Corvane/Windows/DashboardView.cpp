#include "Corvane/Windows/DashboardView.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "Corvane/Kit/AdaptiveGridLayout.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Windows/AnalyticsDashboardCard.hpp"

namespace cvn {

QColor accentColor(DashboardAccent accent) {
    switch (accent) {
    case DashboardAccent::indigo: return CVNTheme::indigo();
    case DashboardAccent::cyan: return CVNTheme::cyan();
    case DashboardAccent::emerald: return CVNTheme::emerald();
    case DashboardAccent::amber: return CVNTheme::amber();
    }
    return CVNTheme::indigo();
}

// --- the counter card ---

// The icon with 10 points around it on a rounded square of the card's colour at 14%.
class StatCard::IconTile : public QWidget {
public:
    explicit IconTile(StatCard& card) : card_(card) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(rect()), 10), withOpacity(card_.color(), 0.14));
    }

private:
    StatCard& card_;
};

StatCard::StatCard(QWidget* parent) : GlassCard(16, 14, false, parent) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    title_ = new KitLabel({}, 11, FontWeight::medium, KitLabel::Tone::secondary);
    title_->setWrapping(true);
    value_ = new KitLabel({}, 26, FontWeight::bold);
    value_->setObjectName("counterValue");
    text->addWidget(title_);
    text->addWidget(value_);
    row->addLayout(text, 1);
    tile_ = new IconTile(*this);
    auto* tileLayout = new QHBoxLayout(tile_);
    tileLayout->setContentsMargins(10, 10, 10, 10);
    icon_ = new SymbolView("bolt.fill", 18, FontWeight::semibold, {});
    icon_->setColorSource([this] { return color_; });
    tileLayout->addWidget(icon_);
    row->addWidget(tile_, 0, Qt::AlignVCenter);
    setContent(content);
}

void StatCard::show(const DashboardCounter& counter) {
    title_->setText(qtString(counter.title));
    value_->setText(qtString(counter.value));
    if (icon_->name() != counter.symbol) {
        auto* replaced = new SymbolView(counter.symbol, 18, FontWeight::semibold, {});
        replaced->setColorSource([this] { return color_; });
        delete tile_->layout()->replaceWidget(icon_, replaced);  // the old item is ours to delete
        delete icon_;
        icon_ = replaced;
    }
    color_ = accentColor(counter.color);
    update();
}

// --- the badge ---

namespace {

QFont badgeFont() {
    return kitFont(10, FontWeight::bold, true);
}

QWidget* divider() {
    auto* line = new QFrame;
    line->setObjectName("quickControlsDivider");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet("color: rgba(128, 128, 128, 0.25);");
    return line;
}

}  // namespace

VersionBadge::VersionBadge(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setObjectName("versionBadge");
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize VersionBadge::sizeHint() const {
    const QFontMetricsF metrics(badgeFont());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 14)),
            static_cast<int>(std::ceil(metrics.height() + 4))};
}

void VersionBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(rect());
    p.fillPath(continuousRoundedRect(capsule, capsule.height() / 2), CVNTheme::brandGradient(capsule));
    p.setFont(badgeFont());
    p.setPen(Qt::white);
    p.drawText(capsule, Qt::AlignCenter, text_);
}

// --- the page ---

DashboardView::DashboardView(DashboardPageModel& model, QWidget* parent)
    : ScrollingPage({}, parent), model_(model) {
    // The header stands in for the page title, which only names the page.
    titleLabel()->hide();
    column()->setSpacing(DashboardPageModel::kPartSpacing);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // 1. The header.
    auto* header = new QWidget;
    header->setObjectName("dashboardHeader");
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(16);
    headerRow->addWidget(new CVNLogoView(DashboardPageModel::kLogoSize), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    name_ = new KitLabel({}, 26, FontWeight::bold);
    name_->setObjectName("appName");
    nameRow->addWidget(name_, 0, Qt::AlignVCenter);
    badge_ = new VersionBadge(qtString(DashboardPageModel::kVersionBadge));
    nameRow->addWidget(badge_, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    titles->addLayout(nameRow);
    tagline_ = new KitLabel({}, 13, FontWeight::regular, KitLabel::Tone::secondary);
    tagline_->setObjectName("tagline");
    tagline_->setWrapping(true);
    titles->addWidget(tagline_);
    headerRow->addLayout(titles, 1);
    watchMe_ = new ProminentButton;
    watchMe_->setObjectName("watchMeButton");
    watchMe_->setSymbol("record.circle.fill");
    connect(watchMe_, &QPushButton::clicked, this, [this] { model_.watchMe(); });
    headerRow->addWidget(watchMe_, 0, Qt::AlignVCenter);
    addWidget(header);

    // 2. The counters.
    auto* counters = new QWidget;
    counters->setObjectName("counterGrid");
    grid_ = new AdaptiveGridLayout(DashboardPageModel::kCounterMinimumWidth, DashboardPageModel::kCounterGap, counters);
    grid_->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto* card = new StatCard;
        card->setObjectName(QStringLiteral("counter%1").arg(i));
        grid_->addWidget(card);
        counters_.push_back(card);
    }
    addWidget(counters);

    // 3. The usage card.
    analytics_ = new AnalyticsDashboardCard(model_.analytics());
    addWidget(analytics_);

    // 4. The quick controls.
    QVBoxLayout* rows = nullptr;
    GlassCard* quick = GlassCard::withColumn(&rows, 10);
    quick->setObjectName("quickControlsCard");
    quickTitle_ = new KitLabel({}, 13, FontWeight::semibold);
    quickTitle_->setObjectName("quickControlsTitle");
    rows->addWidget(quickTitle_);
    rows->addSpacing(4);
    const auto& table = DashboardPageModel::switches();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) rows->addWidget(divider());
        const DashboardSwitch& entry = table[i];
        auto* row = new FeatureToggleRow(qtString(model_.text(entry.titleKey)), qtString(model_.text(entry.subtitleKey)),
                                         std::string(entry.symbol), accentColor(entry.accent),
                                         BoolBinding{[this, i] { return model_.isOn(i); },
                                                     [this, i](bool on) { model_.setOn(i, on); }});
        row->setObjectName(qtString(entry.name));
        rows->addWidget(row);
        rows_.push_back(row);
    }
    addWidget(quick);

    observer_ = model_.observeChanges([this] { scheduleRefresh(); });
    refresh();
}

DashboardView::~DashboardView() = default;

// The secondary colours are the scheme's: a new palette draws them again.
void DashboardView::changeEvent(QEvent* event) {
    ScrollingPage::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) scheduleRefresh();
}

void DashboardView::refresh() {
    setTitle(qtString(model_.text("nav.dashboard")));
    name_->setText(qtString(model_.appName()));
    tagline_->setText(qtString(model_.tagline()));
    watchMe_->setText(qtString(model_.watchMeTitle()));
    watchMe_->setAccessibleName(watchMe_->text());
    const std::vector<DashboardCounter> values = model_.counters();
    for (std::size_t i = 0; i < values.size() && i < counters_.size(); ++i) counters_[i]->show(values[i]);
    quickTitle_->setText(qtString(model_.quickControlsTitle()));
    const auto& table = DashboardPageModel::switches();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i]->setTexts(qtString(model_.text(table[i].titleKey)), qtString(model_.text(table[i].subtitleKey)));
        rows_[i]->toggle()->update();
        rows_[i]->update();
    }
}

}  // namespace cvn
