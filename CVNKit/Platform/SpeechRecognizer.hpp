#pragma once
// Port: speech recognition of sound the caller streams in (on Linux PocketSphinx, en-US only, which tells its
// command phrases from other speech). A recogniser is chosen by locale; the caller falls back to
// defaultRecognizer() when its locale has none. A recognition takes AudioInput's buffers as they come and reports
// what it heard: partial transcripts while the sound goes on, then one final transcript or an error, after which
// it reports nothing more.
//
// Threads: every call may be made from any thread; append() is meant for the audio thread. Authorisation answers and
// recognition updates run on a thread of the backend's own, never inside the call that caused them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Platform/AudioInput.hpp"

namespace cvn {

inline constexpr const char* kSpeechRecognizerErrorDomain = "CVNSpeechRecognizer";

enum class SpeechRecognizerErrorCode : std::int64_t {
    notAuthorized = 1,
    unsupportedLocale = 2,  // no recogniser for that locale
    unavailable = 3,        // the recogniser exists but cannot run now (its model is missing)
    cancelled = 4,
    failed = 5,
};

enum class SpeechAuthorization { notDetermined, denied, restricted, authorized };

// A recogniser the backend has.
struct SpeechRecognizerInfo {
    std::string locale;  // a BCP 47 tag: "en-US"
    bool isAvailable = true;

    bool operator==(const SpeechRecognizerInfo&) const = default;
};

// What a final transcript is, where the recogniser can tell.
enum class SpeechTranscriptKind {
    unclassified,  // the recogniser does not say: whoever reads it decides
    command,       // confidently one of the command phrases the recogniser listens for
    dictation,     // other speech the recogniser is confident of: text, never a command
    unrecognised,  // speech it could not make out with confidence; the transcript is empty
};

// One report of a recognition.
struct SpeechRecognitionUpdate {
    std::optional<std::string> transcript;  // the best transcription so far, formatted; none with an error
    bool isFinal = false;
    std::optional<Error> error;  // the recognition failed or was cancelled; nothing follows
    SpeechTranscriptKind kind = SpeechTranscriptKind::unclassified;  // of a final transcript

    bool operator==(const SpeechRecognitionUpdate&) const = default;
};

struct SpeechRecognitionOptions {
    bool reportPartialResults = true;
};

// A recognition under way. Destroying it cancels it: once the destructor returns the handler is not running and is
// never called again.
class SpeechRecognition {
public:
    virtual ~SpeechRecognition() = default;
    // Sound for the recogniser, in the order captured. Ignored after endAudio() or cancel().
    virtual void append(const AudioBuffer& buffer) = 0;
    // No more sound comes: the recogniser finishes what it heard and reports the final transcript.
    virtual void endAudio() = 0;
    // Ends it at once: one last update with the cancelled error, unless the final one came already.
    virtual void cancel() = 0;
};

struct SpeechRecognizerCapabilities {
    bool available = true;  // false: there are no recognisers (authorisation is still answered)
    // Partial transcripts are only for show: what was said is decided with the final transcript, which endAudio()
    // brings. A caller that stops listening waits for it instead of acting on the last partial one.
    bool decidesAtTheEnd = false;

    bool operator==(const SpeechRecognizerCapabilities&) const = default;
};

class SpeechRecognizer {
public:
    using AuthorizationHandler = std::function<void(SpeechAuthorization)>;
    using UpdateHandler = std::function<void(const SpeechRecognitionUpdate&)>;

    virtual ~SpeechRecognizer() = default;

    virtual SpeechRecognizerCapabilities capabilities() const = 0;
    // Asks the user where the desktop does (once); the answer comes to the handler, exactly once.
    virtual void requestAuthorization(AuthorizationHandler handler) = 0;
    // The recogniser of that locale (compared ignoring case, "_" taken for "-"); nothing when there is none.
    virtual std::optional<SpeechRecognizerInfo> recognizer(std::string_view locale) = 0;
    // The recogniser of the system's default locale; nothing when there is none.
    virtual std::optional<SpeechRecognizerInfo> defaultRecognizer() = 0;
    // Starts recognising with the recogniser of `locale`. Fails with notAuthorized, unsupportedLocale or
    // unavailable; otherwise updates go to the handler until the final one or an error.
    virtual Result<std::unique_ptr<SpeechRecognition>> startRecognition(std::string_view locale,
                                                                        SpeechRecognitionOptions options,
                                                                        UpdateHandler handler) = 0;
};

}  // namespace cvn
