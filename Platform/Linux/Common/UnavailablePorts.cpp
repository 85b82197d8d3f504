#include "Platform/Linux/Common/UnavailablePorts.hpp"

#include <utility>

#include "CVNKit/Foundation/Executor.hpp"

namespace cvn::linux_backend {

namespace {

class UnavailableAccessibility final : public Accessibility {
public:
    explicit UnavailableAccessibility(std::string reason) : reason_(std::move(reason)) {}

    AccessibilityCapabilities capabilities() const override {
        return {.windows = false,
                .menus = false,
                .selectedText = false,
                .elementAtPosition = false,
                .focusChanges = false,
                .windowDestroyed = false};
    }
    AccessibilityElement applicationElement(ProcessId) override { return {}; }
    AccessibilityElement systemWideElement() override { return {}; }
    Result<AccessibilityElement> elementAtPosition(Point) override { return failure(); }
    Result<ProcessId> processIdentifier(const AccessibilityElement&) override { return failure(); }
    Result<AccessibilityValue> attribute(const AccessibilityElement&, std::string_view) override { return failure(); }
    Status setAttribute(const AccessibilityElement&, std::string_view, const AccessibilityValue&) override {
        return failure();
    }
    Result<bool> isAttributeSettable(const AccessibilityElement&, std::string_view) override { return failure(); }
    Status performAction(const AccessibilityElement&, std::string_view) override { return failure(); }
    // Taken, and never called: nothing is ever seen to change.
    ObserverToken addFocusedElementObserver(FocusHandler handler) override { return focus_.add(std::move(handler)); }
    bool removeFocusedElementObserver(ObserverToken token) override { return focus_.remove(token); }
    ObserverToken addWindowDestroyedObserver(WindowDestroyedHandler handler) override {
        return destroyed_.add(std::move(handler));
    }
    bool removeWindowDestroyedObserver(ObserverToken token) override { return destroyed_.remove(token); }

private:
    Failure<Error> failure() const {
        return fail(kAccessibilityErrorDomain, static_cast<std::int64_t>(AccessibilityErrorCode::unavailable), reason_);
    }
    std::string reason_;
    ObserverList<FocusedElementChange> focus_;
    ObserverList<WindowHash> destroyed_;
};

// No screens are known, and no change is ever reported.
class UnavailableDisplays final : public Displays {
public:
    DisplaysCapabilities capabilities() const override {
        return {.stableIdentifiers = false, .reconfigurations = false};
    }
    std::vector<DisplayScreen> screens() override { return {}; }
    std::optional<double> primaryScreenHeight() override { return std::nullopt; }
    std::optional<Point> primaryScreenDesktopOrigin() override { return std::nullopt; }
    ObserverToken addReconfigurationObserver(ReconfigurationHandler handler) override {
        return observers_.add(std::move(handler));
    }
    bool removeReconfigurationObserver(ObserverToken token) override { return observers_.remove(token); }

private:
    ObserverList<DisplayReconfiguration> observers_;
};

class UnavailablePasteboard final : public Pasteboard {
public:
    explicit UnavailablePasteboard(std::string reason) : reason_(std::move(reason)) {}

    PasteboardCapabilities capabilities() const override { return {.available = false, .changeOwners = false}; }
    std::int64_t changeCount() override { return 0; }
    std::vector<PasteboardItem> items() override { return {}; }
    std::vector<std::string> types() override { return {}; }
    std::optional<PasteboardOwner> changeOwner() override { return std::nullopt; }
    Result<std::int64_t> clearContents() override { return failure(); }
    Result<std::int64_t> write(std::vector<PasteboardItem>) override { return failure(); }

private:
    Failure<Error> failure() const {
        return fail(kPasteboardErrorDomain, static_cast<std::int64_t>(PasteboardErrorCode::unavailable), reason_);
    }
    std::string reason_;
};

class UnavailableSystemControls final : public SystemControls {
public:
    explicit UnavailableSystemControls(std::string reason) : reason_(std::move(reason)) {}

    SystemControlsCapabilities capabilities() const override { return SystemControlsCapabilities::none(); }
    Status perform(SystemControl) override {
        return fail(kSystemControlsErrorDomain, static_cast<std::int64_t>(SystemControlsErrorCode::unavailable),
                    reason_);
    }

private:
    std::string reason_;
};

class UnavailableAudioInput final : public AudioInput {
public:
    explicit UnavailableAudioInput(std::string reason) : reason_(std::move(reason)) {}

    AudioInputCapabilities capabilities() const override { return {.available = false}; }
    std::optional<AudioFormat> inputFormat() override { return std::nullopt; }
    Result<std::unique_ptr<AudioCapture>> startCapture(std::uint32_t, Tap) override {
        return fail(kAudioInputErrorDomain, static_cast<std::int64_t>(AudioInputErrorCode::unavailable), reason_);
    }

private:
    std::string reason_;
};

class UnavailableNetworkInterfaces final : public NetworkInterfaces {
public:
    explicit UnavailableNetworkInterfaces(std::string reason) : reason_(std::move(reason)) {}

