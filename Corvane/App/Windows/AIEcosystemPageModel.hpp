#pragma once
// The AI, voice and companion deck page's twin: which fields show, when its buttons may be pressed, its badge texts,
// the AI test as a task on the main executor, and the script installer. The page's own values live as long as it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Models/AIConfig.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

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

    // The provider's fields: a local model server needs its address and model; Gemini's address is fixed.
    struct ProviderFields {
        bool endpoint = false, model = false, apiKey = false;
        bool operator==(const ProviderFields&) const = default;
    };
    static ProviderFields fieldsFor(AIProvider provider);
    ProviderFields providerFields() const;

    // The key as the page's masked field commits it when editing ends: one write, and only of a real change.
    void commitAPIKey(const std::string& key);

    // AI test bench.
    std::string aiTestInput;
    AITaskKind aiTestTask{};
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
    // The language picker's row: 0 "tr-TR", 1 "en-US", none for any other stored value (which stays).
    std::optional<int> localeSelection() const;
    void selectLocale(int row);

    // Deck.
    std::string pinBadge() const;
    std::string portBadge() const;
    void newPin();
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

    // Called on the main executor when an answer has landed.
    std::function<void()> onChange;

    // The test's answer lives here, held weakly by the running task: a page that went takes it along.
    struct AITest {
        std::string output;
        bool busy = false;
        std::function<void()> changed;
    };

private:
    AppState& state_;
    std::shared_ptr<AITest> test_ = std::make_shared<AITest>();
    std::string qrAddress_;
    bool qrMade_ = false;
    std::optional<std::vector<std::uint8_t>> qrCode_;
    std::optional<std::string> cliInstallStatus_;
    bool cliInstallFailed_ = false;
    TaskHandle aiTest_;
};

}  // namespace cvn
