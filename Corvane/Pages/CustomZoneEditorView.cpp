#include "Corvane/Pages/CustomZoneEditorView.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitButton.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/PopupMenus.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"
#include "Corvane/Kit/SteppedSlider.hpp"
#include "Corvane/Pages/ValueSlider.hpp"
#include "Corvane/Pages/ZoneCanvasView.hpp"

namespace cvn {

namespace {

using Axis = ZoneEditorModel::Axis;

GlassCard* card(QWidget* content, const char* name) {
    auto* made = new GlassCard(14, 14, false);
    made->setObjectName(name);
    made->setContent(content);
    return made;
}

}  // namespace

CustomZoneEditorView::CustomZoneEditorView(ZoneEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // The header: hint, templates, add.
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    hint_ = new KitLabel({}, 11, FontWeight::regular, KitLabel::Tone::secondary);
    hint_->setWrapping(true);
    hint_->setObjectName("zonesHint");
    headerRow->addWidget(hint_, 1, Qt::AlignVCenter);
    templates_ = new KitButton("applyTemplate");
    menu_ = new QMenu(templates_);
    menu_->setObjectName("templateMenu");
    for (CustomSnapZonePreset preset : ZoneEditorModel::templates()) {
        QAction* item = menu_->addAction(qtLabel(ZoneEditorModel::templateTitle(preset)));
        connect(item, &QAction::triggered, this, [this, preset] { model_.applyTemplate(preset); });
    }
    colourLikePage(*menu_, *this);
    templates_->setMenu(menu_);
    headerRow->addWidget(templates_, 0, Qt::AlignVCenter);
    add_ = new PillButton({}, PillButton::Style::filled, CVNTheme::indigo());
    add_->setSymbol("plus");
    add_->setObjectName("addZone");
    connect(add_, &QAbstractButton::clicked, this, [this] { model_.addZone(); });
    headerRow->addWidget(add_, 0, Qt::AlignVCenter);
    column->addWidget(card(header, "zonesHeaderCard"));

    // The preview.
    canvas_ = new ZoneCanvasView(model_);
    canvas_->setObjectName("zoneCanvas");
    column->addWidget(card(canvas_, "zonePreviewCard"));

    // The selected zone's card.
    auto* editor = new QWidget;
    auto* rows = new QVBoxLayout(editor);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto* first = new QHBoxLayout;
    name_ = new QLineEdit;
    name_->setObjectName("zoneName");
    name_->setFixedWidth(ZoneEditorModel::kNameFieldWidth);
    name_->setFont(kitFont(13));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.rename(text.toStdString()); });
    first->addWidget(name_);
    first->addStretch(1);
    delete_ = new PillButton({}, PillButton::Style::tinted, CVNTheme::coral());
    delete_->setSymbol("trash");
    delete_->setObjectName("deleteZone");
    connect(delete_, &QAbstractButton::clicked, this, [this] { model_.deleteSelected(); });
    first->addWidget(delete_);
    rows->addLayout(first);
    for (auto pair : {std::pair{Axis::x, Axis::y}, std::pair{Axis::width, Axis::height}}) {
        auto* line = new QHBoxLayout;
        line->setSpacing(18);
        for (Axis axis : {pair.first, pair.second}) {
            auto* row = new ValueSlider(ZoneEditorModel::stops(axis), {48, 38, 12, FontWeight::medium, 11, 8});
            connect(row, &ValueSlider::valueEdited, this, [this, axis](double value) { model_.setValue(axis, value); });
            line->addWidget(row, 1);
            sliders_.emplace_back(axis, row);
        }
        rows->addLayout(line);
    }
    overflow_ = new KitLabel({}, 11, FontWeight::regular, KitLabel::Tone::custom);
    overflow_->setObjectName("zoneOverflow");
    overflow_->setCustomColor(CVNTheme::amber());
    rows->addWidget(overflow_);
    editorCard_ = card(editor, "zoneEditorCard");
    column->addWidget(editorCard_);
    column->addStretch(1);

    // Many changes in one turn are drawn once.
    observer_ = model_.observeChanges([this] {
        if (refreshPending_) return;
        refreshPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refreshPending_ = false;
                refresh();
            },
            Qt::QueuedConnection);
    });
    refresh();
}

CustomZoneEditorView::~CustomZoneEditorView() = default;

ValueSlider* CustomZoneEditorView::slider(Axis axis) const {
    for (auto [which, row] : sliders_)
        if (which == axis) return row;
    return nullptr;
}

void CustomZoneEditorView::refresh() {
    hint_->setText(qtString(model_.text("snap.customZonesHint")));
    templates_->setText(qtLabel(model_.text("snap.applyTemplate")));
    templates_->setAccessibleName(qtString(model_.text("snap.applyTemplate")));
    add_->setText(qtString(model_.text("snap.addZone")));
    canvas_->setAccessibleName(qtString(model_.text("snap.zonePreview")));
    canvas_->update();

    const CustomSnapZone* zone = model_.selectedZone();
    editorCard_->setVisible(zone != nullptr);
    if (!zone) return;
    name_->setPlaceholderText(qtString(model_.text("snap.zoneName")));
    name_->setAccessibleName(qtString(model_.text("snap.zoneName")));
    Quietly::setText(name_, qtString(zone->name));
    delete_->setText(qtString(model_.text("snap.deleteZone")));
    for (auto [axis, row] : sliders_)
        row->display(qtString(model_.sliderLabel(axis)), model_.value(axis), qtString(model_.valueText(axis)));
    const auto note = model_.overflowNote();
    overflow_->setText(note ? qtString(*note) : QString());
    overflow_->setVisible(note.has_value());
}

}  // namespace cvn
