#include "Corvane/Pages/SnapLayoutsTab.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Corvane/Kit/AdaptiveGridLayout.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/FeatureDiagrams.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/Kit/SteppedSlider.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Pages/ValueSlider.hpp"

namespace cvn {

namespace {

using Toggle = WindowSnapPageModel::Toggle;
using Slider = WindowSnapPageModel::Slider;

struct ToggleLook {
    Toggle toggle;
    const char* symbol;
    QColor (*accent)();
    const char* name;
};

const ToggleLook kSnappingRows[] = {
    {Toggle::edgeSnapping, "rectangle.lefthalf.filled", &CVNTheme::indigo, "edgeSnappingRow"},
    {Toggle::modifierMove, "arrow.up.and.down.and.arrow.left.and.right", &CVNTheme::cyan, "modifierMoveRow"},
    {Toggle::modifierResize, "arrow.up.left.and.arrow.down.right", &CVNTheme::emerald, "modifierResizeRow"},
    {Toggle::magneticResize, "rectangle.split.2x1.fill", &CVNTheme::indigo, "magneticResizeRow"},
};
constexpr const char* kTilingSymbol = "rectangle.split.2x2.fill";
constexpr const char* kDimmerSymbol = "circle.lefthalf.filled.righthalf.striped.horizontal";
constexpr const char* kPinSymbol = "pin.fill";

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet("color: rgba(128,128,128,60);");
    return line;
}

// A card with a column of rows; the column is returned.
QVBoxLayout* card(QVBoxLayout* into, const char* name, int spacing = 10) {
    QVBoxLayout* column = nullptr;
    GlassCard* made = GlassCard::withColumn(&column, spacing);
    made->setObjectName(name);
    into->addWidget(made);
    return column;
}

// The count of pins on a cyan capsule.
class CountBadge : public KitLabel {
public:
    CountBadge() : KitLabel({}, 11, FontWeight::medium) { setContentsMargins(8, 3, 8, 3); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(CVNTheme::cyan(), 0.16));
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
        painter.end();
        KitLabel::paintEvent(event);
    }
};

void setRowTexts(FeatureToggleRow* row, const QString& title, const QString& subtitle) {
    auto labels = row->textColumn()->findChildren<KitLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (labels.size() >= 2) {
        labels[0]->setText(title);
        labels[1]->setText(subtitle);
    }
    row->toggle()->setAccessibleName(title);
    row->toggle()->update();
    row->update();
}

}  // namespace

// --- the quick snap tile ---