    NetworkInterfacesCapabilities capabilities() const override {
        return {.available = false, .defaultRoute = false, .kinds = false};
    }
    Result<std::vector<NetworkInterfaceAddress>> addresses() override {
        return fail(kNetworkInterfacesErrorDomain, static_cast<std::int64_t>(NetworkInterfacesErrorCode::unavailable),
                    reason_);
    }

private:
    std::string reason_;
};

// Nothing is ever under way, so cancelling has nothing to stop.
template <class Base>
class Finished final : public Base {
public:
    void cancel() override {}
};

class UnavailableTextRecognizer final : public TextRecognizer {
public:
    UnavailableTextRecognizer(Executor& executor, std::string reason)
        : executor_(executor), reason_(std::move(reason)) {}

    TextRecognizerCapabilities capabilities() const override { return {.available = false, .languages = {}}; }
    std::shared_ptr<TextRecognition> recognize(TextRecognitionRequest, Completion completion) override {
        executor_.post([completion = std::move(completion), reason = reason_] {
            if (completion) completion(fail(TextRecognitionError{TextRecognitionErrorKind::unavailable, reason}));
        });
        return std::make_shared<Finished<TextRecognition>>();
    }

private:
    Executor& executor_;
    std::string reason_;
};

class UnavailableScreenCapture final : public ScreenCapture {
public:
    UnavailableScreenCapture(Executor& executor, std::string reason)
        : executor_(executor), reason_(std::move(reason)) {}

    ScreenCaptureCapabilities capabilities() const override { return {.interactive = false}; }
    std::shared_ptr<ScreenCaptureSession> captureRegion(ScreenCaptureRequest, Completion completion) override {
        executor_.post([completion = std::move(completion), reason = reason_] {
            if (completion) completion(fail(ScreenCaptureError{ScreenCaptureErrorKind::unavailable, reason}));
        });
        return std::make_shared<Finished<ScreenCaptureSession>>();
    }

private:
    Executor& executor_;
    std::string reason_;
};

class UnavailableSpeechRecognizer final : public SpeechRecognizer {
public:
    UnavailableSpeechRecognizer(Executor& executor, std::string reason)
        : executor_(executor), reason_(std::move(reason)) {}

    SpeechRecognizerCapabilities capabilities() const override { return {.available = false}; }
    void requestAuthorization(AuthorizationHandler handler) override {
        if (handler) executor_.post([handler = std::move(handler)] { handler(SpeechAuthorization::authorized); });
    }
    std::optional<SpeechRecognizerInfo> recognizer(std::string_view) override { return std::nullopt; }
    std::optional<SpeechRecognizerInfo> defaultRecognizer() override { return std::nullopt; }
    Result<std::unique_ptr<SpeechRecognition>> startRecognition(std::string_view, SpeechRecognitionOptions,
                                                                UpdateHandler) override {
        return fail(kSpeechRecognizerErrorDomain,
                    static_cast<std::int64_t>(SpeechRecognizerErrorCode::unsupportedLocale), reason_);
    }

private:
    Executor& executor_;
    std::string reason_;
};

}  // namespace

std::unique_ptr<Accessibility> makeUnavailableAccessibility(std::string reason) {
    return std::make_unique<UnavailableAccessibility>(std::move(reason));
}

std::unique_ptr<Displays> makeUnavailableDisplays() {
    return std::make_unique<UnavailableDisplays>();
}

std::unique_ptr<Pasteboard> makeUnavailablePasteboard(std::string reason) {
    return std::make_unique<UnavailablePasteboard>(std::move(reason));
}

std::unique_ptr<SystemControls> makeUnavailableSystemControls(std::string reason) {
    return std::make_unique<UnavailableSystemControls>(std::move(reason));
}

std::unique_ptr<AudioInput> makeUnavailableAudioInput(std::string reason) {
    return std::make_unique<UnavailableAudioInput>(std::move(reason));
}

std::unique_ptr<NetworkInterfaces> makeUnavailableNetworkInterfaces(std::string reason) {
    return std::make_unique<UnavailableNetworkInterfaces>(std::move(reason));
}

std::unique_ptr<TextRecognizer> makeUnavailableTextRecognizer(Executor& executor, std::string reason) {
    return std::make_unique<UnavailableTextRecognizer>(executor, std::move(reason));
}

std::unique_ptr<ScreenCapture> makeUnavailableScreenCapture(Executor& executor, std::string reason) {
    return std::make_unique<UnavailableScreenCapture>(executor, std::move(reason));
}

std::unique_ptr<SpeechRecognizer> makeUnavailableSpeechRecognizer(Executor& executor, std::string reason) {
    return std::make_unique<UnavailableSpeechRecognizer>(executor, std::move(reason));
}

}  // namespace cvn::linux_backend
