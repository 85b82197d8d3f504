#include "Corvane/Authoring/TriggerPickerSection.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Corvane/App/Authoring/TriggerMenuCatalog.hpp"
#include "Corvane/Authoring/ShortcutRecorderView.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PopupMenus.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"

namespace cvn {
namespace {

constexpr int kPressModeWidth = 210;

}  // namespace

TriggerPickerSection::TriggerPickerSection(TriggerPickerModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      badge_(new KeycapBadge(QString(), true)),
      menuButton_(new QPushButton),
      menu_(new QMenu(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* summary = new QHBoxLayout;
    summary->setSpacing(8);
    summary->addWidget(new KitLabel(qtString(TriggerMenuCatalog::kTriggerLabel), 12, FontWeight::semibold));
    badge_->setObjectName("triggerBadge");
    summary->addWidget(badge_);
    summary->addStretch(1);
    menuButton_->setObjectName("changeTriggerType");
    menuButton_->setText(qtString(TriggerMenuCatalog::kMenuTitle));
    menuButton_->setAccessibleName(qtString(TriggerMenuCatalog::kMenuTitle));
    menuButton_->setFont(kitFont(12));
    menuButton_->setMenu(menu_);
    summary->addWidget(menuButton_);
    layout->addLayout(summary);

    buildMenu();
    changes_ = model_.observeChanges([this] { refresh(); });
    refresh();
}

TriggerPickerSection::~TriggerPickerSection() {
    changes_.reset();
    model_.finishSequenceEditing();
}

void TriggerPickerSection::buildMenu() {
    menu_->setObjectName("triggerTypeMenu");
    menu_->setFont(kitFont(13));
    menu_->setAccessibleName(qtString(TriggerMenuCatalog::kMenuTitle));
    for (const TriggerMenuCatalog::Entry& entry : TriggerMenuCatalog::entries()) {
        if (!entry.isSubmenu()) {
            QAction* action = menu_->addAction(qtLabel(entry.title));
            connect(action, &QAction::triggered, this, [this, value = *entry.value] { model_.choose(value); });
            continue;
        }
        QMenu* submenu = menu_->addMenu(qtLabel(entry.title));
        submenu->setFont(kitFont(13));
        submenu->setAccessibleName(QString::fromStdString(entry.title));
        for (const TriggerMenuCatalog::Item& item : entry.items) {
            QAction* action = submenu->addAction(qtLabel(item.label));
            connect(action, &QAction::triggered, this, [this, value = item.value] { model_.choose(value); });
        }
    }
    // Each popup is coloured as the page is when it opens.
    colourLikePage(*menu_, *this);
}

void TriggerPickerSection::refresh() {
    badge_->setText(QString::fromStdString(model_.badgeText()));
    badge_->setAccessibleName("Trigger: " + badge_->text());
    if (model_.detail() != shownDetail_ || model_.recorder().get() != shownRecorder_) rebuildDetail();
    if (pressMode_)
        pressMode_->setCurrentIndex(static_cast<int>(TriggerMenuCatalog::pressModeIndex(model_.pressMode())));
    if (sequenceField_ && !model_.hasSequenceDraft()) {
        const QString stored = QString::fromStdString(model_.sequenceText());
        if (sequenceField_->text() != stored) sequenceField_->setText(stored);
    }
}

void TriggerPickerSection::rebuildDetail() {
    if (detail_) {
        // Hidden now (the recorder stops, a draft is stored), deleted once the event that led here is over.
        detail_->hide();
        detail_->deleteLater();
        detail_ = nullptr;
    }
    recorder_ = nullptr;
    pressMode_ = nullptr;
    sequenceField_ = nullptr;
    shownDetail_ = model_.detail();
    shownRecorder_ = model_.recorder().get();

    switch (shownDetail_) {
        case TriggerPickerModel::Detail::none:
            return;
        case TriggerPickerModel::Detail::shortcut: {
            detail_ = new QWidget;
            auto* row = new QHBoxLayout(detail_);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(new KitLabel(qtString(TriggerMenuCatalog::kRecordLabel), 12));
            recorder_ = new ShortcutRecorderView(model_.recorder());
            recorder_->setObjectName("shortcutRecorder");
            row->addWidget(recorder_);
            row->addSpacing(4);
            row->addWidget(new KitLabel(qtString(TriggerMenuCatalog::kPressLabel), 12));
            QStringList segments;
            for (const auto& segment : TriggerMenuCatalog::kPressModes) segments << qtString(segment.label);
            pressMode_ = new SegmentedControl(segments);
            pressMode_->setObjectName("pressMode");
            pressMode_->setAccessibleName(qtString(TriggerMenuCatalog::kPressLabel));
            // At least the usual width, wider where the font needs it to show every segment's text whole.
            pressMode_->setMinimumWidth(std::max(kPressModeWidth, pressMode_->sizeHint().width()));
            pressMode_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            connect(pressMode_, &SegmentedControl::segmentChosen, this, [this](int index) {
                model_.choosePressMode(TriggerMenuCatalog::kPressModes.at(static_cast<std::size_t>(index)).mode);
            });
            row->addWidget(pressMode_);
            row->addStretch(1);
            break;
        }
        case TriggerPickerModel::Detail::sequence: {
            sequenceField_ = new QLineEdit;
            sequenceField_->setObjectName("typedSequence");
            sequenceField_->setFont(kitFont(13));
            sequenceField_->setPlaceholderText(qtString(TriggerMenuCatalog::kSequencePlaceholder));
            sequenceField_->setAccessibleName(qtString(TriggerMenuCatalog::kSequencePlaceholder));
            sequenceField_->setText(QString::fromStdString(model_.sequenceText()));
            connect(sequenceField_, &QLineEdit::textEdited, this,
                    [this](const QString& typed) { model_.editSequence(typed.toStdString()); });
            // Return and the focus leaving end the editing; the section's closing does too (hideEvent).
            connect(sequenceField_, &QLineEdit::editingFinished, this, [this] { model_.finishSequenceEditing(); });
            detail_ = sequenceField_;
            break;
        }
    }
    layout()->addWidget(detail_);
}

void TriggerPickerSection::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) model_.finishSequenceEditing();
    QWidget::hideEvent(event);
}

}  // namespace cvn
