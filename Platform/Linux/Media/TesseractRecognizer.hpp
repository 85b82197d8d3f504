#pragma once
// Text recognition through Tesseract with Debian's English and Turkish models, in its accurate (LSTM) mode, on the
// background pool. The text comes back line by line in reading order. Dark images (light text on a dark
// background, as in dark interfaces) are inverted and small ones enlarged first, which Tesseract needs to read
// interface text.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Platform/TextRecognizer.hpp"

namespace cvn {

class BackgroundPool;

class TesseractRecognizer final : public TextRecognizer {
public:
    static constexpr const char* kDefaultDataFolder = "/usr/share/tesseract-ocr/5/tessdata";

    // `pool` runs the recognitions and delivers their results; it must outlive what it is given (the shared pool
    // never goes).
    explicit TesseractRecognizer(std::filesystem::path dataFolder = kDefaultDataFolder, BackgroundPool* pool = nullptr);
    ~TesseractRecognizer() override;
    TesseractRecognizer(const TesseractRecognizer&) = delete;
    TesseractRecognizer& operator=(const TesseractRecognizer&) = delete;

    TextRecognizerCapabilities capabilities() const override;
    std::shared_ptr<TextRecognition> recognize(TextRecognitionRequest request, Completion completion) override;

    class Job;

private:
    const std::filesystem::path dataFolder_;
    BackgroundPool& pool_;
    struct Live;
    std::unique_ptr<Live> live_;
};

namespace TesseractLanguages {
// The model of a BCP 47 tag ("en-US" and "en" → "eng", "tr-TR" → "tur"), ignoring case and '_' for '-'; nothing
// for a language without a model here.
std::optional<std::string> modelOf(std::string_view tag);
// Tesseract's language string for the tags, most likely first ("eng+tur"), of the models `installed` has; nothing
// when none of the tags has one. No tags: every installed model, English first.
std::optional<std::string> modelsFor(const std::vector<std::string>& tags, const std::vector<std::string>& installed);
}  // namespace TesseractLanguages

}  // namespace cvn
