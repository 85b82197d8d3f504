#pragma once
// The AI, voice and companion deck page: draws AIEcosystemPageModel in four cards (the AI assistant and its test
// bench, voice commands, the companion deck, the command-line script) and forwards the user's changes. The API key
// field is masked and commits when editing ends or the page goes.

#include <QString>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cvn {

class AIEcosystemPageModel;
class FeatureToggleRow;
class KeycapBadge;
class KitLabel;
class OptionalPicker;
class SymbolView;
class ToggleSwitch;

class AIAndEcosystemView : public ScrollingPage {
    Q_OBJECT

public:
    static constexpr int kQRPoints = 132;
    static constexpr int kQRMargin = 8;

    explicit AIAndEcosystemView(AIEcosystemPageModel& model, QWidget* parent = nullptr);
    ~AIAndEcosystemView() override;

    QComboBox* providerPicker() const { return provider_; }
    QLineEdit* endpointField() const { return endpoint_; }
    QLineEdit* modelField() const { return modelName_; }
    QLineEdit* apiKeyField() const { return apiKey_; }
    QLineEdit* aiTestField() const { return aiTestInput_; }
    QPushButton* runAITestButton() const { return runAITest_; }
    KitLabel* aiTestOutput() const { return aiOutput_; }
    QPushButton* listenButton() const { return listen_; }
    QLineEdit* voiceTestField() const { return voiceInput_; }
    QPushButton* voiceRunButton() const { return voiceRun_; }
    OptionalPicker* localePicker() const { return locale_; }
    QPushButton* newPinButton() const { return newPin_; }
    QPushButton* openBrowserButton() const { return openBrowser_; }
    QLabel* qrCode() const { return qr_; }
    QWidget* deckDetails() const { return deckDetails_; }
    KitLabel* deckAddress() const { return address_; }
    KeycapBadge* pinBadge() const { return pin_; }
    KeycapBadge* portBadge() const { return port_; }
    QPushButton* installButton() const { return install_; }
    KitLabel* installStatus() const { return installStatus_; }
    KitLabel* endpointNote() const { return endpointNote_; }
    KitLabel* keySecretsNote() const { return keySecretsNote_; }
    KitLabel* deckSecretsNote() const { return deckSecretsNote_; }
    KitLabel* deckListenNote() const { return deckListenNote_; }
    KitLabel* localeNote() const { return localeNote_; }

protected:
    void refresh() override;
    void changeEvent(QEvent* event) override;

private:
    std::string t(const char* key) const;
    void commitKey();

    AIEcosystemPageModel& model_;
    // AI card.
    KitLabel* aiTitle_;
    ToggleSwitch* aiSwitch_;
    KitLabel* aiDescription_;
    KitLabel* providerTitle_;
    QComboBox* provider_;
    QWidget* endpointRow_;
    QLineEdit* endpoint_;
    QLineEdit* modelName_;
    QLineEdit* apiKey_;
    KitLabel* endpointNote_;
    KitLabel* keySecretsNote_;
    QLineEdit* aiTestInput_;
    QComboBox* aiTask_;
    ProminentButton* runAITest_;
    QWidget* aiOutputBox_;
    KitLabel* aiOutput_;
    // Voice card.
    KitLabel* voiceTitle_;
    ProminentButton* listen_;
    FeatureToggleRow* voiceRow_;
    KitLabel* modeTitle_;
    QComboBox* mode_;
    OptionalPicker* locale_;
    KitLabel* localeNote_;
    KitLabel* examples_;
    KitLabel* transcript_;
    KitLabel* voiceStatus_;
    QLineEdit* voiceInput_;
    QPushButton* voiceRun_;
    // Deck card.
    KitLabel* deckTitle_;
    QPushButton* newPin_;
    ProminentButton* openBrowser_;
    FeatureToggleRow* deckRow_;
    QWidget* deckDetails_;
    QLabel* qr_;
    KitLabel* scanHint_;
    KitLabel* address_;
    KeycapBadge* pin_;
    KeycapBadge* port_;
    KitLabel* deckSecretsNote_;
    KitLabel* deckListenNote_;
    // Command-line card.
    KitLabel* cliTitle_;
    ProminentButton* install_;
    KitLabel* cliDescription_;
    QWidget* statusRow_;
    SymbolView* statusSymbol_;
    KitLabel* installStatus_;

    std::vector<std::uint8_t> shownQR_;
    ScopedObserver observer_;
};

}  // namespace cvn
