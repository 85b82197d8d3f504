#include "Corvane/Windows/AIAndEcosystemView.hpp"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Models/AIConfig.hpp"
#include "CVNKit/Models/VoiceConfig.hpp"
#include "Corvane/App/Windows/AIEcosystemPageModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitButton.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/OptionalPicker.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

constexpr AIProvider kProviders[] = {AIProvider::smartLocal, AIProvider::ollama, AIProvider::gemini,
                                     AIProvider::openAICompatible};
constexpr VoiceControlMode kModes[] = {VoiceControlMode::smartCommandOrDictate, VoiceControlMode::dictateOnly};

// The two example lines, the same in both languages.
constexpr const char* kExampleLines[] = {
    "cvn snap left   |   cvn tile grid   |   cvn dimmer toggle",
    "cvn run \"Window Maximize\"   |   Corvane \"corvane://snap?layout=center\"",
};

GlassCard* card(QVBoxLayout** column, bool highlight, const char* name) {
    auto* made = new GlassCard(16, 14, highlight);
    made->setObjectName(name);
    auto* content = new QWidget;
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(10);
    made->setContent(content);
    return made;
}

// The card's header: its symbol and bold title in the card's colour, then room for the controls on the right.
QHBoxLayout* headerRow(QVBoxLayout* column, const char* symbol, QColor color, KitLabel** title) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new SymbolView(symbol, 15, FontWeight::bold, color));
    *title = new KitLabel({}, 15, FontWeight::bold, KitLabel::Tone::custom);
    (*title)->setCustomColor(color);
    row->addWidget(*title);
    row->addStretch(1);
    column->addLayout(row);
    return row;
}

KitLabel* smallText(const char* name, KitLabel::Tone tone = KitLabel::Tone::secondary) {
    auto* label = new KitLabel({}, 11, FontWeight::regular, tone);
    label->setObjectName(name);
    label->setWrapping(true);
    return label;
}

KitLabel* amberNote(const char* name) {
    KitLabel* label = smallText(name, KitLabel::Tone::custom);
    label->setCustomColor(CVNTheme::amber());
    return label;
}

void showNote(KitLabel* label, const std::optional<std::string>& note, bool shown = true) {
    label->setText(note ? qtString("\xE2\x9A\xA0 " + *note) : QString());
    label->setVisible(shown && note.has_value());
}

QLineEdit* field(const char* name) {
    auto* made = new QLineEdit;
    made->setObjectName(name);
    made->setFont(kitFont(12));
    made->setClearButtonEnabled(false);
    return made;
}

QPushButton* bordered(const char* name) {
    return new KitButton(name);
}

ProminentButton* prominent(const char* name) {
    auto* made = new ProminentButton;
    made->setObjectName(name);
    return made;
}

// The dark panel the AI answer and the example lines sit on.
QFrame* panel(const char* name) {
    auto* made = new QFrame;
    made->setObjectName(name);
    made->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(0, 0, 0, 56); border-radius: 8px; }")
                            .arg(QString::fromLatin1(name)));
    return made;
}

KitLabel* panelText(const char* name, QColor color, double points) {
    auto* label = new KitLabel({}, points, FontWeight::regular, color.isValid() ? KitLabel::Tone::custom
                                                                                : KitLabel::Tone::primary);
    label->setObjectName(name);
    if (color.isValid()) label->setCustomColor(color);
    label->setMonospaced(true);
    label->setWrapping(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

void setName(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name) widget->setAccessibleName(name);
}

void setButtonText(QPushButton* button, const QString& text) {
    if (button->text() != text) {
        button->setText(text);
        button->updateGeometry();
    }
    setName(button, text);
}

// Items of a plain picker, set without telling anyone; the chosen row follows the document.
void setItems(QComboBox* picker, const QStringList& items, int current) {
    const QSignalBlocker quiet(picker);
    bool same = picker->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = picker->itemText(i) == items[i];
    if (!same) {
        picker->clear();
        picker->addItems(items);
    }
    if (picker->currentIndex() != current) picker->setCurrentIndex(current);
}

}  // namespace

