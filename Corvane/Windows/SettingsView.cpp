#include "Corvane/Windows/SettingsView.hpp"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Corvane/App/Windows/SettingsPageModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitButton.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"

namespace cvn {

namespace {

using Toggle = SettingsPageModel::Toggle;

struct RowLook {
    Toggle toggle;
    const char* symbol;
    QColor (*accent)();
    const char* name;
};

const RowLook kGeneralRows[] = {
    {Toggle::engine, "power", &CVNTheme::emerald, "engineRow"},
    {Toggle::hud, "sparkles.rectangle.stack", &CVNTheme::indigo, "hudRow"},
    {Toggle::liveGestureHUD, "hand.tap.fill", &CVNTheme::cyan, "liveHudRow"},
    {Toggle::showInTaskbar, "dock.rectangle", &CVNTheme::amber, "taskbarRow"},
};

KitLabel* header(QVBoxLayout* column) {
    auto* label = new KitLabel({}, 13, FontWeight::semibold, KitLabel::Tone::secondary);
    column->addWidget(label);
    return label;
}

KitLabel* smallLine(const char* name, QColor color) {
    auto* label = new KitLabel({}, 11, FontWeight::regular, KitLabel::Tone::custom);
    label->setObjectName(name);
    label->setCustomColor(color);
    label->setWrapping(true);
    return label;
}

QPushButton* button(const char* name) {
    return new KitButton(name);
}

QColor toneColor(SettingsStatusLine::Tone tone, const QWidget& widget) {
    switch (tone) {
    case SettingsStatusLine::Tone::secondary: return CVNTheme::secondaryLabel(colorSchemeOf(widget));
    case SettingsStatusLine::Tone::progress: return CVNTheme::cyan();
    case SettingsStatusLine::Tone::good: return CVNTheme::emerald();
    case SettingsStatusLine::Tone::warning: return CVNTheme::amber();
    }
    return CVNTheme::amber();
}

}  // namespace

SettingsView::SettingsView(SettingsPageModel& model, QWidget* parent)
    : ScrollingPage(qtString(model.pageTitle()), parent),
      model_(model),
      chooseFolder_([](QWidget* owner, const QString& title) -> std::optional<std::filesystem::path> {
          const QString folder = QFileDialog::getExistingDirectory(owner, title);
          if (folder.isEmpty()) return std::nullopt;
          return std::filesystem::path(folder.toStdString());
      }) {
    // Section 1: the general switches and the language.
    QVBoxLayout* column = nullptr;
    GlassCard* general = GlassCard::withColumn(&column, 12);
    general->setObjectName("generalCard");
    auto bind = [this](Toggle toggle) {
        return BoolBinding{[this, toggle] { return model_.isOn(toggle); },
                           [this, toggle](bool on) { model_.setOn(toggle, on); }};
    };
    for (const RowLook& look : kGeneralRows) {
        auto* row = new FeatureToggleRow(qtString(model_.toggleTitle(look.toggle)),
                                         qtString(model_.toggleDescription(look.toggle)), look.symbol, look.accent(),
                                         bind(look.toggle));
        row->setObjectName(look.name);
        rows_.emplace_back(row, static_cast<int>(look.toggle));
        column->addWidget(row);
    }
    auto* languageLine = new QHBoxLayout;
    languageTitle_ = new KitLabel({}, 13, FontWeight::semibold);
    languageLine->addWidget(languageTitle_);
    languageLine->addStretch(1);
    language_ = new SegmentedControl({QStringLiteral("English"), QString::fromUtf8("T\xC3\xBCrk\xC3\xA7" "e")});
    language_->setObjectName("languagePicker");
    language_->setFixedWidth(220);
    connect(language_, &SegmentedControl::segmentChosen, this, [this](int index) { model_.chooseLanguage(index); });
    languageLine->addWidget(language_);
    column->addLayout(languageLine);
    addWidget(general);

    // Section 2: startup and the sync folder.
    GlassCard* system = GlassCard::withColumn(&column, 12);
    system->setObjectName("systemCard");
    systemHeader_ = header(column);
    auto* login = new FeatureToggleRow(qtString(model_.toggleTitle(Toggle::launchAtLogin)),
                                       qtString(model_.toggleDescription(Toggle::launchAtLogin)),
                                       "arrow.triangle.2.circlepath", CVNTheme::emerald(), bind(Toggle::launchAtLogin));
    login->setObjectName("launchAtLoginRow");
    rows_.emplace_back(login, static_cast<int>(Toggle::launchAtLogin));
    column->addWidget(login);
    launchError_ = smallLine("launchAtLoginError", CVNTheme::amber());
    column->addWidget(launchError_);
    auto* autoSync = new FeatureToggleRow(qtString(model_.toggleTitle(Toggle::autoSync)),
                                          qtString(model_.toggleDescription(Toggle::autoSync)), "icloud.fill",
                                          CVNTheme::cyan(), bind(Toggle::autoSync));
    autoSync->setObjectName("autoSyncRow");
    rows_.emplace_back(autoSync, static_cast<int>(Toggle::autoSync));
    column->addWidget(autoSync);

    auto* folderLine = new QHBoxLayout;
    folderLine->setSpacing(8);
    auto* folderText = new QVBoxLayout;
    folderText->setSpacing(2);
    folderTitle_ = new KitLabel({}, 13, FontWeight::semibold);
    folderPath_ = new KitLabel({}, 11, FontWeight::regular, KitLabel::Tone::secondary);
    folderPath_->setObjectName("syncFolderPath");
    folderPath_->setMonospaced(true);
    folderPath_->setWrapping(true);
    folderText->addWidget(folderTitle_);
    folderText->addWidget(folderPath_);
    folderLine->addLayout(folderText, 1);
    choose_ = button("chooseSyncFolder");
    clear_ = button("clearSyncFolder");
    connect(choose_, &QPushButton::clicked, this, [this] {
        model_.chooseSyncFolder(chooseFolder_ ? chooseFolder_(this, qtString(model_.chooseDialogTitle()))
                                              : std::nullopt);
    });
    connect(clear_, &QPushButton::clicked, this, [this] { model_.clearSyncFolder(); });
    folderLine->addWidget(choose_);
    folderLine->addWidget(clear_);
    column->addLayout(folderLine);
    availability_ = smallLine("syncAvailability", CVNTheme::amber());
    folderError_ = smallLine("syncFolderError", CVNTheme::amber());
    column->addWidget(availability_);
    column->addWidget(folderError_);

    auto* syncLine = new QHBoxLayout;
    syncLine->setContentsMargins(0, 4, 0, 4);
    syncNow_ = new ProminentButton;
    syncNow_->setObjectName("syncNow");
    syncNow_->setAutoDefault(false);
    restore_ = button("restoreFromSync");
    connect(syncNow_, &QPushButton::clicked, this, [this] { model_.syncNow(); });
    connect(restore_, &QPushButton::clicked, this, [this] { model_.restore(); });
    syncLine->addWidget(syncNow_);
    syncLine->addWidget(restore_);
    syncLine->addStretch(1);
    syncStatus_ = new KitLabel({}, 11, FontWeight::regular, KitLabel::Tone::secondary);
    syncStatus_->setObjectName("syncStatus");
    syncStatus_->setMonospaced(true);
    syncLine->addWidget(syncStatus_);
    column->addLayout(syncLine);
    addWidget(system);

    // Section 3: version and updates.
    GlassCard* updates = GlassCard::withColumn(&column, 12);
    updates->setObjectName("updatesCard");
    updatesHeader_ = header(column);
    auto* versionRow = new QHBoxLayout;
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    versionLine_ = new KitLabel({}, 13, FontWeight::bold);
    versionLine_->setObjectName("versionLine");
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    updateLine_ = new KitLabel({}, 11, FontWeight::regular, KitLabel::Tone::custom);
    updateLine_->setObjectName("updateLine");
    download_ = button("download");
    download_->setFlat(true);
    download_->setFont(kitFont(11, FontWeight::bold));
    download_->setForegroundRole(QPalette::Link);
    {
        QPalette link = download_->palette();
        link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
        download_->setPalette(link);
    }
    download_->setText(QString::fromUtf8(SettingsPageModel::kDownloadTitle));
    download_->setAccessibleName(download_->text());
    connect(download_, &QPushButton::clicked, this, [this] { model_.openDownload(); });
    statusRow->addWidget(updateLine_);
    statusRow->addWidget(download_);
    statusRow->addStretch(1);
    lines->addWidget(versionLine_);
    lines->addLayout(statusRow);
    versionRow->addLayout(lines, 1);
    check_ = button("checkForUpdates");
    connect(check_, &QPushButton::clicked, this, [this] { model_.checkForUpdates(); });
    versionRow->addWidget(check_, 0, Qt::AlignVCenter);
    column->addLayout(versionRow);
    addWidget(updates);
    ScrollingPage::column()->addStretch(1);

    observer_ = model_.observeChanges([this] { scheduleRefresh(); });
    refresh();
}

SettingsView::~SettingsView() = default;

// The status line's secondary colour is the scheme's: a new palette draws it again.
void SettingsView::changeEvent(QEvent* event) {
    ScrollingPage::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) scheduleRefresh();
}

