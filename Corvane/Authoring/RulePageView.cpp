#include "Corvane/Authoring/RulePageView.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "Corvane/App/Authoring/RuleListModel.hpp"
#include "Corvane/Authoring/RuleListSection.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"

namespace cvn {
namespace {

// The title and subtitle labels of a switch row, in that order.
QList<KitLabel*> rowLabels(FeatureToggleRow& row) {
    return row.textColumn()->findChildren<KitLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

RulePageView::RulePageView(std::unique_ptr<PageValues> values, QWidget* parent)
    : QScrollArea(parent), values_(std::move(values)), language_(values_->language()) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    content_->setObjectName("pageContent");
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(18);
    // Rows go before this stretch: a page shorter than the window keeps its spacing and leaves the rest empty.
    column_->addStretch(1);
    setWidget(content_);
    changes_ = values_->observeChanges([this] { refresh(); });
}

RulePageView::~RulePageView() = default;

void RulePageView::addRow(QWidget* row) {
    column_->insertWidget(column_->count() - 1, row);
}

KitLabel* RulePageView::addTitle(const std::string& key) {
    auto* title = new KitLabel(QString(), 22, FontWeight::bold);
    language_.bind(title, KitText::key(key));
    addRow(title);
    return title;
}

SectionGuideCard* RulePageView::addGuide(const std::string& titleKey, const std::string& subtitleKey,
                                         const std::string& symbol, QColor accent, std::function<QWidget*()> visual) {
    auto* guide = new SectionGuideCard(language_.text(KitText::key(titleKey)),
                                       language_.text(KitText::key(subtitleKey)), symbol, accent, visual);
    const auto labels = guide->textColumn()->findChildren<KitLabel*>();
    for (KitLabel* label : labels) {
        if (label == guide->subtitleLabel()) language_.bind(label, KitText::key(subtitleKey));
        else if (label->text() == language_.text(KitText::key(titleKey))) language_.bind(label, KitText::key(titleKey));
    }
    addRow(guide);
    return guide;
}

GlassCard* RulePageView::addCard(const std::vector<QWidget*>& rows, int spacing) {
    auto* card = new GlassCard(16, 14, false);
    auto* inside = new QWidget;
    auto* layout = new QVBoxLayout(inside);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* row : rows) layout->addWidget(row);
    card->setContent(inside);
    addRow(card);
    return card;
}

FeatureToggleRow* RulePageView::makeToggle(PageValues::Flag flag, const std::string& titleKey, KitText subtitle,
                                           const std::string& symbol, QColor accent) {
    PageValues& values = *values_;
    auto* row = new FeatureToggleRow(language_.text(KitText::key(titleKey)), language_.text(subtitle), symbol, accent,
                                     {[&values, flag] { return values.flag(flag); },
                                      [&values, flag](bool on) { values.setFlag(flag, on); }});
    const auto labels = rowLabels(*row);
    if (labels.size() == 2) {
        language_.bind(labels[0], KitText::key(titleKey));
        language_.bind(labels[1], subtitle);
    }
    toggles_.push_back({flag, row, titleKey});
    refresh();
    return row;
}

QWidget* RulePageView::makeSlider(PageValues::Slider slider, const std::string& titleKey, int labelWidth) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new KitLabel(QString(), 13, FontWeight::semibold);
    language_.bind(title, KitText::key(titleKey));
    auto* control = new QSlider(Qt::Horizontal);
    control->setRange(0, PageValues::scale(slider).lastPosition());
    control->setSingleStep(1);
    control->setPageStep(1);
    auto* label = new KitLabel(QString(), 12, FontWeight::regular);
    label->setMonospaced(true);
    label->setFixedWidth(labelWidth);
    label->setAlignment(Qt::AlignCenter);
    connect(control, &QSlider::valueChanged, this, [this, slider](int position) {
        values_->setSliderPosition(slider, position);
    });
    layout->addWidget(title);
    layout->addWidget(control, 1);
    layout->addWidget(label);
    sliders_.push_back({slider, control, label, titleKey});
    refresh();
    return row;
}

QWidget* RulePageView::divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet("color: rgba(128, 128, 128, 0.25);");
    return line;
}

RuleListSection* RulePageView::addRules() {
    rules_ = new RuleListSection(values_->rules());
    addRow(rules_);
    return rules_;
}

FeatureToggleRow* RulePageView::toggleRow(PageValues::Flag flag) const {
    for (const ToggleRow& shown : toggles_)
        if (shown.flag == flag) return shown.row;
    return nullptr;
}

QSlider* RulePageView::slider(PageValues::Slider slider) const {
    for (const SliderRow& row : sliders_)
        if (row.slider == slider) return row.control;
    return nullptr;
}

KitLabel* RulePageView::sliderLabel(PageValues::Slider slider) const {
    for (const SliderRow& row : sliders_)
        if (row.slider == slider) return row.label;
    return nullptr;
}

void RulePageView::refresh() {
    for (const auto& [flag, row, titleKey] : toggles_) {
        row->setEnabled(values_->isEditable(flag));
        row->toggle()->setAccessibleName(qtString(values_->text(titleKey)));
        row->update();
        row->toggle()->update();
        if (row->tile()) row->tile()->update();
    }
    for (const SliderRow& row : sliders_) {
        const QSignalBlocker quiet(row.control);
        row.control->setValue(values_->sliderPosition(row.slider));
        const QString label = qtString(values_->sliderLabel(row.slider));
        row.label->setText(label);
        row.control->setAccessibleName(qtString(values_->text(row.titleKey)));
        row.control->setAccessibleDescription(label);
    }
    refreshPage();
}

}  // namespace cvn
