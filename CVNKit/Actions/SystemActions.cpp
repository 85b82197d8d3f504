#include "CVNKit/Actions/SystemActions.hpp"

#include <system_error>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/AppFolders.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn::SystemActions {

namespace {

// The commands a system control performs; nothing for the others.
std::optional<SystemControl> controlFor(SystemCommand command) {
    switch (command) {
        case SystemCommand::volumeUp:
            return SystemControl::volumeUp;
        case SystemCommand::volumeDown:
            return SystemControl::volumeDown;
        case SystemCommand::volumeMute:
            return SystemControl::volumeMute;
        case SystemCommand::brightnessUp:
            return SystemControl::brightnessUp;
        case SystemCommand::brightnessDown:
            return SystemControl::brightnessDown;
        case SystemCommand::playPause:
            return SystemControl::playPause;
        case SystemCommand::nextTrack:
            return SystemControl::nextTrack;
        case SystemCommand::previousTrack:
            return SystemControl::previousTrack;
        case SystemCommand::lockScreen:
            return SystemControl::lockScreen;
        case SystemCommand::sleepDisplay:
            return SystemControl::displaySleep;
        case SystemCommand::showDesktop:
            return SystemControl::showDesktop;
        default:
            return std::nullopt;
    }
}

// Removes the file when it goes, whichever way the task ends (finished, cancelled, or dropped by its executor).
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(std::filesystem::path path) : path_(std::move(path)) {}
    ~RemovedAtEnd() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

auto awaitCapture(ScreenCapture& capture, ScreenCaptureRequest request) {
    return awaitCallback<ScreenCaptureResult>(
        [&capture, request = std::move(request)](Completion<ScreenCaptureResult> done) mutable {
            return cancellableOperation(capture.captureRegion(
                std::move(request), [done](ScreenCaptureResult result) { done(std::move(result)); }));
        });
}

auto awaitRecognition(TextRecognizer& recognizer, TextRecognitionRequest request) {
    return awaitCallback<TextRecognitionResult>(
        [&recognizer, request = std::move(request)](Completion<TextRecognitionResult> done) mutable {
            return cancellableOperation(recognizer.recognize(
                std::move(request), [done](TextRecognitionResult result) { done(std::move(result)); }));
        });
}

Task<> captureToPasteboard(ScreenCapture* capture) {
    // The outcome does not matter: the selection is on the pasteboard or the pasteboard is as it was.
    ScreenCaptureRequest request{.destination = ScreenCaptureDestination::pasteboard, .path = {}};
    auto ignored = co_await awaitCapture(*capture, std::move(request));
    static_cast<void>(ignored);
}

Task<std::optional<std::string>> recognize(TextRecognizer* recognizer, std::string imageData) {
    TextRecognitionRequest request{
        .imageData = std::move(imageData), .languages = {}, .level = TextRecognitionLevel::accurate};
    auto result = co_await awaitRecognition(*recognizer, std::move(request));
    if (!result) co_return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < result->size(); ++i) {
        if (i > 0) text += '\n';
        text += (*result)[i];
    }
    co_return text;
}

// On the main executor, where the task resumes after each await.
Task<std::optional<std::string>> captureAndRecognize(Ports ports, const Environment* environment) {
    RemovedAtEnd file(temporaryFolder(*environment) /
                      (std::string(kRecognitionFilePrefix) + Uuid::random().string() + ".png"));
    ScreenCaptureRequest request{.destination = ScreenCaptureDestination::file, .path = file.path()};
    auto captured = co_await awaitCapture(ports.screenCapture, std::move(request));
    // Escape writes no file; a capture that could not save it says so in its status.
    if (!captured || captured->cancelled || captured->exitStatus != 0) co_return std::nullopt;
    auto image = readFile(file.path());
    if (!image) co_return std::nullopt;

    std::string imageData = std::move(*image);
    auto text = co_await recognize(&ports.textRecognizer, std::move(imageData));
    if (!text) co_return std::nullopt;
    if (text->empty()) co_return text;
    // A text the pasteboard did not take would be announced as copied. The user asked for this copy, so it is
    // not ledgered as the program's own: the clipboard history keeps it like any other.
    auto written = ports.pasteboard.writeString(*text);
    if (!written) co_return std::nullopt;
    co_return text;
}

Task<std::optional<std::string>> run(Ports ports, Executor* mainExecutor, SystemCommand command,
                                     const Environment* environment) {
    bool onMain = co_await switchTo(*mainExecutor);
    if (!onMain) co_return std::nullopt;
    if (auto control = controlFor(command)) {
        static_cast<void>(ports.systemControls.perform(*control));
        co_return std::nullopt;
    }
    switch (command) {
        case SystemCommand::toggleDarkMode:
            static_cast<void>(ports.workspace.toggleDarkAppearance());
            break;
        case SystemCommand::screenshotSelection:
            co_await captureToPasteboard(&ports.screenCapture);
            break;
        case SystemCommand::screenshotOCR: {
            auto text = co_await captureAndRecognize(ports, environment);
            co_return text;
        }
        // Mission Control and App Exposé have nothing to stand for them on Linux; the application commands go to
        // the executor's hooks.
        default:
            break;
    }
    co_return std::nullopt;
}

}  // namespace

Task<std::optional<std::string>> execute(const Ports& ports, Executor& mainExecutor, SystemCommand command) {
    return execute(ports, mainExecutor, command, Environment::process());
}

Task<std::optional<std::string>> execute(const Ports& ports, Executor& mainExecutor, SystemCommand command,
                                         const Environment& environment) {
    return run(ports, &mainExecutor, command, &environment);
}

Task<std::optional<std::string>> recognizeText(TextRecognizer& recognizer, std::string imageData) {
    return recognize(&recognizer, std::move(imageData));
}

std::filesystem::path temporaryFolder(const Environment& environment) {
    auto folder = AppFolders(environment).temporaryFolder();
    // The session's folder is its own to keep; the program's fallback is tightened to 0700. A folder that cannot be
    // made shows when the capture cannot write there.
    if (environment.runtimeDir())
        static_cast<void>(createDirectoriesKeepingModes(folder));
    else
        static_cast<void>(createPrivateDirectories(folder));
    return folder;
}

}  // namespace cvn::SystemActions