AIAndEcosystemView::AIAndEcosystemView(AIEcosystemPageModel& model, QWidget* parent)
    : ScrollingPage({}, parent), model_(model) {
    QVBoxLayout* column = nullptr;

    // The AI card.
    GlassCard* ai = card(&column, true, "aiCard");
    QHBoxLayout* header = headerRow(column, "sparkles", CVNTheme::cyan(), &aiTitle_);
    aiSwitch_ = new ToggleSwitch({[this] { return model_.configuration().aiConfig.isEnabled; },
                                  [this](bool on) { model_.setAIEnabled(on); }});
    aiSwitch_->setObjectName("aiSwitch");
    header->addWidget(aiSwitch_);
    aiDescription_ = smallText("aiDescription");
    column->addWidget(aiDescription_);
    auto* providerLine = new QHBoxLayout;
    providerTitle_ = new KitLabel({}, 13, FontWeight::regular);
    provider_ = new QComboBox;
    provider_->setObjectName("providerPicker");
    provider_->setFont(kitFont(12));
    provider_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(provider_, qOverload<int>(&QComboBox::activated), this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(std::size(kProviders))) model_.setProvider(kProviders[row]);
    });
    providerLine->addWidget(providerTitle_);
    providerLine->addWidget(provider_);
    providerLine->addStretch(1);
    column->addLayout(providerLine);
    endpointRow_ = new QWidget;
    auto* endpointLine = new QHBoxLayout(endpointRow_);
    endpointLine->setContentsMargins(0, 0, 0, 0);
    endpoint_ = field("endpointField");
    modelName_ = field("modelField");
    modelName_->setFixedWidth(170);
    connect(endpoint_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setEndpoint(text.toStdString()); });
    connect(modelName_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setModelName(text.toStdString()); });
    endpointLine->addWidget(endpoint_, 1);
    endpointLine->addWidget(modelName_);
    endpointLine->addStretch(0);  // keeps the model field at the left when Gemini hides the endpoint
    column->addWidget(endpointRow_);
    endpointNote_ = amberNote("endpointNote");
    column->addWidget(endpointNote_);
    apiKey_ = field("apiKeyField");
    apiKey_->setEchoMode(QLineEdit::Password);
    apiKey_->setText(qtString(model_.configuration().aiConfig.apiKey));
    connect(apiKey_, &QLineEdit::editingFinished, this, [this] { commitKey(); });
    column->addWidget(apiKey_);
    keySecretsNote_ = amberNote("keySecretsNote");
    column->addWidget(keySecretsNote_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 70); border: none;"));
    column->addWidget(divider);
    auto* testLine = new QHBoxLayout;
    aiTestInput_ = field("aiTestField");
    connect(aiTestInput_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.aiTestInput = text.toStdString();
        scheduleRefresh();
    });
    aiTask_ = new QComboBox;
    aiTask_->setObjectName("aiTaskPicker");
    aiTask_->setFont(kitFont(12));
    aiTask_->setFixedWidth(145);
    connect(aiTask_, qOverload<int>(&QComboBox::activated), this, [this](int row) { model_.selectTask(row); });
    runAITest_ = prominent("runAITest");
    connect(runAITest_, &QPushButton::clicked, this, [this] {
        model_.runAITest();
        scheduleRefresh();
    });
    testLine->addWidget(aiTestInput_, 1);
    testLine->addWidget(aiTask_);
    testLine->addWidget(runAITest_);
    column->addLayout(testLine);
    aiOutputBox_ = panel("aiOutputBox");
    auto* outputColumn = new QVBoxLayout(aiOutputBox_);
    outputColumn->setContentsMargins(10, 10, 10, 10);
    aiOutput_ = panelText("aiOutput", QColor(), 12);
    outputColumn->addWidget(aiOutput_);
    column->addWidget(aiOutputBox_);
    addWidget(ai);

    // The voice card.
    GlassCard* voice = card(&column, false, "voiceCard");
    header = headerRow(column, "mic.fill", CVNTheme::indigo(), &voiceTitle_);
    listen_ = prominent("listenButton");
    connect(listen_, &QPushButton::clicked, this, [this] { model_.toggleListening(); });
    header->addWidget(listen_);
    voiceRow_ = new FeatureToggleRow({}, {}, std::string("waveform"), CVNTheme::indigo(),
                                     {[this] { return model_.configuration().voiceConfig.isEnabled; },
                                      [this](bool on) { model_.setVoiceEnabled(on); }});
    voiceRow_->setObjectName("voiceEnableRow");
    column->addWidget(voiceRow_);
    auto* pickers = new QHBoxLayout;
    modeTitle_ = new KitLabel({}, 13, FontWeight::regular);
    mode_ = new QComboBox;
    mode_->setObjectName("voiceModePicker");
    mode_->setFont(kitFont(12));
    mode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    mode_->setMaximumWidth(320);
    connect(mode_, qOverload<int>(&QComboBox::activated), this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(std::size(kModes))) model_.setVoiceMode(kModes[row]);
    });
    auto* dil = new KitLabel(QStringLiteral("Dil"), 13, FontWeight::regular);
    locale_ = new OptionalPicker(QStringLiteral("Dil"));
    locale_->setObjectName("localePicker");
    locale_->setFont(kitFont(12));
    locale_->setFixedWidth(170);
    locale_->setItems({QString::fromUtf8("T\xC3\xBCrk\xC3\xA7" "e (tr-TR)"), QStringLiteral("English (en-US)")});
    connect(locale_, &OptionalPicker::chosen, this, [this](int row) { model_.selectLocale(row); });
    pickers->addWidget(modeTitle_);
    pickers->addWidget(mode_);
    pickers->addSpacing(12);
    pickers->addWidget(dil);
    pickers->addWidget(locale_);
    pickers->addStretch(1);
    column->addLayout(pickers);
    localeNote_ = amberNote("localeNote");
    column->addWidget(localeNote_);
    examples_ = smallText("voiceExamples");
    column->addWidget(examples_);
    transcript_ = new KitLabel({}, 13, FontWeight::semibold, KitLabel::Tone::custom);
    transcript_->setObjectName("liveTranscript");
    transcript_->setCustomColor(CVNTheme::cyan());
    transcript_->setWrapping(true);
    column->addWidget(transcript_);
    voiceStatus_ = smallText("voiceStatus", KitLabel::Tone::custom);
    voiceStatus_->setCustomColor(CVNTheme::amber());
    column->addWidget(voiceStatus_);
    auto* voiceLine = new QHBoxLayout;
    voiceInput_ = field("voiceTestField");
    connect(voiceInput_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.voiceTestInput = text.toStdString();
        scheduleRefresh();
    });
    voiceRun_ = bordered("voiceRun");
    connect(voiceRun_, &QPushButton::clicked, this, [this] {
        model_.runVoiceTest();
        voiceInput_->clear();
        scheduleRefresh();
    });
    voiceLine->addWidget(voiceInput_, 1);
    voiceLine->addWidget(voiceRun_);
    column->addLayout(voiceLine);
    addWidget(voice);

    // The companion deck card.
    GlassCard* deck = card(&column, false, "deckCard");
    header = headerRow(column, "iphone.and.arrow.forward", CVNTheme::emerald(), &deckTitle_);
    newPin_ = bordered("newPin");
    connect(newPin_, &QPushButton::clicked, this, [this] { model_.newPin(); });
    openBrowser_ = prominent("openInBrowser");
    openBrowser_->setTint(CVNTheme::emerald());
    connect(openBrowser_, &QPushButton::clicked, this, [this] { model_.openInBrowser(); });
    header->addWidget(newPin_);
    header->addWidget(openBrowser_);
    deckRow_ = new FeatureToggleRow(
        {}, {}, std::string("wifi"), CVNTheme::emerald(),
        {[this] { return model_.configuration().companionDeckConfig.isEnabled; },
         [this](bool on) { model_.setDeckEnabled(on); }});
    deckRow_->setObjectName("deckEnableRow");
    column->addWidget(deckRow_);
    deckListenNote_ = amberNote("deckListenNote");
    column->addWidget(deckListenNote_);
    deckDetails_ = new QWidget;
    deckDetails_->setObjectName("deckDetails");
    auto* details = new QHBoxLayout(deckDetails_);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(16);
    qr_ = new QLabel;
    qr_->setObjectName("qrCode");
    qr_->setFixedSize(kQRPoints + 2 * kQRMargin, kQRPoints + 2 * kQRMargin);
    qr_->setAlignment(Qt::AlignCenter);
    qr_->setStyleSheet(QStringLiteral("QLabel#qrCode { background: white; border-radius: 8px; }"));
    details->addWidget(qr_, 0, Qt::AlignVCenter);
    auto* detailColumn = new QVBoxLayout;
    detailColumn->setSpacing(6);
    scanHint_ = smallText("scanHint");
    address_ = new KitLabel({}, 12, FontWeight::bold, KitLabel::Tone::custom);
    address_->setObjectName("deckAddress");
    address_->setCustomColor(CVNTheme::cyan());
    address_->setMonospaced(true);
    address_->setWrapping(true);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* badges = new QHBoxLayout;
    pin_ = new KeycapBadge({}, true);
    pin_->setObjectName("pinBadge");
    port_ = new KeycapBadge({}, false);
    port_->setObjectName("portBadge");
    badges->addWidget(pin_);
    badges->addWidget(port_);
    badges->addStretch(1);
    detailColumn->addWidget(scanHint_);
    detailColumn->addWidget(address_);
    detailColumn->addLayout(badges);
    details->addLayout(detailColumn, 1);
    column->addWidget(deckDetails_);
    deckSecretsNote_ = amberNote("deckSecretsNote");
    column->addWidget(deckSecretsNote_);
    addWidget(deck);

    // The command-line card.
    GlassCard* cli = card(&column, false, "cliCard");
    header = headerRow(column, "terminal.fill", CVNTheme::amber(), &cliTitle_);
    install_ = prominent("installCLI");
    connect(install_, &QPushButton::clicked, this, [this] {
        model_.installCLIScript();
        scheduleRefresh();
    });
    header->addWidget(install_);
    cliDescription_ = smallText("cliDescription");
    column->addWidget(cliDescription_);
    statusRow_ = new QWidget;
    auto* statusLine = new QHBoxLayout(statusRow_);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusLine->setSpacing(6);
    statusSymbol_ = new SymbolView("exclamationmark.triangle.fill", 11, FontWeight::semibold, CVNTheme::amber());
    installStatus_ = new KitLabel({}, 11, FontWeight::semibold, KitLabel::Tone::custom);
    installStatus_->setObjectName("installStatus");
    installStatus_->setWrapping(true);
    statusLine->addWidget(statusSymbol_, 0, Qt::AlignTop);
    statusLine->addWidget(installStatus_, 1);
    column->addWidget(statusRow_);
    QFrame* examples = panel("cliExamples");
    auto* exampleColumn = new QVBoxLayout(examples);
    exampleColumn->setContentsMargins(10, 10, 10, 10);
    for (const char* line : kExampleLines) {
        KitLabel* example = panelText("cliExample", CVNTheme::cyan(), 11);
        example->setText(QString::fromUtf8(line));
        exampleColumn->addWidget(example);
    }
    column->addWidget(examples);
    addWidget(cli);
    ScrollingPage::column()->addStretch(1);

    observer_ = model_.observeChanges([this] { scheduleRefresh(); });
    refresh();
}

