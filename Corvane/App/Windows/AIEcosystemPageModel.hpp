#pragma once
// The AI, voice and companion deck page's twin: which fields show, when its buttons may be pressed, its badge texts,
// the AI test as a task on the main executor, and the script installer. The page's own values live as long as it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"
#include "CVNKit/Models/AIConfig.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "CVNKit/Models/VoiceConfig.hpp"

namespace cvn {

class AppState;
// The test bench's task, as the AI service names it (summarize first).
enum class AITaskKind;

class AIEcosystemPageModel {
public:
    explicit AIEcosystemPageModel(AppState& state);
    ~AIEcosystemPageModel();
    AIEcosystemPageModel(const AIEcosystemPageModel&) = delete;
    AIEcosystemPageModel& operator=(const AIEcosystemPageModel&) = delete;

    AppState& state() const { return state_; }

    // What the page draws from: the document, the voice controller and the test's answer; told after each change.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);
    const CVNConfiguration& configuration() const;
    // A text of the string tables in the document's language.
    std::string t(std::string_view key) const;

    // The document's values the page edits, one write each.
    void setAIEnabled(bool on);
    void setProvider(AIProvider provider);
    void setEndpoint(const std::string& endpoint);
    void setModelName(const std::string& model);
    void setVoiceEnabled(bool on);
    void setVoiceMode(VoiceControlMode mode);

    // The provider's fields: a local model server needs its address and model; Gemini's address is fixed.
    struct ProviderFields {
        bool endpoint = false, model = false, apiKey = false;
        bool operator==(const ProviderFields&) const = default;
    };
    static ProviderFields fieldsFor(AIProvider provider);
    ProviderFields providerFields() const;

    // The key as the page's masked field commits it when editing ends: one write, and only of a real change.
    void commitAPIKey(const std::string& key);

    // Amber, under the endpoint: why the OpenAI-compatible endpoint will not get the key (plain http to a host
    // beyond the local network, or no web address). None for the other providers or an empty endpoint.
    std::optional<std::string> endpointNote() const;
    // Without a Secret Service: the key and the deck's PIN last only until the program quits.
    std::optional<std::string> secretsNote() const;

    // AI test bench.
    std::string aiTestInput;
    AITaskKind aiTestTask{};
    // The task picker's rows, in the service's order, titled in the document's language.
    std::vector<std::string> taskTitles() const;
    int taskRow() const;
    void selectTask(int row);
    const std::string& aiTestOutput() const { return test_->output; }
    bool aiTestBusy() const { return test_->busy; }
    bool runAITestEnabled() const;
    // Takes the text as typed, the task, the AI settings and the language now; the answer replaces the last one
    // when it comes, unless the page is gone by then.
    void runAITest();

    // Voice.
    std::string voiceTestInput;
    bool voiceRunEnabled() const;
    // Routes the text as typed, then empties the field.
    void runVoiceTest();
    void toggleListening();
    bool isListening() const;
    std::string liveTranscript() const;
    std::optional<std::string> voiceStatus() const;
    // The language picker's row: 0 "tr-TR", 1 "en-US", none for any other stored value (which stays).
    std::optional<int> localeSelection() const;
    void selectLocale(int row);
    // With "tr-TR" chosen: the recogniser understands US English only.
    std::optional<std::string> localeNote() const;

    // Deck.
    std::string pinBadge() const;
    std::string portBadge() const;
    void newPin();
    // Amber, while the deck is on but its server does not listen: "Not listening on port N: <reason>".
    std::optional<std::string> deckListenNote() const;
    // Switching the deck on with no six-digit code draws one in the same write.
    void setDeckEnabled(bool on);
    // The deck page's address, pairing code in its query.
    std::string deckAddress() const;
    // The address's QR code as a PNG at scale 7 (none when it cannot be made); made again only for a new address.
    const std::optional<std::vector<std::uint8_t>>& deckQRCode();
    // Opens the address in the default browser; an address that is no URL opens nothing.
    void openInBrowser();

    // Command line.
    const std::optional<std::string>& cliInstallStatus() const { return cliInstallStatus_; }
    bool cliInstallFailed() const { return cliInstallFailed_; }
    // Writes ~/.local/bin/cvn of the state's home; the status line says how it went.
    void installCLIScript();


    // The test's answer lives here, held weakly by the running task: a page that went takes it along.
    struct AITest {
        std::string output;
        bool busy = false;
        std::function<void()> changed;
    };

private:
    AppState& state_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
    ScopedObserver voiceObserver_;
    ScopedObserver deckObserver_;
    std::shared_ptr<AITest> test_ = std::make_shared<AITest>();
    std::string qrAddress_;
    bool qrMade_ = false;
    std::optional<std::vector<std::uint8_t>> qrCode_;
    std::optional<std::string> cliInstallStatus_;
    bool cliInstallFailed_ = false;
    TaskHandle aiTest_;
};

}  // namespace cvn