void SettingsView::refresh() {
    setTitle(qtString(model_.pageTitle()));
    for (auto [row, index] : rows_) {
        const auto toggle = static_cast<Toggle>(index);
        row->setTexts(qtString(model_.toggleTitle(toggle)), qtString(model_.toggleDescription(toggle)));
    }
    languageTitle_->setText(qtString(model_.languageTitle()));
    language_->setCurrentIndex(model_.languageIndex());
    language_->setAccessibleName(qtString(model_.languageTitle()));

    systemHeader_->setText(qtString(model_.systemSectionTitle()));
    const auto& loginError = model_.launchAtLoginError();
    launchError_->setText(loginError ? qtString(*loginError) : QString());
    launchError_->setVisible(loginError.has_value());
    folderTitle_->setText(qtString(model_.syncFolderTitle()));
    folderPath_->setText(qtString(model_.syncFolderPath()));
    choose_->setText(qtString(model_.chooseTitle()));
    choose_->setAccessibleName(choose_->text());
    clear_->setText(qtString(model_.clearTitle()));
    clear_->setAccessibleName(clear_->text());
    clear_->setEnabled(model_.hasSyncFolder());
    const auto availability = model_.syncAvailabilityLine();
    availability_->setText(availability ? qtString(*availability) : QString());
    availability_->setVisible(availability.has_value());
    const auto& folderError = model_.syncFolderError();
    folderError_->setText(folderError ? qtString(*folderError) : QString());
    folderError_->setVisible(folderError.has_value());
    syncNow_->setText(qtString(model_.syncNowTitle()));
    syncNow_->setAccessibleName(syncNow_->text());
    restore_->setText(qtString(model_.restoreTitle()));
    restore_->setAccessibleName(restore_->text());
    const auto status = model_.syncStatusText();
    syncStatus_->setText(status ? qtString(*status) : QString());
    syncStatus_->setVisible(status.has_value());

    updatesHeader_->setText(qtString(model_.updatesSectionTitle()));
    versionLine_->setText(qtString(model_.versionLine()));
    const SettingsStatusLine line = model_.updateLine();
    updateLine_->setText(qtString(line.text));
    updateLine_->setCustomColor(toneColor(line.tone, *this));
    download_->setVisible(model_.downloadURL().has_value());
    check_->setText(qtString(model_.checkTitle()));
    check_->setAccessibleName(check_->text());
}

}  // namespace cvn
