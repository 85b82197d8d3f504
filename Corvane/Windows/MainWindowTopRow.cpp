#include "Corvane/Windows/MainWindowTopRow.hpp"

#include <QHBoxLayout>

#include "Corvane/App/Windows/MainWindowModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"

namespace cvn {
namespace {

QStringList texts(const std::vector<std::string>& values) {
    QStringList list;
    for (const std::string& value : values) list << qtString(value);
    return list;
}

}  // namespace

MainWindowTopRow::MainWindowTopRow(MainWindowModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      language_(new PillButton(QString(), PillButton::Style::plain)),
      mode_(new SegmentedControl(texts(model.modeTitles()))),
      engine_(new PillButton(QString(), PillButton::Style::tinted)) {
    setObjectName("topRow");
    setFixedHeight(MainWindowModel::kTopRowHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(MainWindowModel::kTopRowInset, 0, MainWindowModel::kTopRowInset, 0);
    layout->setSpacing(MainWindowModel::kTopRowSpacing);
    layout->addStretch(1);

    language_->setObjectName("languageButton");
    language_->setTextFont(11, FontWeight::bold, true);
    language_->setToolTip(qtString(MainWindowModel::kLanguageToolTip));
    language_->setFixedWidth(MainWindowModel::kLanguageButtonWidth);
    connect(language_, &PillButton::clicked, this, [this] { model_.toggleLanguage(); });
    layout->addWidget(language_, 0, Qt::AlignVCenter);

    mode_->setObjectName("modePicker");
    mode_->setAccessibleName(qtString(MainWindowModel::kModePickerName));
    mode_->setFixedWidth(MainWindowModel::kModePickerWidth);
    connect(mode_, &SegmentedControl::segmentChosen, this, [this](int index) { model_.chooseMode(index); });
    layout->addWidget(mode_, 0, Qt::AlignVCenter);

    // "Pressed while on": a checkable pill, checked while the engine runs.
    engine_->setObjectName("engine");
    engine_->setCheckable(true);
    engine_->setFixedWidth(MainWindowModel::kEngineButtonWidth);
    connect(engine_, &PillButton::clicked, this, [this] {
        model_.toggleEngine();
        // The click flipped the check mark; the twin says what it is.
        refresh();
    });
    layout->addWidget(engine_, 0, Qt::AlignVCenter);
    refresh();
}

void MainWindowTopRow::refresh() {
    const QString label = qtString(model_.languageLabel());
    if (language_->text() != label) language_->setText(label);
    language_->setAccessibleName(qtString(model_.languageButtonName()));
    mode_->setSegmentTexts(texts(model_.modeTitles()));
    if (mode_->currentIndex() != model_.modeIndex()) mode_->setCurrentIndex(model_.modeIndex());
    const bool on = model_.isEngineEnabled();
    const QString engine = qtString(model_.engineLine());
    if (engine_->text() != engine) engine_->setText(engine);
    engine_->setAccessibleName(engine);
    engine_->setChecked(on);
    engine_->setDot(on ? CVNTheme::emerald() : CVNTheme::amber());
    engine_->setAccent(on ? CVNTheme::emerald() : CVNTheme::amber());
}

}  // namespace cvn
