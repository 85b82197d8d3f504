#include "Platform/Linux/Media/PocketSphinxRecognizer.hpp"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/logmath.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Foundation/ThreadName.hpp"
#include "CVNKit/Platform/AudioInput.hpp"

namespace cvn {

namespace PocketSphinxGrammar {

std::optional<std::vector<std::string>> words(std::string_view phrase) {
    std::vector<std::string> result;
    std::string word;
    for (char c : phrase) {
        const bool wordChar = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'';
        if (wordChar) {
            word += c;
        } else if (c == ' ') {
            if (!word.empty()) result.push_back(std::exchange(word, {}));
        } else {
            return std::nullopt;
        }
    }
    if (!word.empty()) result.push_back(std::move(word));
    if (result.empty()) return std::nullopt;
    return result;
}

std::vector<std::vector<std::string>> commandAlternatives(const std::vector<std::string>& phrases,
                                                          const std::function<bool(const std::string&)>& known) {
    std::vector<std::vector<std::string>> alternatives;
    for (const std::string& phrase : phrases) {
        auto split = words(phrase);
        if (!split || !std::all_of(split->begin(), split->end(), known)) continue;
        if (std::find(alternatives.begin(), alternatives.end(), *split) == alternatives.end())
            alternatives.push_back(std::move(*split));
    }
    return alternatives;
}

}  // namespace PocketSphinxGrammar

namespace {

constexpr double kDecoderRate = 16000;

Error recognitionError(SpeechRecognizerErrorCode code, std::string description) {
    return Error{kSpeechRecognizerErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

// "en_us" and "EN-US" name the same locale.
std::string normalisedLocale(std::string_view locale) {
    std::string out(locale);
    for (char& c : out) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Mono 16-bit samples at the decoder's rate: channels are averaged, other rates resampled linearly.
std::vector<std::int16_t> decoderSamples(const AudioBuffer& buffer) {
    const std::uint32_t channels = std::max<std::uint32_t>(buffer.format.channels, 1);
    const std::size_t frames = std::min<std::size_t>(buffer.frameCount, buffer.samples.size() / channels);
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (std::uint32_t c = 0; c < channels; ++c) sum += buffer.samples[f * channels + c];
        mono[f] = sum / static_cast<float>(channels);
    }
    const double rate = buffer.format.sampleRate > 0 ? buffer.format.sampleRate : kDecoderRate;
    const std::size_t outFrames =
        rate == kDecoderRate ? frames : static_cast<std::size_t>(std::floor(frames * kDecoderRate / rate));
    std::vector<std::int16_t> out(outFrames);
    for (std::size_t i = 0; i < outFrames; ++i) {
        float value = mono[i];
        if (rate != kDecoderRate) {
            const double at = i * rate / kDecoderRate;
            const auto left = static_cast<std::size_t>(at);
            const std::size_t right = std::min(left + 1, frames - 1);
            const float weight = static_cast<float>(at - static_cast<double>(left));
            value = mono[left] * (1 - weight) + mono[right] * weight;
        }
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
    }
    return out;
}

// The decoder with the command grammar; nothing with the reason when it cannot be built.
struct Decoder {
    ps_decoder_t* ps = nullptr;
    cmd_ln_t* config = nullptr;
    bool inUtterance = false;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (ps) endUtterance();
        if (ps) ps_free(ps);
        if (config) cmd_ln_free_r(config);
    }

    std::optional<std::string> open(const std::filesystem::path& model, const std::vector<std::string>& phrases) {
        const std::string hmm = (model / "en-us").string();
        const std::string dict = (model / "cmudict-en-us.dict").string();
        // Without the front end's noise removal: it adapts from the first frames of each decoder and made one
        // command in two come out as another; with it off the same recordings are heard right every time.
        config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(), "-logfn",
                             "/dev/null", "-samprate", "16000", "-remove_noise", "no", nullptr);
        if (!config) return "The speech model's settings were refused.";
        ps = ps_init(config);
        if (!ps) return "The speech model could not be loaded from " + model.string() + ".";
        const auto alternatives = PocketSphinxGrammar::commandAlternatives(phrases, [this](const std::string& word) {
            char* phones = ps_lookup_word(ps, word.c_str());
            if (!phones) return false;
            ckd_free(phones);
            return true;
        });
        if (alternatives.empty()) return "None of the commands can be spoken in this language.";
        if (!useGrammar(alternatives)) return "The command grammar was refused.";
        if (!startUtterance()) return "The speech decoder would not start.";
        return std::nullopt;
    }

    // One path from the start state to the final state per alternative, all equally likely. Built by hand rather
    // than parsed from JSGF, whose parser in this library leaks each grammar.
    bool useGrammar(const std::vector<std::vector<std::string>>& alternatives) {
        int32 states = 2;
        for (const auto& words : alternatives) states += static_cast<int32>(words.size()) - 1;
        logmath_t* lmath = ps_get_logmath(ps);
        fsg_model_t* fsg = fsg_model_init("commands", lmath, cmd_ln_float32_r(config, "-lw"), states);
        if (!fsg) return false;
        fsg->start_state = 0;
        fsg->final_state = 1;
        const int32 choose = logmath_log(lmath, 1.0 / static_cast<double>(alternatives.size()));
        int32 next = 2;
        for (const auto& words : alternatives) {
            int32 from = 0;
            for (std::size_t i = 0; i < words.size(); ++i) {
                const int32 to = i + 1 == words.size() ? 1 : next++;
                fsg_model_trans_add(fsg, from, to, i == 0 ? choose : 0, fsg_model_word_add(fsg, words[i].c_str()));
                from = to;
            }
        }
        const bool ok = ps_set_fsg(ps, "commands", fsg) == 0 && ps_set_search(ps, "commands") == 0;
        fsg_model_free(fsg);
        return ok;
    }

    bool startUtterance() { return inUtterance = ps_start_utt(ps) == 0; }
    void endUtterance() {
        if (std::exchange(inUtterance, false)) ps_end_utt(ps);
    }

    std::string hypothesis() const {
        const char* hyp = ps_get_hyp(ps, nullptr);
        return hyp ? std::string(hyp) : std::string();
    }
};

}  // namespace

// The decoder runs on a thread of the recognition's own; what it shares with the caller is behind one lock.
class PocketSphinxRecognizer::Recognition final : public SpeechRecognition {
public:
    Recognition(std::filesystem::path model, std::vector<std::string> phrases, SpeechRecognitionOptions options,
                UpdateHandler handler)
        : worker_(std::make_shared<Worker>()) {
        worker_->options = options;
        worker_->handler = std::move(handler);
        thread_ = std::thread([worker = worker_, model = std::move(model), phrases = std::move(phrases)] {
            nameCurrentThread("com.corvane.speech.decoder");
            worker->run(model, phrases);
        });
    }

