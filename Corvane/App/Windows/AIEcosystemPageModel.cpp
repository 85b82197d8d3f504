#include "Corvane/App/Windows/AIEcosystemPageModel.hpp"

#include <algorithm>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/AppFolders.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "CVNKit/Services/Companion/CompanionQRGenerator.hpp"
#include "CVNKit/Services/Text/AITextService.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Windows/CommandLineBridge.hpp"

namespace cvn {

namespace {

bool hasNonBlank(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return !(c == ' ' || (c >= '\t' && c <= '\r')); });
}

// Copies in, the answer out; the references of `ports` are the program's, which outlive every page.
Task<> runTest(std::weak_ptr<AIEcosystemPageModel::AITest> weakTest, AITextServicePorts ports, AITaskKind task,
               std::string text, AIConfig config, AppLanguage language) {
    AITextAnswer answer = co_await AITextService::perform(ports, task, std::move(text), std::move(config), language);
    auto test = weakTest.lock();
    if (!test) co_return;
    test->output = std::move(answer.text);
    test->busy = false;
    if (test->changed) test->changed();
}

constexpr std::string_view kLocales[] = {"tr-TR", "en-US"};

}  // namespace

AIEcosystemPageModel::AIEcosystemPageModel(AppState& state) : state_(state) {
    test_->changed = [this] {
        if (onChange) onChange();
    };
}

AIEcosystemPageModel::~AIEcosystemPageModel() { test_->changed = nullptr; }

AIEcosystemPageModel::ProviderFields AIEcosystemPageModel::fieldsFor(AIProvider provider) {
    switch (provider) {
        case AIProvider::smartLocal: return {};
        case AIProvider::ollama: return {true, true, false};
        case AIProvider::gemini: return {false, true, true};
        case AIProvider::openAICompatible: return {true, true, true};
    }
    return {};
}

AIEcosystemPageModel::ProviderFields AIEcosystemPageModel::providerFields() const {
    return fieldsFor(state_.store().configuration().aiConfig.provider);
}

bool AIEcosystemPageModel::runAITestEnabled() const { return !test_->busy && hasNonBlank(aiTestInput); }

void AIEcosystemPageModel::runAITest() {
    if (!runAITestEnabled()) return;
    const CVNConfiguration& configuration = state_.store().configuration();
    test_->busy = true;
    AITextServicePorts ports{state_.ports().httpClient, state_.ports().credentialStore};
    aiTest_ = spawn(state_.mainExecutor(), runTest, std::weak_ptr<AITest>(test_), ports, aiTestTask, aiTestInput,
                    configuration.aiConfig, configuration.preferences.language);
}

bool AIEcosystemPageModel::voiceRunEnabled() const { return hasNonBlank(voiceTestInput); }

void AIEcosystemPageModel::runVoiceTest() {
    if (!voiceRunEnabled()) return;
    const std::string text = voiceTestInput;
    state_.runVoiceTextCommand(text);
    voiceTestInput.clear();
}

void AIEcosystemPageModel::toggleListening() { state_.toggleVoiceCommandNow(); }

std::optional<int> AIEcosystemPageModel::localeSelection() const {
    const std::string& locale = state_.store().configuration().voiceConfig.localeIdentifier;
    for (int row = 0; row < 2; ++row)
        if (locale == kLocales[row]) return row;
    return std::nullopt;
}

void AIEcosystemPageModel::selectLocale(int row) {
    if (row < 0 || row > 1) return;
    state_.store().modify([&](CVNConfiguration& c) { c.voiceConfig.localeIdentifier = std::string(kLocales[row]); });
}

std::string AIEcosystemPageModel::pinBadge() const {
    return "PIN: " + state_.store().configuration().companionDeckConfig.accessToken;
}

std::string AIEcosystemPageModel::portBadge() const {
    return "Port: " + std::to_string(state_.store().configuration().companionDeckConfig.port);
}

void AIEcosystemPageModel::newPin() {
    const std::string code = CompanionDeckConfig::generateToken();
    state_.store().modify([&](CVNConfiguration& c) { c.companionDeckConfig.accessToken = code; });
}

std::string AIEcosystemPageModel::deckAddress() const { return state_.companionDeckURLString(); }

const std::optional<std::vector<std::uint8_t>>& AIEcosystemPageModel::deckQRCode() {
    std::string address = deckAddress();
    if (!qrMade_ || address != qrAddress_) {
        qrCode_ = CompanionQRGenerator::generatePNGData(address, 7);
        qrAddress_ = std::move(address);
        qrMade_ = true;
    }
    return qrCode_;
}

void AIEcosystemPageModel::openInBrowser() {
    const std::string address = deckAddress();
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) return;
    (void)state_.ports().workspace.openURL(address);
}

void AIEcosystemPageModel::commitAPIKey(const std::string& key) {
    if (state_.store().configuration().aiConfig.apiKey == key) return;
    state_.store().modify([&](CVNConfiguration& c) { c.aiConfig.apiKey = key; });
}

void AIEcosystemPageModel::installCLIScript() {
    const Environment& environment = state_.environment();
    const AppFolders folders(environment);
    const auto outcome = CommandLineBridge::install(folders.commandLineScript(), environment.get("PATH").value_or(""),
                                                    state_.store().configuration().preferences.language);
    cliInstallStatus_ = outcome.line;
    cliInstallFailed_ = !outcome.succeeded;
}

}  // namespace cvn
