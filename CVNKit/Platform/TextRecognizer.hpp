#pragma once
// Port: text recognition in an image (on Linux Tesseract with the English and Turkish models). The image goes in as
// the bytes of an image file (PNG at least); the text comes back as lines in reading order, each line without its
// line break. An image without text gives no lines, which is not an error.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

// How hard the recogniser tries: fast reads clean screen text quickly; accurate takes longer and reads more.
enum class TextRecognitionLevel { fast, accurate };

struct TextRecognitionRequest {
    std::string imageData;  // an encoded image (PNG, JPEG…)
    // Languages as BCP 47 tags ("en-US", "tr-TR"), most likely first; empty: the backend's default.
    std::vector<std::string> languages;
    TextRecognitionLevel level = TextRecognitionLevel::accurate;
};

enum class TextRecognitionErrorKind {
    unavailable,   // this backend recognises nothing (see capabilities)
    invalidImage,  // the bytes are no image the backend can read
    unsupportedLanguage,
    failed,  // the recogniser gave up
    cancelled,
};

struct TextRecognitionError {
    TextRecognitionErrorKind kind = TextRecognitionErrorKind::failed;
    std::string description;
    bool operator==(const TextRecognitionError&) const = default;
};

using TextRecognitionResult = Result<std::vector<std::string>, TextRecognitionError>;

struct TextRecognizerCapabilities {
    bool available = true;
    std::vector<std::string> languages;  // the tags it can be asked for

    bool operator==(const TextRecognizerCapabilities&) const = default;
};

// A recognition under way. Cancelling delivers `cancelled` unless the result was delivered.
class TextRecognition {
public:
    virtual ~TextRecognition() = default;
    virtual void cancel() = 0;
};

class TextRecognizer {
public:
    using Completion = std::function<void(TextRecognitionResult)>;

    virtual ~TextRecognizer() = default;

    virtual TextRecognizerCapabilities capabilities() const = 0;
    // Any thread may call. `completion` runs exactly once, on a thread of the recogniser's own (never inside
    // recognize()). Destroying the recogniser delivers `cancelled` for what is still under way.
    virtual std::shared_ptr<TextRecognition> recognize(TextRecognitionRequest request, Completion completion) = 0;
};

}  // namespace cvn
