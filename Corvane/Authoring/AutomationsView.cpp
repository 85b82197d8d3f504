#include "Corvane/Authoring/AutomationsView.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Corvane/App/Authoring/QuickRules.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/FeatureDiagrams.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

AutomationsView::AutomationsView(std::unique_ptr<PageValues> values, QWidget* parent)
    : RulePageView(std::move(values), parent) {
    LanguageManager& l10n = this->values().language();
    addTitle("nav.automations");
    addGuide("nav.automations", "desc.autoGuide", std::string(QuickRules::kAutomationSymbol), CVNTheme::amber(),
             [&l10n] { return new AutomationFlowDiagram(l10n); });

    auto* heading = new KitLabel(QString(), 14, FontWeight::semibold);
    language().bind(heading, KitText::key("auto.createTitle"));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    picker_ = new QComboBox;
    picker_->setFixedWidth(PageValues::kEventPickerWidth);
    for (const std::string& name : this->values().eventNames()) picker_->addItem(qtString(name));
    interval_ = new QLineEdit;
    interval_->setFixedWidth(PageValues::kIntervalFieldWidth);
    add_ = new ProminentButton;
    add_->setIcon(QIcon(SymbolIcons::pixmap("plus", 14, QBrush(Qt::white))));
    layout->addWidget(picker_);
    layout->addWidget(interval_);
    layout->addStretch(1);
    layout->addWidget(add_);
    addCard({heading, row}, 12);
    addRules();

    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto events = PageValues::events();
        if (index >= 0 && static_cast<std::size_t>(index) < events.size()) this->values().chooseEvent(events[index]);
    });
    connect(interval_, &QLineEdit::textEdited, this,
            [this](const QString& text) { this->values().editIntervalText(text.toStdString()); });
    // Leaving the field shows the interval that holds, in the locale's form.
    connect(interval_, &QLineEdit::editingFinished, this,
            [this] { interval_->setText(qtString(this->values().intervalText())); });
    connect(add_, &QPushButton::clicked, this, [this] { this->values().addAutomation(); });
    interval_->setText(qtString(this->values().intervalText()));
    refreshPage();
}

void AutomationsView::refreshPage() {
    if (!picker_) return;
    const auto events = PageValues::events();
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i] == values().selectedEvent() && picker_->currentIndex() != int(i)) {
            const QSignalBlocker quiet(picker_);
            picker_->setCurrentIndex(int(i));
        }
    picker_->setAccessibleName(qtString(values().text("auto.triggerEvent")));
    picker_->setToolTip(picker_->accessibleName());
    interval_->setVisible(values().showsIntervalField());
    interval_->setAccessibleName(qtString(values().text("auto.intervalSec")));
    interval_->setPlaceholderText(interval_->accessibleName());
    interval_->setToolTip(interval_->accessibleName());
    const QString shown = qtString(values().intervalText(interval_->text().toStdString()));
    if (shown != interval_->text()) interval_->setText(shown);
    add_->setText(qtLabel(values().text("auto.add")));
    add_->setAccessibleName(qtString(values().text("auto.add")));
}

}  // namespace cvn
