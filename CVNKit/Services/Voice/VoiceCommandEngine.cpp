#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <tuple>
#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/IcuUtf8.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Platform/AudioInput.hpp"
#include "CVNKit/Platform/SpeechRecognizer.hpp"

namespace cvn {

namespace VoiceCommandRouter {

namespace {

constexpr std::array<std::string_view, 4> kDictationPrefixes = {"yaz ", "dikte ", "type ", "dictate "};

constexpr std::array<std::string_view, 3> kLeftHalf = {"sol yarı", "sola yasla", "left half"};
constexpr std::array<std::string_view, 3> kRightHalf = {"sağ yarı", "sağa yasla", "right half"};
constexpr std::array<std::string_view, 3> kMaximize = {"tam ekran", "büyüt", "maximize"};
constexpr std::array<std::string_view, 3> kCenter = {"ortala", "merkez", "center window"};
constexpr std::array<std::string_view, 3> kTile = {"ekranı döşe", "pencereleri diz", "tile windows"};
constexpr std::array<std::string_view, 4> kFocus = {"odak modu", "arkayı karart", "focus dimmer", "focus mode"};
constexpr std::array<std::string_view, 3> kDarkMode = {"karanlık mod", "koyu mod", "dark mode"};
constexpr std::array<std::string_view, 2> kClipboard = {"pano", "clipboard"};
constexpr std::array<std::string_view, 2> kPalette = {"hızlı palet", "quick palette"};
constexpr std::array<std::string_view, 2> kPin = {"referans sabitle", "pin reference"};

std::string validUtf8(std::string_view text) {
    if (unicode::isValidUtf8(text)) return std::string(text);
    return unicode::toUtf8(unicode::fromUtf8(text));
}

// The text after its first `count` user-perceived characters.
std::string droppingCharacters(const std::string& text, std::size_t count) {
    const std::vector<std::size_t> starts = unicode::graphemeStarts(text);
    if (starts.size() <= count) return {};
    return text.substr(starts[count]);
}

}  // namespace

std::span<const KeywordRow> keywordTable() {
    static const std::array<KeywordRow, 10> rows = {
        KeywordRow{kLeftHalf, {}, ActionKind::snapWindow(SnapLayout::leftHalf), "Sol Yarı"},
        KeywordRow{kRightHalf, {}, ActionKind::snapWindow(SnapLayout::rightHalf), "Sağ Yarı"},
        KeywordRow{kMaximize, {}, ActionKind::snapWindow(SnapLayout::almostMaximize), "Tam Ekran"},
        KeywordRow{kCenter, {}, ActionKind::snapWindow(SnapLayout::center70), "Merkez %70"},
        KeywordRow{kTile, "tile", ActionKind::systemCommand(SystemCommand::tileCurrentDisplay), "Ekranı Döşe"},
        KeywordRow{kFocus, {}, ActionKind::systemCommand(SystemCommand::toggleFocusDimmer), "Odak Karartma"},
        KeywordRow{kDarkMode, {}, ActionKind::systemCommand(SystemCommand::toggleDarkMode), "Karanlık Mod"},
        KeywordRow{kClipboard, {}, ActionKind::systemCommand(SystemCommand::openClipboardHistory), "Pano Geçmişi"},
        KeywordRow{kPalette, {}, ActionKind::systemCommand(SystemCommand::openQuickPalette), "Hızlı Palet"},
        KeywordRow{kPin, {}, ActionKind::systemCommand(SystemCommand::pinScreenReference), "Referans Sabitle"},
    };
    return rows;
}

std::vector<std::string_view> keywordPhrases() {
    std::vector<std::string_view> phrases;
    for (const KeywordRow& row : keywordTable()) {
        phrases.insert(phrases.end(), row.phrases.begin(), row.phrases.end());
        if (!row.exactKey.empty()) phrases.push_back(row.exactKey);
    }
    return phrases;
}

std::string turkishLowercased(std::string_view text) {
    std::string lowered = unicode::toUtf8(unicode::fromUtf8(text).toLower(icu::Locale("tr", "TR")));
    // Composed, so a phrase matches however its letters were typed ("ğ" or "g" with a combining breve).
    return unicode::canonicallyComposed(lowered);
}

namespace {

// The text after the first dictation prefix it begins with (that leaves something); nothing without one.
std::optional<std::string> afterDictationPrefix(const std::string& text, const std::string& key) {
    for (std::string_view prefix : kDictationPrefixes) {
        if (!key.starts_with(prefix)) continue;
        std::string rest = unicode::trimmedWhiteSpace(droppingCharacters(text, unicode::graphemeCount(prefix)));
        if (!rest.empty()) return rest;
    }
    return std::nullopt;
}

}  // namespace

std::optional<RoutedVoiceIntent> routeDictation(std::string_view transcript, VoiceControlMode mode) {
    const std::string text = unicode::trimmedWhiteSpace(validUtf8(transcript));
    if (text.empty()) return std::nullopt;
    if (mode == VoiceControlMode::dictateOnly) return RoutedVoiceIntent::typeDictation(text);
    auto rest = afterDictationPrefix(text, turkishLowercased(text));
    return RoutedVoiceIntent::typeDictation(rest ? std::move(*rest) : text);
}

std::optional<RoutedVoiceIntent> route(std::string_view transcript, VoiceControlMode mode) {
    const std::string text = unicode::trimmedWhiteSpace(validUtf8(transcript));
    if (text.empty()) return std::nullopt;
    if (mode == VoiceControlMode::dictateOnly) return RoutedVoiceIntent::typeDictation(text);

    const std::string key = turkishLowercased(text);
    if (auto rest = afterDictationPrefix(text, key)) return RoutedVoiceIntent::typeDictation(std::move(*rest));
    for (const KeywordRow& row : keywordTable()) {
        bool matches = !row.exactKey.empty() && key == row.exactKey;
        for (std::string_view phrase : row.phrases) matches = matches || key.find(phrase) != std::string::npos;
        if (matches) return RoutedVoiceIntent::executeAction(row.action, std::string(row.label));
    }
    return RoutedVoiceIntent::typeDictation(text);
}

}  // namespace VoiceCommandRouter

namespace {
// Recognition is refused here only when the sound server offers nothing to capture.
constexpr std::string_view kPermissionEn = "Microphone access required for speech recognition: check the sound settings.";
constexpr std::string_view kPermissionTr = "Konuşma tanıma için mikrofon erişimi gerekli: ses ayarlarını denetleyin.";
constexpr std::string_view kUnavailableEn = "Speech recognizer is currently unavailable.";
constexpr std::string_view kUnavailableTr = "Konuşma tanıyıcı şu an kullanılamıyor.";
constexpr std::string_view kUnrecognisedEn = "The speech was not clear enough: nothing was typed.";
constexpr std::string_view kUnrecognisedTr = "Konuşma yeterince net anlaşılamadı: hiçbir şey yazılmadı.";
}  // namespace

std::shared_ptr<VoiceCommandController> VoiceCommandController::create(SpeechRecognizer& recognizer, AudioInput& audio,
                                                                       Executor& mainExecutor,
                                                                       LanguageManager& language) {
    return std::shared_ptr<VoiceCommandController>(
        new VoiceCommandController(recognizer, audio, mainExecutor, language));
}

VoiceCommandController::VoiceCommandController(SpeechRecognizer& recognizer, AudioInput& audio, Executor& mainExecutor,
                                               LanguageManager& language)
    : recognizer_(recognizer), audio_(audio), executor_(mainExecutor), language_(language) {}

VoiceCommandController::~VoiceCommandController() {
    // The capture goes first: its tap feeds the recognition.
    auto [capture, recognition] = state_.withLock([](State& s) {
        return std::pair{std::move(s.capture), std::move(s.recognition)};
    });
    capture.reset();
    if (recognition) recognition->cancel();
}

bool VoiceCommandController::isListening() const {
    return state_.withLock([](const State& s) { return s.isListening; });
}

std::string VoiceCommandController::liveTranscript() const {
    return state_.withLock([](const State& s) { return s.liveTranscript; });
}

std::optional<std::string> VoiceCommandController::statusMessage() const {
    return state_.withLock([](const State& s) { return s.statusMessage; });
}

VoiceConfig VoiceCommandController::activeConfig() const {
    return state_.withLock([](const State& s) { return s.activeConfig; });
}

bool VoiceCommandController::hasIntentHandler() const {
    return state_.withLock([](const State& s) { return static_cast<bool>(s.onIntentHandler); });
}

void VoiceCommandController::toggleListening(const VoiceConfig& config, IntentHandler onIntent) {
    CVN_ASSERT_CURRENT(executor_);
    if (isListening())
        stopAndCommit();
    else
        startListening(config, std::move(onIntent));
}

void VoiceCommandController::startListening(const VoiceConfig& config, IntentHandler onIntent) {
    CVN_ASSERT_CURRENT(executor_);
    bool configChanged = state_.withLock([&](State& s) {
        s.onIntentHandler = std::move(onIntent);
        if (s.activeConfig == config) return false;
        s.activeConfig = config;
        return true;
    });
    if (configChanged) observers_.notify(Field::activeConfig);
    observers_.notify(Field::onIntentHandler);
    setLiveTranscript({});

    std::weak_ptr<VoiceCommandController> weak = weak_from_this();
    Executor* executor = &executor_;
    recognizer_.requestAuthorization([weak, executor](SpeechAuthorization answer) {
        executor->post([weak, answer] {
            if (auto self = weak.lock()) self->authorizationAnswered(answer == SpeechAuthorization::authorized);
        });
    });
}

void VoiceCommandController::authorizationAnswered(bool authorized) {
    if (authorized) {
        beginAudioSession(activeConfig());
        return;
    }
    setStatusMessage(localizedText(kPermissionEn, kPermissionTr));
}

void VoiceCommandController::beginAudioSession(const VoiceConfig& config) {
    cleanupAudio();

    std::optional<SpeechRecognizerInfo> info;
    if (recognizer_.capabilities().available) {
        info = recognizer_.recognizer(config.localeIdentifier);
        if (!info) info = recognizer_.defaultRecognizer();
    }
    if (!info || !info->isAvailable) {
        setStatusMessage(localizedText(kUnavailableEn, kUnavailableTr));
        return;
    }

    const bool decidesAtTheEnd = recognizer_.capabilities().decidesAtTheEnd;
    const std::uint64_t pass = state_.withLock([&](State& s) {
        s.decidesAtTheEnd = decidesAtTheEnd;
        return s.pass;
    });
    std::weak_ptr<VoiceCommandController> weak = weak_from_this();
    Executor* executor = &executor_;
    auto started = recognizer_.startRecognition(info->locale, SpeechRecognitionOptions{.reportPartialResults = true},
                                                [weak, executor, pass](const SpeechRecognitionUpdate& update) {
                                                    executor->post([weak, pass, update] {
                                                        if (auto self = weak.lock())
                                                            self->recognitionUpdated(pass, update);
                                                    });
                                                });
    if (!started) {
        const bool denied = started.error().domain == kSpeechRecognizerErrorDomain &&
                            started.error().code == static_cast<std::int64_t>(SpeechRecognizerErrorCode::notAuthorized);
        setStatusMessage(denied ? localizedText(kPermissionEn, kPermissionTr)
                                : localizedText(kUnavailableEn, kUnavailableTr));
        return;
    }
    std::shared_ptr<SpeechRecognition> recognition = std::move(started).value();
    state_.withLock([&](State& s) { s.recognition = recognition; });
    observers_.notify(Field::recognition);

    // The tap runs on the audio thread and does nothing but hand the buffer on.
    auto capture = audio_.startCapture(kFramesPerBuffer,
                                       [recognition](const AudioBuffer& buffer) { recognition->append(buffer); });
    if (!capture) {
        setStatusMessage(capture.error().description);
        cleanupAudio();
        return;
    }
    state_.withLock([&](State& s) { s.capture = std::move(capture).value(); });
    observers_.notify(Field::audioCapture);
    setListening(true);
    setStatusMessage(std::nullopt);
}

void VoiceCommandController::recognitionUpdated(std::uint64_t pass, const SpeechRecognitionUpdate& update) {
    // A report of a pass that has ended (above all the cancellation a stop causes) changes nothing.
    auto [current, decidesAtTheEnd, finishing] = state_.withLock([&](const State& s) {
        return std::tuple(s.pass == pass, s.decidesAtTheEnd, s.finishing);
    });
    if (!current) return;
    if (update.transcript) setLiveTranscript(*update.transcript);
    const bool endsPass = update.isFinal || update.error.has_value();
    if (!endsPass || !(isListening() || finishing)) return;
    if (!decidesAtTheEnd) {
        stopAndCommit();
        return;
    }
    // Only the verdict counts: a failed recognition commits nothing of what it showed.
    cleanupAudio();
    if (update.error) {
        setStatusMessage(update.error->description);
        return;
    }
    commit(update.transcript.value_or(""), update.kind);
}

void VoiceCommandController::stopAndCommit() {
    CVN_ASSERT_CURRENT(executor_);
    if (state_.withLock([](const State& s) { return s.isListening && s.decidesAtTheEnd; })) {
        finishPass();
        return;
    }
    const std::string transcript = liveTranscript();
    cleanupAudio();
    commit(transcript, SpeechTranscriptKind::unclassified);
}

void VoiceCommandController::finishPass() {
    auto [capture, recognition] = state_.withLock([](State& s) {
        s.finishing = true;
        return std::pair{std::move(s.capture), s.recognition};
    });
    capture.reset();  // once this returns the tap has stopped
    if (recognition) recognition->endAudio();
    observers_.notify(Field::audioCapture);
    setListening(false);
}

void VoiceCommandController::commit(const std::string& transcript, SpeechTranscriptKind kind) {
    auto [mode, handler] = state_.withLock([](const State& s) {
        return std::pair{s.activeConfig.mode, s.onIntentHandler};
    });
    if (kind == SpeechTranscriptKind::unrecognised) {
        setStatusMessage(localizedText(kUnrecognisedEn, kUnrecognisedTr));
        return;
    }
    auto intent = kind == SpeechTranscriptKind::dictation ? VoiceCommandRouter::routeDictation(transcript, mode)
                                                          : VoiceCommandRouter::route(transcript, mode);
    if (intent && handler) handler(*intent);
}

void VoiceCommandController::cleanupAudio() {
    auto [capture, recognition] = state_.withLock([](State& s) {
        ++s.pass;
        s.finishing = false;
        return std::pair{std::move(s.capture), std::move(s.recognition)};
    });
    const bool hadCapture = static_cast<bool>(capture);
    const bool hadRecognition = static_cast<bool>(recognition);
    capture.reset();  // once this returns the tap has stopped
    if (recognition) {
        recognition->endAudio();
        recognition->cancel();
        recognition.reset();
    }
    if (hadCapture) observers_.notify(Field::audioCapture);
    if (hadRecognition) observers_.notify(Field::recognition);
    setListening(false);
}

void VoiceCommandController::runTextCommand(std::string_view text, const VoiceConfig& config,
                                            const IntentHandler& onIntent) {
    CVN_ASSERT_CURRENT(executor_);
    setLiveTranscript(std::string(text));
    auto intent = VoiceCommandRouter::route(text, config.mode);
    if (intent && onIntent) onIntent(*intent);
}

void VoiceCommandController::setListening(bool value) {
    if (state_.withLock([&](State& s) { return std::exchange(s.isListening, value) != value; }))
        observers_.notify(Field::isListening);
}

void VoiceCommandController::setLiveTranscript(std::string value) {
    CVN_ASSERT_CURRENT(executor_);
    bool changed = state_.withLock([&](State& s) {
        if (s.liveTranscript == value) return false;
        s.liveTranscript = std::move(value);
        return true;
    });
    if (changed) observers_.notify(Field::liveTranscript);
}

void VoiceCommandController::setStatusMessage(std::optional<std::string> value) {
    bool changed = state_.withLock([&](State& s) {
        if (s.statusMessage == value) return false;
        s.statusMessage = std::move(value);
        return true;
    });
    if (changed) observers_.notify(Field::statusMessage);
}

std::string VoiceCommandController::localizedText(std::string_view en, std::string_view tr) const {
    return std::string(localized(language_.language(), en, tr));
}

}  // namespace cvn