// The key typed but not yet committed is kept when the page goes.
AIAndEcosystemView::~AIAndEcosystemView() {
    // The field loses its focus as the children go; by then there is no page to commit for.
    apiKey_->disconnect(this);
    commitKey();
}

std::string AIAndEcosystemView::t(const char* key) const { return model_.t(key); }

void AIAndEcosystemView::commitKey() {
    if (apiKey_->isModified()) model_.commitAPIKey(apiKey_->text().toStdString());
    apiKey_->setModified(false);
}

void AIAndEcosystemView::changeEvent(QEvent* event) {
    ScrollingPage::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) scheduleRefresh();
}

void AIAndEcosystemView::refresh() {
    const CVNConfiguration& configuration = model_.configuration();
    const AppLanguage language = configuration.preferences.language;
    setTitle(qtString(t("nav.aiEcosystem")));

    // AI.
    aiTitle_->setText(qtString(t("v3.aiTitle")));
    Quietly::setChecked(aiSwitch_, configuration.aiConfig.isEnabled);
    setName(aiSwitch_, aiTitle_->text());
    aiSwitch_->update();
    aiDescription_->setText(qtString(t("desc.aiAssistant")));
    providerTitle_->setText(qtString(t("v3.aiProvider")));
    QStringList providers;
    int providerRow = 0;
    for (int i = 0; i < static_cast<int>(std::size(kProviders)); ++i) {
        providers << qtString(localizedTitle(kProviders[i], language));
        if (kProviders[i] == configuration.aiConfig.provider) providerRow = i;
    }
    setItems(provider_, providers, providerRow);
    setName(provider_, providerTitle_->text());
    const auto fields = model_.providerFields();
    endpointRow_->setVisible(fields.endpoint || fields.model);
    endpoint_->setVisible(fields.endpoint);
    modelName_->setVisible(fields.model);
    apiKey_->setVisible(fields.apiKey);
    Quietly::setText(endpoint_, qtString(configuration.aiConfig.endpointURL));
    Quietly::setText(modelName_, qtString(configuration.aiConfig.modelName));
    endpoint_->setPlaceholderText(qtString(t("v3.aiEndpoint")));
    setName(endpoint_, endpoint_->placeholderText());
    modelName_->setPlaceholderText(qtString(t("v3.aiModel")));
    setName(modelName_, modelName_->placeholderText());
    showNote(endpointNote_, model_.endpointNote(), fields.endpoint);
    const auto secrets = model_.secretsNote();
    showNote(keySecretsNote_, secrets, fields.apiKey);
    apiKey_->setPlaceholderText(QStringLiteral("API Key"));
    setName(apiKey_, apiKey_->placeholderText());
    aiTestInput_->setPlaceholderText(qtString(t("v3.aiTestPlaceholder")));
    setName(aiTestInput_, aiTestInput_->placeholderText());
    QStringList tasks;
    for (const std::string& title : model_.taskTitles()) tasks << qtString(title);
    setItems(aiTask_, tasks, model_.taskRow());
    setName(aiTask_, aiTask_->currentText());
    setButtonText(runAITest_, qtString(t("v3.aiRunTest")));
    Quietly::setEnabled(runAITest_, model_.runAITestEnabled());
    aiOutput_->setText(qtString(model_.aiTestOutput()));
    aiOutputBox_->setVisible(!model_.aiTestOutput().empty());

    // Voice.
    voiceTitle_->setText(qtString(t("v3.voiceTitle")));
    const bool listening = model_.isListening();
    setButtonText(listen_, qtString(t(listening ? "v3.voiceStop" : "v3.voiceStart")));
    listen_->setTint(listening ? CVNTheme::coral() : CVNTheme::indigo());
    auto rowTexts = [](FeatureToggleRow* row, const QString& title, const QString& subtitle) {
        auto labels = row->textColumn()->findChildren<KitLabel*>(QString(), Qt::FindDirectChildrenOnly);
        if (labels.size() >= 2) {
            labels[0]->setText(title);
            labels[1]->setText(subtitle);
        }
        setName(row->toggle(), title);
        row->toggle()->update();
    };
    rowTexts(voiceRow_, qtString(t("v3.voiceEnable")), qtString(t("desc.voiceControl")));
    modeTitle_->setText(qtString(t("v3.voiceMode")));
    QStringList modes;
    int modeRow = 0;
    for (int i = 0; i < static_cast<int>(std::size(kModes)); ++i) {
        modes << qtString(localizedTitle(kModes[i], language));
        if (kModes[i] == configuration.voiceConfig.mode) modeRow = i;
    }
    setItems(mode_, modes, modeRow);
    setName(mode_, modeTitle_->text());
    Quietly::setChoice(locale_, model_.localeSelection());
    showNote(localeNote_, model_.localeNote());
    examples_->setText(qtString(t("v3.voiceExamples")));
    const std::string heard = model_.liveTranscript();
    transcript_->setText(QString::fromUtf8("\xF0\x9F\x8E\x99 ") + qtString(heard));
    transcript_->setVisible(!heard.empty());
    const auto status = model_.voiceStatus();
    voiceStatus_->setText(status ? qtString(*status) : QString());
    voiceStatus_->setVisible(status.has_value());
    voiceInput_->setPlaceholderText(qtString(t("v3.voiceTestPlaceholder")));
    setName(voiceInput_, voiceInput_->placeholderText());
    Quietly::setText(voiceInput_, qtString(model_.voiceTestInput));
    setButtonText(voiceRun_, qtString(t("v3.voiceRunText")));
    Quietly::setEnabled(voiceRun_, model_.voiceRunEnabled());

    // Deck.
    const bool deckOn = configuration.companionDeckConfig.isEnabled;
    deckTitle_->setText(qtString(t("v3.deckTitle")));
    setButtonText(newPin_, qtString(t("v3.deckRegenerate")));
    setButtonText(openBrowser_, qtString(t("v3.deckOpenBrowser")));
    newPin_->setVisible(deckOn);
    openBrowser_->setVisible(deckOn);
    rowTexts(deckRow_, qtString(t("v3.deckEnable")), qtString(t("desc.companionDeck")));
    deckDetails_->setVisible(deckOn);
    showNote(deckSecretsNote_, secrets, deckOn);
    showNote(deckListenNote_, model_.deckListenNote());
    if (deckOn) {
        const auto& png = model_.deckQRCode();
        if (!png) {
            shownQR_.clear();
            qr_->hide();
        } else if (*png != shownQR_) {
            shownQR_ = *png;
            const QImage image = QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG");
            qr_->setVisible(!image.isNull());
            if (!image.isNull())
                qr_->setPixmap(QPixmap::fromImage(
                    image.scaled(kQRPoints, kQRPoints, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        }
        setName(qr_, qtString(t("v3.deckScanHint")));
        scanHint_->setText(qtString(t("v3.deckScanHint")));
        address_->setText(qtString(model_.deckAddress()));
        pin_->setText(qtString(model_.pinBadge()));
        port_->setText(qtString(model_.portBadge()));
    }

    // Command line.
    cliTitle_->setText(qtString(t("v3.cliTitle")));
    setButtonText(install_, qtString(t("v3.cliInstall")));
    cliDescription_->setText(qtString(t("desc.cliBridge")));
    const auto& installed = model_.cliInstallStatus();
    statusRow_->setVisible(installed.has_value());
    const bool failed = model_.cliInstallFailed();
    statusSymbol_->setVisible(failed);
    installStatus_->setCustomColor(failed ? CVNTheme::amber() : CVNTheme::emerald());
    installStatus_->setText(installed ? qtString(*installed) : QString());
}

}  // namespace cvn