SnapTile::SnapTile(SnapLayout layout, QWidget* parent) : QAbstractButton(parent), layout_(layout) {
    const QString name = qtString(WindowSnapPageModel::tileTitle(layout));
    setText(name);
    setAccessibleName(name);
    setObjectName(QString::fromUtf8(id(layout).data(), static_cast<qsizetype>(id(layout).size())));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SnapTile::sizeHint() const {
    return {WindowSnapPageModel::kTileMinimumWidth, 86};
}

QSize SnapTile::minimumSizeHint() const {
    return {WindowSnapPageModel::kTileMinimumWidth, kMinimumHeight};
}

void SnapTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(*this);
    const QRectF surface = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPainterPath shape = continuousRoundedRect(surface, 12);
    QColor fill = CVNTheme::surfaceBackground(scheme);
    if (isDown()) fill = fill.darker(110);
    painter.fillPath(shape, fill);
    const bool ring = hasFocus() || underMouse();
    painter.setPen(QPen(ring ? CVNTheme::indigo() : CVNTheme::borderColor(scheme), ring ? 1.5 : 1));
    painter.drawPath(shape);
    const double symbolSide = SymbolIcons::side(22);
    const QRectF symbolBox(surface.center().x() - symbolSide / 2, surface.top() + 12, symbolSide, symbolSide);
    SymbolIcons::paint(painter, symbolBox, WindowSnapPageModel::tileSymbol(layout_),
                       QBrush(CVNTheme::brandGradient(symbolBox)), FontWeight::regular);
    painter.setFont(kitFont(12, FontWeight::medium));
    painter.setPen(CVNTheme::primaryLabel(scheme));
    const QRectF textBox(surface.left() + 8, symbolBox.bottom() + 8, surface.width() - 16,
                         surface.bottom() - symbolBox.bottom() - 12);
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

// --- the tab ---

ValueSlider* SnapLayoutsTab::makeSlider(Slider slider, int labelWidth, int valueWidth, FontWeight weight) {
    auto* row = new ValueSlider(WindowSnapPageModel::stops(slider), {labelWidth, valueWidth, 13, weight, 12, 12});
    connect(row, &ValueSlider::valueEdited, this, [this, slider](double value) { model_.setValue(slider, value); });
    sliders_.emplace_back(slider, row);
    return row;
}

SnapLayoutsTab::SnapLayoutsTab(WindowSnapPageModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    auto text = [this](const char* key) { return qtString(model_.text(key)); };
    auto bind = [this](Toggle toggle) {
        return BoolBinding{[this, toggle] { return model_.isOn(toggle); },
                           [this, toggle](bool on) { model_.setOn(toggle, on); }};
    };
    auto toggleRow = [&](Toggle toggle, const char* symbol, QColor accent, const char* name) {
        auto* row = new FeatureToggleRow(qtString(model_.toggleTitle(toggle)),
                                         qtString(model_.toggleDescription(toggle)), symbol, accent, bind(toggle));
        row->setObjectName(name);
        toggles_.emplace_back(row, toggle);
        return row;
    };

    // 1, 2: snapping.
    column->addWidget(new SectionGuideCard(text("snap.title"), text("desc.snapGuide"), "macwindow.on.rectangle",
                                           CVNTheme::indigo(), [] { return new WindowSnapDiagram; }));
    QVBoxLayout* snapping = card(column, "snappingCard");
    for (const ToggleLook& look : kSnappingRows) {
        snapping->addWidget(toggleRow(look.toggle, look.symbol, look.accent(), look.name));
        snapping->addWidget(divider());
    }
    for (auto [slider, name] : {std::pair{Slider::innerGap, "innerGap"}, std::pair{Slider::outerMargin, "outerMargin"}}) {
        auto* block = new QWidget;
        block->setObjectName(name);
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(3);
        lines->addWidget(makeSlider(slider, 140, 46, FontWeight::semibold));
        auto* description = new KitLabel(qtString(model_.sliderDescription(slider)), 11, FontWeight::regular,
                                          KitLabel::Tone::secondary);
        description->setWrapping(true);
        lines->addWidget(description);
        snapping->addWidget(block);
    }

    // 3, 4: tiling.
    LanguageManager& l10n = model_.languageManager();
    column->addWidget(new SectionGuideCard(text("v2.tilingTitle"), text("desc.tiling"), kTilingSymbol,
                                           CVNTheme::emerald(), [&l10n] { return new AutoTilingDiagram(l10n); }));
    QVBoxLayout* tiling = card(column, "tilingCard");
    tiling->addWidget(toggleRow(Toggle::autoTiling, kTilingSymbol, CVNTheme::emerald(), "autoTilingRow"));
    tiling->addWidget(divider());
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(12);
    auto* modeLabel = new KitLabel(text("v2.tilingMode"), 13, FontWeight::semibold);
    QStringList modeTitles;
    for (const std::string& title : model_.tilingModeTitles()) modeTitles << qtString(title);
    modes_ = new SegmentedControl(modeTitles);
    modes_->setObjectName("tilingModePicker");
    modes_->setAccessibleName(modeLabel->text());
    connect(modes_, &SegmentedControl::segmentChosen, this, [this](int index) { model_.chooseTilingMode(index); });
    tileNow_ = new PillButton(text("v2.tilingNow"), PillButton::Style::filled, CVNTheme::emerald());
    tileNow_->setSymbol(kTilingSymbol);
    tileNow_->setObjectName("tileNow");
    connect(tileNow_, &QAbstractButton::clicked, this, [this] { model_.tileNow(); });
    modeRow->addWidget(modeLabel, 0, Qt::AlignVCenter);
    modeRow->addWidget(modes_, 0, Qt::AlignVCenter);
    modeRow->addStretch(1);
    modeRow->addWidget(tileNow_, 0, Qt::AlignVCenter);
    tiling->addLayout(modeRow);
    ValueSlider* ratio = makeSlider(Slider::masterRatio, 0, 44, FontWeight::medium);
    ratio->setObjectName("ratioRow");
    tiling->addWidget(ratio);

    // 5: the focus dimmer.
    QVBoxLayout* dimmer = card(column, "dimmerCard");
    dimmer->addWidget(toggleRow(Toggle::focusDimmer, kDimmerSymbol, CVNTheme::amber(), "focusDimmerRow"));
    dimmerUnavailable_ = new KitLabel({}, 11, FontWeight::regular, KitLabel::Tone::custom);
    dimmerUnavailable_->setObjectName("dimmerUnavailable");
    dimmerUnavailable_->setCustomColor(CVNTheme::amber());
    dimmerUnavailable_->setWrapping(true);
    dimmer->addWidget(dimmerUnavailable_);
    darknessDivider_ = divider();
    dimmer->addWidget(darknessDivider_);
    ValueSlider* darkness = makeSlider(Slider::dimOpacity, 0, 44, FontWeight::semibold);
    darkness->setObjectName("darknessRow");
    dimmer->addWidget(darkness);

    // 6: pinned references.
    QVBoxLayout* pins = card(column, "pinsCard");
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolView(kPinSymbol, 13, FontWeight::semibold, CVNTheme::cyan()), 0, Qt::AlignVCenter);
    auto* pinTitle = new KitLabel(text("v2.pinTitle"), 13, FontWeight::semibold, KitLabel::Tone::custom);
    pinTitle->setCustomColor(CVNTheme::cyan());
    header->addWidget(pinTitle, 0, Qt::AlignVCenter);
    header->addStretch(1);
    pinBadge_ = new CountBadge;
    pinBadge_->setObjectName("pinBadge");
    header->addWidget(pinBadge_, 0, Qt::AlignVCenter);
    pins->addLayout(header);
    auto* pinDescription = new KitLabel(text("desc.pinReference"), 11, FontWeight::regular, KitLabel::Tone::secondary);
    pinDescription->setWrapping(true);
    pins->addWidget(pinDescription);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    capture_ = new PillButton(text("v2.pinCapture"), PillButton::Style::filled, CVNTheme::indigo());
    capture_->setSymbol(kPinSymbol);
    capture_->setObjectName("capturePin");
    unlock_ = new PillButton(text("v2.pinUnlockAll"), PillButton::Style::tinted, CVNTheme::indigo());
    unlock_->setObjectName("unlockPins");
    closeAll_ = new PillButton(text("v2.pinCloseAll"), PillButton::Style::tinted, CVNTheme::coral());
    closeAll_->setObjectName("closePins");
    connect(capture_, &QAbstractButton::clicked, this, [this] { model_.capturePin(); });
    connect(unlock_, &QAbstractButton::clicked, this, [this] { model_.unlockPins(); });
    connect(closeAll_, &QAbstractButton::clicked, this, [this] { model_.closePins(); });
    buttons->addWidget(capture_);
    buttons->addWidget(unlock_);
    buttons->addWidget(closeAll_);
    buttons->addStretch(1);
    pins->addLayout(buttons);

    // 7, 8: the quick snap tiles.
    column->addWidget(new KitLabel(text("snap.quickActions"), 13, FontWeight::semibold));
    auto* gridHolder = new QWidget;
    gridHolder->setObjectName("quickSnapGrid");
    grid_ = new AdaptiveGridLayout(WindowSnapPageModel::kTileMinimumWidth, WindowSnapPageModel::kTileSpacing,
                                   gridHolder);
    grid_->setContentsMargins(0, 0, 0, 0);
    for (SnapLayout layout : WindowSnapPageModel::tileLayouts()) {
        auto* tile = new SnapTile(layout);
        connect(tile, &QAbstractButton::clicked, this, [this, layout] { model_.snap(layout); });
        grid_->addWidget(tile);
        tiles_.push_back(tile);
    }
    column->addWidget(gridHolder);
    refresh();
}

