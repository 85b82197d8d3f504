#include "Platform/Linux/Media/TesseractRecognizer.hpp"

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <utility>

#include "CVNKit/Foundation/BackgroundPool.hpp"

namespace cvn {

namespace TesseractLanguages {

namespace {
struct Known {
    const char* language;  // the primary language subtag
    const char* model;
    const char* tag;  // what capabilities() lists
};
constexpr Known kKnown[] = {{"en", "eng", "en-US"}, {"tr", "tur", "tr-TR"}};
}  // namespace

std::optional<std::string> modelOf(std::string_view tag) {
    std::string primary;
    for (char c : tag) {
        if (c == '-' || c == '_') break;
        primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& known : kKnown)
        if (primary == known.language) return std::string(known.model);
    return std::nullopt;
}

std::optional<std::string> modelsFor(const std::vector<std::string>& tags, const std::vector<std::string>& installed) {
    std::vector<std::string> models;
    auto add = [&](const std::string& model) {
        if (std::find(installed.begin(), installed.end(), model) == installed.end()) return;
        if (std::find(models.begin(), models.end(), model) == models.end()) models.push_back(model);
    };
    if (tags.empty()) {
        for (const auto& known : kKnown) add(known.model);
    } else {
        for (const auto& tag : tags)
            if (auto model = modelOf(tag)) add(*model);
    }
    if (models.empty()) return std::nullopt;
    std::string joined;
    for (const auto& model : models) joined += (joined.empty() ? "" : "+") + model;
    return joined;
}

}  // namespace TesseractLanguages

namespace {

std::vector<std::string> installedModels(const std::filesystem::path& folder) {
    std::vector<std::string> models;
    std::error_code ec;
    for (const char* model : {"eng", "tur"})
        if (std::filesystem::is_regular_file(folder / (std::string(model) + ".traineddata"), ec))
            models.emplace_back(model);
    return models;
}

TextRecognitionError recognitionError(TextRecognitionErrorKind kind, std::string description) {
    return TextRecognitionError{kind, std::move(description)};
}

struct PixFree {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixFree>;

// Tesseract reads dark text on a light ground, with letters some twenty pixels high: a dark picture is inverted,
// and a small one (a selection of interface text) enlarged three times.
PixPtr prepared(Pix* decoded) {
    PixPtr gray(pixConvertTo8(decoded, 0));
    if (!gray) return nullptr;
    l_float32 mean = 255;
    if (pixGetAverageMasked(gray.get(), nullptr, 0, 0, 1, L_MEAN_ABSVAL, &mean) == 0 && mean < 128)
        pixInvert(gray.get(), gray.get());
    const l_int32 width = pixGetWidth(gray.get());
    const l_int32 height = pixGetHeight(gray.get());
    constexpr l_int32 kSmall = 1000 * 1000;
    if (static_cast<long long>(width) * height <= kSmall) {
        PixPtr larger(pixScaleGrayLI(gray.get(), 3.0f, 3.0f));
        if (larger) return larger;
    }
    return gray;
}

// The first and last byte that is not white space.
std::string trimmed(std::string text) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), space);
    auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
    return first < last ? std::string(first, last) : std::string();
}

}  // namespace

// One recognition: the caller's handle, and what the pool thread shares with it.
class TesseractRecognizer::Job final : public TextRecognition, public std::enable_shared_from_this<Job> {
public:
    Job(BackgroundPool& pool, Completion completion) : pool_(pool), completion_(std::move(completion)) {}

    // Delivers `cancelled` on the pool unless the result was delivered; the recognition stops at its next check.
    void cancel() override {
        cancelled_ = true;
        pool_.run([self = shared_from_this()] {
            self->deliver(fail(recognitionError(TextRecognitionErrorKind::cancelled, "Recognition cancelled.")));
        });
    }

    bool cancelled() const { return cancelled_; }

    // The first delivery wins; later ones are dropped.
    void deliver(TextRecognitionResult result) {
        Completion completion;
        {
            std::lock_guard lock(mutex_);
            if (delivered_) return;
            delivered_ = true;
            completion = std::move(completion_);
        }
        if (completion) completion(std::move(result));
    }

    void run(const std::filesystem::path& dataFolder, const std::string& models, const std::string& image) {
        deliver(recognize(dataFolder, models, image));
    }

private:
    static bool shouldCancel(void* job, int) { return static_cast<Job*>(job)->cancelled_; }

