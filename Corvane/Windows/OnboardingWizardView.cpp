#include "Corvane/Windows/OnboardingWizardView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Corvane/App/Windows/OnboardingWizardModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

// Removes and deletes every item of a layout (widgets and nested layouts).
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        if (QLayout* inner = item->layout()) clear(inner);
        delete item;
    }
}

const char* buttonName(OnboardingWizardModel::Button button) {
    switch (button) {
    case OnboardingWizardModel::Button::checkAgain: return "checkAgain";
    case OnboardingWizardModel::Button::relaunch: return "relaunch";
    case OnboardingWizardModel::Button::continueAnyway: return "continueAnyway";
    case OnboardingWizardModel::Button::startUsing: return "startUsing";
    }
    return "";
}

// The width the row's text column gets: the sheet less its margins, the card's padding and shadow, the shield and
// the grant button. Wrapped lines inside the card take their height from it.
int textWidth(bool withButton, int buttonWidth) {
    const QMargins shadow = GlassCard::shadowMargins();
    int width = OnboardingWizardModel::kWidth - 2 * 28 - 2 * 14 - shadow.left() - shadow.right() - 22 - 14;
    if (withButton) width -= buttonWidth + 14;
    return width;
}

void wrapTo(KitLabel* label, int width) {
    label->setWrapping(true);
    label->setMinimumHeight(label->heightForWidth(width));
}

QWidget* makeRow(const OnboardingPermissionRow& row, const QString& grantTitle, std::function<void()> grant) {
    auto* card = new GlassCard(14, 14, row.granted);
    card->setObjectName(QStringLiteral("permissionRow%1").arg(static_cast<int>(row.kind)));
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    const QColor missing = row.gates ? CVNTheme::amber() : CVNTheme::grey();
    auto* shield = new SymbolView(row.granted ? "checkmark.shield.fill" : "exclamationmark.shield.fill", 22,
                                  FontWeight::semibold, row.granted ? CVNTheme::emerald() : missing);
    shield->setObjectName("shield");
    line->addWidget(shield, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* heading = new QHBoxLayout;
    auto* title = new KitLabel(qtString(row.title), 13, FontWeight::semibold);
    heading->addWidget(title);
    heading->addStretch(1);
    auto* status = new KitLabel(qtString(row.statusText), 11, FontWeight::semibold, KitLabel::Tone::custom);
    status->setObjectName("status");
    status->setCustomColor(row.granted ? CVNTheme::emerald() : missing);
    heading->addWidget(status);
    column->addLayout(heading);
    ProminentButton* button = row.showsGrantButton ? new ProminentButton(grantTitle) : nullptr;
    const int width = textWidth(button != nullptr, button ? button->sizeHint().width() : 0);
    auto* description = new KitLabel(qtString(row.description), 11, FontWeight::regular, KitLabel::Tone::secondary);
    description->setObjectName("description");
    wrapTo(description, width);
    column->addWidget(description);
    if (!row.reason.empty()) {
        auto* reason = new KitLabel(qtString(row.reason), 11, FontWeight::regular, KitLabel::Tone::custom);
        reason->setObjectName("reason");
        reason->setCustomColor(missing);
        wrapTo(reason, width);
        column->addWidget(reason);
        card->setToolTip(qtString(row.reason));
    }
    line->addLayout(column, 1);
    if (button) {
        button->setObjectName("grant");
        button->setAccessibleName(grantTitle + QStringLiteral(": ") + qtString(row.title));
        QObject::connect(button, &QPushButton::clicked, button, [grant = std::move(grant)] { grant(); });
        line->addWidget(button, 0, Qt::AlignVCenter);
    }
    card->setContent(content);
    card->setAccessibleName(qtString(row.title + ": " + row.statusText));
    return card;
}

}  // namespace