    ~Recognition() override {
        {
            std::lock_guard lock(worker_->mutex);
            worker_->destroyed = true;
        }
        worker_->wake.notify_all();
        // Destroyed from its own handler: the thread holds the worker and ends by itself.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }

    void append(const AudioBuffer& buffer) override {
        std::vector<std::int16_t> samples = decoderSamples(buffer);
        {
            std::lock_guard lock(worker_->mutex);
            if (worker_->ended || worker_->cancelled || samples.empty()) return;
            worker_->chunks.push_back(std::move(samples));
        }
        worker_->wake.notify_all();
    }

    void endAudio() override { signal(&Worker::ended); }
    void cancel() override { signal(&Worker::cancelled); }

private:
    struct Worker {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::vector<std::int16_t>> chunks;
        bool ended = false;
        bool cancelled = false;
        bool destroyed = false;
        SpeechRecognitionOptions options;
        UpdateHandler handler;

        void report(SpeechRecognitionUpdate update) {
            if (std::lock_guard lock(mutex); destroyed) return;
            handler(update);
        }

        void run(const std::filesystem::path& model, const std::vector<std::string>& phrases) {
            Decoder decoder;
            if (auto failure = decoder.open(model, phrases)) {
                report({std::nullopt, false, recognitionError(SpeechRecognizerErrorCode::failed, *failure)});
                return;
            }
            std::string lastPartial;
            bool heardSpeech = false;
            while (true) {
                std::vector<std::int16_t> chunk;
                bool ending = false;
                {
                    std::unique_lock lock(mutex);
                    wake.wait(lock, [&] { return destroyed || cancelled || ended || !chunks.empty(); });
                    if (destroyed) return;
                    if (cancelled) break;
                    if (!chunks.empty()) {
                        chunk = std::move(chunks.front());
                        chunks.pop_front();
                    } else {
                        ending = true;
                    }
                }
                if (ending) {
                    decoder.endUtterance();
                    report({decoder.hypothesis(), true, std::nullopt});
                    return;
                }
                if (ps_process_raw(decoder.ps, chunk.data(), chunk.size(), FALSE, FALSE) < 0) {
                    report({std::nullopt, false,
                            recognitionError(SpeechRecognizerErrorCode::failed, "The speech decoder failed.")});
                    return;
                }
                const bool inSpeech = ps_get_in_speech(decoder.ps) != 0;
                heardSpeech = heardSpeech || inSpeech;
                if (options.reportPartialResults) {
                    std::string partial = decoder.hypothesis();
                    if (!partial.empty() && partial != lastPartial) {
                        lastPartial = partial;
                        report({std::move(partial), false, std::nullopt});
                    }
                }
                // The speaker paused after speaking: that utterance is the result. Noise that gave no words is
                // forgotten and listening goes on.
                if (heardSpeech && !inSpeech) {
                    decoder.endUtterance();
                    std::string text = decoder.hypothesis();
                    if (!text.empty()) {
                        report({std::move(text), true, std::nullopt});
                        return;
                    }
                    heardSpeech = false;
                    lastPartial.clear();
                    decoder.startUtterance();
                }
            }
            report({std::nullopt, false,
                    recognitionError(SpeechRecognizerErrorCode::cancelled, "Recognition cancelled.")});
        }
    };

    void signal(bool Worker::*flag) {
        {
            std::lock_guard lock(worker_->mutex);
            (*worker_).*flag = true;
        }
        worker_->wake.notify_all();
    }

    std::shared_ptr<Worker> worker_;
    std::thread thread_;
};

PocketSphinxRecognizer::PocketSphinxRecognizer(AudioInput& audio, std::vector<std::string> phrases,
                                               std::filesystem::path modelFolder)
    : audio_(audio),
      phrases_(std::move(phrases)),
      modelFolder_(std::move(modelFolder)),
      answers_(std::make_unique<SerialQueue>("com.corvane.speech")) {}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

bool PocketSphinxRecognizer::modelPresent() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(modelFolder_ / "en-us" / "mdef", ec) &&
           std::filesystem::is_regular_file(modelFolder_ / "cmudict-en-us.dict", ec);
}

SpeechRecognizerCapabilities PocketSphinxRecognizer::capabilities() const {
    return {.available = true};
}

void PocketSphinxRecognizer::requestAuthorization(AuthorizationHandler handler) {
    if (!handler) return;
    answers_->post([this, handler = std::move(handler)] {
        handler(audio_.inputFormat() ? SpeechAuthorization::authorized : SpeechAuthorization::denied);
    });
}

std::optional<SpeechRecognizerInfo> PocketSphinxRecognizer::recognizer(std::string_view locale) {
    if (normalisedLocale(locale) != normalisedLocale(kLocale)) return std::nullopt;
    return defaultRecognizer();
}

std::optional<SpeechRecognizerInfo> PocketSphinxRecognizer::defaultRecognizer() {
    // The one model there is serves every locale that has none.
    return SpeechRecognizerInfo{kLocale, modelPresent()};
}

Result<std::unique_ptr<SpeechRecognition>> PocketSphinxRecognizer::startRecognition(std::string_view locale,
                                                                                    SpeechRecognitionOptions options,
                                                                                    UpdateHandler handler) {
    if (!recognizer(locale))
        return fail(recognitionError(SpeechRecognizerErrorCode::unsupportedLocale,
                                     "There is no speech model for " + std::string(locale) + "."));
    if (!modelPresent())
        return fail(recognitionError(SpeechRecognizerErrorCode::unavailable,
                                     "The speech model is missing from " + modelFolder_.string() + "."));
    return std::unique_ptr<SpeechRecognition>(
        std::make_unique<Recognition>(modelFolder_, phrases_, options, std::move(handler)));
}

}  // namespace cvn
