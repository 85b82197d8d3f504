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
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"

namespace cvn {
namespace {

constexpr int kPressModeWidth = 210;

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// The popup menus are windows of their own and take no colours from the page: they get the page's scheme here.
QPalette popupPalette(ColorScheme scheme) {
    QPalette palette;
    const QColor surface = CVNTheme::surfaceBackground(scheme);
    const QColor label = scheme == ColorScheme::dark ? QColor(0xE6, 0xE8, 0xEB) : QColor(0x1F, 0x23, 0x28);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, surface);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, label);
    palette.setColor(QPalette::Disabled, QPalette::Text, CVNTheme::grey());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, CVNTheme::grey());
    palette.setColor(QPalette::Highlight, CVNTheme::indigo());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, CVNTheme::borderColor(scheme));
    return palette;
}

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
    summary->addWidget(new KitLabel(text(TriggerMenuCatalog::kTriggerLabel), 12, FontWeight::semibold));
    badge_->setObjectName("triggerBadge");
    summary->addWidget(badge_);
    summary->addStretch(1);
    menuButton_->setObjectName("changeTriggerType");
    menuButton_->setText(text(TriggerMenuCatalog::kMenuTitle));
    menuButton_->setAccessibleName(text(TriggerMenuCatalog::kMenuTitle));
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
    menu_->setAccessibleName(text(TriggerMenuCatalog::kMenuTitle));
    for (const TriggerMenuCatalog::Entry& entry : TriggerMenuCatalog::entries()) {
        if (!entry.isSubmenu()) {
            QAction* action = menu_->addAction(QString::fromStdString(entry.title));
            connect(action, &QAction::triggered, this, [this, value = *entry.value] { model_.choose(value); });
            continue;
        }
        QMenu* submenu = menu_->addMenu(QString::fromStdString(entry.title));
        submenu->setFont(kitFont(13));
        submenu->setAccessibleName(QString::fromStdString(entry.title));
        for (const TriggerMenuCatalog::Item& item : entry.items) {
            QAction* action = submenu->addAction(QString::fromStdString(item.label));
            connect(action, &QAction::triggered, this, [this, value = item.value] { model_.choose(value); });
        }
    }
    // Each popup is coloured as the page is when it opens.
    auto colour = [this](QMenu* popup) {
        connect(popup, &QMenu::aboutToShow, this,
                [this, popup] { popup->setPalette(popupPalette(colorSchemeOf(*this))); });
    };
    colour(menu_);
    for (QAction* action : menu_->actions())
        if (QMenu* submenu = action->menu()) colour(submenu);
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
            row->addWidget(new KitLabel(text(TriggerMenuCatalog::kRecordLabel), 12));
            recorder_ = new ShortcutRecorderView(model_.recorder());
            recorder_->setObjectName("shortcutRecorder");
            row->addWidget(recorder_);
            row->addSpacing(4);
            row->addWidget(new KitLabel(text(TriggerMenuCatalog::kPressLabel), 12));
            QStringList segments;
            for (const auto& segment : TriggerMenuCatalog::kPressModes) segments << text(segment.label);
            pressMode_ = new SegmentedControl(segments);
            pressMode_->setObjectName("pressMode");
            pressMode_->setAccessibleName(text(TriggerMenuCatalog::kPressLabel));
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
            sequenceField_->setPlaceholderText(text(TriggerMenuCatalog::kSequencePlaceholder));
            sequenceField_->setAccessibleName(text(TriggerMenuCatalog::kSequencePlaceholder));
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