OnboardingWizardView::OnboardingWizardView(OnboardingWizardModel& model, QWidget* parent)
    : QDialog(parent),
      model_(model),
      title_(new KitLabel({}, 24, FontWeight::bold)),
      subtitle_(new KitLabel({}, 13, FontWeight::regular, KitLabel::Tone::secondary)),
      rows_(new QVBoxLayout),
      language_(new SegmentedControl([] {
          QStringList titles;
          for (const std::string& title : OnboardingWizardModel::languageTitles()) titles << qtString(title);
          return titles;
      }())),
      buttons_(new QHBoxLayout),
      error_(new KitLabel({}, 12, FontWeight::regular, KitLabel::Tone::custom)) {
    setObjectName("onboardingSheet");
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_WindowPropagation);
    setModal(true);
    setFixedWidth(OnboardingWizardModel::kWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(22);
    layout->addWidget(new CVNLogoView(OnboardingWizardModel::kLogoSize), 0, Qt::AlignHCenter);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    title_->setObjectName("sheetTitle");
    title_->setAlignment(Qt::AlignHCenter);
    subtitle_->setObjectName("sheetSubtitle");
    subtitle_->setAlignment(Qt::AlignHCenter);
    subtitle_->setWrapping(true);
    heading->addWidget(title_);
    heading->addWidget(subtitle_);
    layout->addLayout(heading);
    rows_->setSpacing(12);
    layout->addLayout(rows_);
    language_->setObjectName("languagePicker");
    language_->setFixedWidth(OnboardingWizardModel::kLanguagePickerWidth);
    connect(language_, &SegmentedControl::segmentChosen, this, [this](int index) { model_.chooseLanguage(index); });
    layout->addWidget(language_, 0, Qt::AlignHCenter);
    buttons_->setSpacing(8);
    layout->addLayout(buttons_);
    error_->setObjectName("errorLine");
    error_->setCustomColor(CVNTheme::amber());
    error_->setWrapping(true);
    error_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(error_);

    observer_ = model_.observeChanges([this] { scheduleRefresh(); });
    refresh();
}

OnboardingWizardView::~OnboardingWizardView() = default;

void OnboardingWizardView::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, &OnboardingWizardView::refresh, Qt::QueuedConnection);
}

void OnboardingWizardView::refresh() {
    refreshPending_ = false;
    ++refreshCount_;
    setWindowTitle(qtString(model_.title()));
    title_->setText(qtString(model_.title()));
    subtitle_->setText(qtString(model_.subtitle()));
    setAccessibleName(qtString(model_.title()));

    clear(rows_);
    const QString grantTitle = qtString(model_.grantTitle());
    for (const OnboardingPermissionRow& row : model_.rows())
        rows_->addWidget(makeRow(row, grantTitle, [this, kind = row.kind] { model_.grant(kind); }));

    language_->setCurrentIndex(model_.languageIndex());
    language_->setAccessibleName(QStringLiteral("Language"));

    clear(buttons_);
    buttons_->addStretch(1);
    for (OnboardingWizardModel::Button button : model_.buttons()) {
        const QString text = qtString(model_.buttonTitle(button));
        QPushButton* widget = button == OnboardingWizardModel::Button::startUsing
                                  ? static_cast<QPushButton*>(new ProminentButton(text))
                                  : new QPushButton(text);
        widget->setObjectName(buttonName(button));
        widget->setFont(kitFont(11, button == OnboardingWizardModel::Button::startUsing ? FontWeight::semibold
                                                                                        : FontWeight::regular));
        // Never narrower than the text: the Turkish labels are the longest.
        widget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        widget->setAccessibleName(text);
        widget->setAutoDefault(false);
        connect(widget, &QPushButton::clicked, this, [this, button] { model_.press(button); });
        buttons_->addWidget(widget);
    }
    buttons_->addStretch(1);

    const auto& error = model_.errorLine();
    error_->setText(error ? qtString(*error) : QString());
    error_->setVisible(error.has_value());
    error_->setAccessibleName(error_->text());
    adjustSize();
}

void OnboardingWizardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), CVNTheme::canvasBackground(colorSchemeOf(*this)));
}

}  // namespace cvn