    TextRecognitionResult recognize(const std::filesystem::path& dataFolder, const std::string& models,
                                    const std::string& image) {
        if (cancelled_) return fail(recognitionError(TextRecognitionErrorKind::cancelled, "Recognition cancelled."));
        PixPtr decoded(pixReadMem(reinterpret_cast<const l_uint8*>(image.data()), image.size()));
        if (!decoded)
            return fail(recognitionError(TextRecognitionErrorKind::invalidImage, "The image cannot be read."));
        PixPtr pix = prepared(decoded.get());
        if (!pix) return fail(recognitionError(TextRecognitionErrorKind::invalidImage, "The image cannot be read."));

        tesseract::TessBaseAPI api;
        if (api.Init(dataFolder.c_str(), models.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
            return fail(recognitionError(
                TextRecognitionErrorKind::unavailable,
                "The text recognition models " + models + " cannot be loaded from " + dataFolder.string() + "."));
        api.SetPageSegMode(tesseract::PSM_AUTO);
        // Quiet: Tesseract otherwise writes its notes to standard error.
        api.SetVariable("debug_file", "/dev/null");
        api.SetImage(pix.get());
        // Without resolution information Tesseract guesses; screens are near 96 dpi, enlarged three times.
        api.SetSourceResolution(288);
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = &Job::shouldCancel;
        monitor.cancel_this = this;
        const int status = api.Recognize(&monitor);
        if (cancelled_) return fail(recognitionError(TextRecognitionErrorKind::cancelled, "Recognition cancelled."));
        if (status != 0) return fail(recognitionError(TextRecognitionErrorKind::failed, "Recognition failed."));

        std::vector<std::string> lines;
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it) {
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!text) continue;
                std::string line = trimmed(text.get());
                if (!line.empty()) lines.push_back(std::move(line));
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        return lines;
    }

    BackgroundPool& pool_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    bool delivered_ = false;
    Completion completion_;
};

// The recognitions still under way, cancelled when the recogniser goes.
struct TesseractRecognizer::Live {
    std::mutex mutex;
    std::vector<std::weak_ptr<Job>> jobs;
};

TesseractRecognizer::TesseractRecognizer(std::filesystem::path dataFolder, BackgroundPool* pool)
    : dataFolder_(std::move(dataFolder)),
      pool_(pool ? *pool : BackgroundPool::shared()),
      live_(std::make_unique<Live>()) {}

TesseractRecognizer::~TesseractRecognizer() {
    std::vector<std::weak_ptr<Job>> jobs;
    {
        std::lock_guard lock(live_->mutex);
        jobs.swap(live_->jobs);
    }
    for (auto& weak : jobs)
        if (auto job = weak.lock()) job->cancel();
}

TextRecognizerCapabilities TesseractRecognizer::capabilities() const {
    TextRecognizerCapabilities capabilities{.available = false, .languages = {}};
    for (const auto& model : installedModels(dataFolder_)) {
        capabilities.available = true;
        capabilities.languages.push_back(model == "eng" ? "en-US" : "tr-TR");
    }
    return capabilities;
}

std::shared_ptr<TextRecognition> TesseractRecognizer::recognize(TextRecognitionRequest request, Completion completion) {
    auto job = std::make_shared<Job>(pool_, std::move(completion));
    {
        std::lock_guard lock(live_->mutex);
        std::erase_if(live_->jobs, [](const std::weak_ptr<Job>& weak) { return weak.expired(); });
        live_->jobs.push_back(job);
    }
    const auto installed = installedModels(dataFolder_);
    std::optional<std::string> models = TesseractLanguages::modelsFor(request.languages, installed);
    if (installed.empty()) {
        pool_.run([job, folder = dataFolder_] {
            job->deliver(
                fail(recognitionError(TextRecognitionErrorKind::unavailable,
                                      "No text recognition models are installed in " + folder.string() + ".")));
        });
    } else if (!models) {
        std::string asked;
        for (const auto& tag : request.languages) asked += (asked.empty() ? "" : ", ") + tag;
        pool_.run([job, asked] {
            job->deliver(fail(recognitionError(TextRecognitionErrorKind::unsupportedLanguage,
                                               "Text cannot be recognised in " + asked + ".")));
        });
    } else {
        pool_.run([job, folder = dataFolder_, models = *models, image = std::move(request.imageData)] {
            job->run(folder, models, image);
        });
    }
    return job;
}

}  // namespace cvn
