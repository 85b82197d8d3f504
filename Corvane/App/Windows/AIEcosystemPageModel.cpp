#include "Corvane/App/Windows/AIEcosystemPageModel.hpp"

#include <algorithm>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/AppFolders.hpp"
#include "CVNKit/Platform/CredentialStore.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "CVNKit/Services/Companion/CompanionQRGenerator.hpp"
#include "CVNKit/Services/Text/AITextService.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"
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
    test_->changed = [this] { observers_.notify(); };
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
    voiceObserver_ = state_.voiceCommandController().addScopedObserver([this](auto) { observers_.notify(); });
    deckObserver_ = state_.observe([this](AppStateField field) {
        if (field == AppStateField::companionDeckListenError) observers_.notify();
    });
}

ScopedObserver AIEcosystemPageModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

const CVNConfiguration& AIEcosystemPageModel::configuration() const { return state_.store().configuration(); }

std::string AIEcosystemPageModel::t(std::string_view key) const { return state_.language().t(key); }

void AIEcosystemPageModel::setAIEnabled(bool on) {
    state_.store().modify([on](CVNConfiguration& c) { c.aiConfig.isEnabled = on; });
}

void AIEcosystemPageModel::setProvider(AIProvider provider) {
    state_.store().modify([provider](CVNConfiguration& c) { c.aiConfig.provider = provider; });
}

void AIEcosystemPageModel::setEndpoint(const std::string& endpoint) {
    state_.store().modify([&](CVNConfiguration& c) { c.aiConfig.endpointURL = endpoint; });
}

void AIEcosystemPageModel::setModelName(const std::string& model) {
    state_.store().modify([&](CVNConfiguration& c) { c.aiConfig.modelName = model; });
}

void AIEcosystemPageModel::setVoiceEnabled(bool on) {
    state_.store().modify([on](CVNConfiguration& c) { c.voiceConfig.isEnabled = on; });
}

void AIEcosystemPageModel::setVoiceMode(VoiceControlMode mode) {
    state_.store().modify([mode](CVNConfiguration& c) { c.voiceConfig.mode = mode; });
}

bool AIEcosystemPageModel::isListening() const { return state_.voiceCommandController().isListening(); }

std::string AIEcosystemPageModel::liveTranscript() const { return state_.voiceCommandController().liveTranscript(); }

std::optional<std::string> AIEcosystemPageModel::voiceStatus() const {
    return state_.voiceCommandController().statusMessage();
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

std::vector<std::string> AIEcosystemPageModel::taskTitles() const {
    std::vector<std::string> titles;
    for (AITaskKind task : AITaskKinds::allCases)
        titles.emplace_back(localizedTitle(task, configuration().preferences.language));
    return titles;
}

int AIEcosystemPageModel::taskRow() const {
    const auto& cases = AITaskKinds::allCases;
    return static_cast<int>(std::find(cases.begin(), cases.end(), aiTestTask) - cases.begin());
}

void AIEcosystemPageModel::selectTask(int row) {
    if (row >= 0 && row < static_cast<int>(AITaskKinds::allCases.size()))
        aiTestTask = AITaskKinds::allCases[static_cast<std::size_t>(row)];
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

std::optional<std::string> AIEcosystemPageModel::deckListenNote() const {
    const CompanionDeckConfig& deck = state_.store().configuration().companionDeckConfig;
    const auto& error = state_.companionDeckListenError();
    if (!deck.isEnabled || !error) return std::nullopt;
    std::string line = state_.language().t("v3.deckNotListening");
    const auto replace = [&line](std::string_view placeholder, const std::string& value) {
        if (const auto at = line.find(placeholder); at != std::string::npos) line.replace(at, placeholder.size(), value);
    };
    replace("{port}", std::to_string(deck.port));
    replace("{reason}", *error);
    return line;
}

void AIEcosystemPageModel::setDeckEnabled(bool on) {
    const std::string& code = state_.store().configuration().companionDeckConfig.accessToken;
    const bool sixDigits =
        code.size() == 6 && std::all_of(code.begin(), code.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
    std::optional<std::string> fresh;
    if (on && !sixDigits) fresh = CompanionDeckConfig::generateToken();
    state_.store().modify([&](CVNConfiguration& c) {
        c.companionDeckConfig.isEnabled = on;
        if (fresh) c.companionDeckConfig.accessToken = *fresh;
    });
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

std::optional<std::string> AIEcosystemPageModel::endpointNote() const {
    const CVNConfiguration& configuration = state_.store().configuration();
    const AIConfig& ai = configuration.aiConfig;
    if (ai.provider != AIProvider::openAICompatible || ai.endpointURL.empty()) return std::nullopt;
    return AITextService::endpointRefusal(ai.endpointURL, true, configuration.preferences.language);
}

std::optional<std::string> AIEcosystemPageModel::secretsNote() const {
    if (state_.ports().credentialStore.persistsSecrets()) return std::nullopt;
    return state_.language().t("v3.secretsSessionOnly");
}

std::optional<std::string> AIEcosystemPageModel::localeNote() const {
    if (state_.store().configuration().voiceConfig.localeIdentifier != "tr-TR") return std::nullopt;
    return state_.language().t("v3.voiceEnglishOnly");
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