FeatureToggleRow* SnapLayoutsTab::toggleRow(Toggle toggle) const {
    for (auto [row, which] : toggles_)
        if (which == toggle) return row;
    return nullptr;
}

ValueSlider* SnapLayoutsTab::sliderRow(Slider slider) const {
    for (auto [which, row] : sliders_)
        if (which == slider) return row;
    return nullptr;
}

void SnapLayoutsTab::refresh() {
    for (auto [row, toggle] : toggles_)
        setRowTexts(row, qtString(model_.toggleTitle(toggle)), qtString(model_.toggleDescription(toggle)));
    for (auto [slider, row] : sliders_)
        row->display(qtString(model_.sliderLabel(slider)), model_.value(slider), qtString(model_.valueText(slider)));
    modes_->setCurrentIndex(model_.tilingModeIndex());
    sliderRow(Slider::masterRatio)->setVisible(model_.showsRatioRow());
    const bool darkness = model_.showsDarknessRow();
    darknessDivider_->setVisible(darkness);
    sliderRow(Slider::dimOpacity)->setVisible(darkness);
    const auto unavailable = model_.dimmerUnavailableLine();
    dimmerUnavailable_->setText(unavailable ? qtString(*unavailable) : QString());
    dimmerUnavailable_->setVisible(unavailable.has_value());
    const auto badge = model_.pinBadge();
    pinBadge_->setText(badge ? qtString(*badge) : QString());
    pinBadge_->setVisible(badge.has_value());
    unlock_->setVisible(model_.showsPinButtons());
    closeAll_->setVisible(model_.showsPinButtons());
}

}  // namespace cvn
