#include "Platform/Linux/Media/PocketSphinxRecognizer.hpp"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/logmath.h>
#include <sphinxbase/ngram_model.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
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

constexpr const char* kDictationSearch = "dictation";
constexpr const char* kCommandSearch = "commands";
constexpr float kHeavierLanguageWeight = 10.0f;
constexpr std::size_t kChunkFrames = 1024;

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::size_t wordCount(const std::string& text) {
    std::size_t count = 0;
    bool inWord = false;
    for (char c : text) {
        const bool space = c == ' ';
        if (!space && !inWord) ++count;
        inWord = !space;
    }
    return count;
}

bool isFiller(const char* word) {
    return !word || word[0] == '<' || word[0] == '[';
}

// A decoder with two searches: the language model ("dictation") and the command grammar with its loop of frequent
// words ("commands"). Used by one thread at a time.
class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (ps_) endUtterance();
        if (ps_) ps_free(ps_);
        if (config_) cmd_ln_free_r(config_);
    }

    // Nothing, or why it cannot be built.
    std::optional<std::string> open(const std::filesystem::path& model, const std::vector<std::string>& phrases) {
        const std::string hmm = (model / "en-us").string();
        const std::string dict = (model / "cmudict-en-us.dict").string();
        // Without the front end's noise removal: it adapts from the first frames of each decoder and made one
        // command in two come out as another; with it off the same recordings are heard right every time.
        config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(), "-logfn",
                              "/dev/null", "-samprate", "16000", "-remove_noise", "no", nullptr);
        if (!config_) return "The speech model's settings were refused.";
        ps_ = ps_init(config_);
        if (!ps_) return "The speech model could not be loaded from " + model.string() + ".";
        const std::string lmPath = (model / "en-us.lm.bin").string();
        ngram_model_t* lm = ngram_model_read(config_, lmPath.c_str(), NGRAM_AUTO, ps_get_logmath(ps_));
        if (!lm) return "The language model could not be loaded from " + lmPath + ".";
        // Its words are ranked before the search takes it: the search changes the unigrams' probabilities.
        const std::vector<std::string> garbage = frequentWords(lm, PocketSphinxRecognizer::kGarbageWords);
        const bool searchable = ps_set_lm(ps_, kDictationSearch, lm) == 0;
        ngram_model_free(lm);  // the search holds it
        if (!searchable) return "The language model could not be used.";
        languageModel_ = ps_get_lm(ps_, kDictationSearch);
        languageWeight_ = cmd_ln_float32_r(config_, "-lw");
        const auto alternatives = PocketSphinxGrammar::commandAlternatives(
            phrases, [this](const std::string& word) { return knows(word); });
        if (alternatives.empty()) return "None of the commands can be spoken in this language.";
        if (!useGrammar(alternatives, garbage)) return "The command grammar was refused.";
        for (const auto& words : alternatives) commands_.insert(joined(words));
        cmn_t* cmn = means();
        initialMeans_.assign(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
        return std::nullopt;
    }

    const std::vector<mfcc_t>& initialMeans() const { return initialMeans_; }
    std::vector<mfcc_t> currentMeans() {
        cmn_t* cmn = means();
        return std::vector<mfcc_t>(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
    }

    // An utterance of that search from these cepstral means, as the start of a stream: the noise level the front
    // end tracks starts afresh, so what it makes of the sound does not depend on what it heard before.
    bool startUtterance(const char* search, const std::vector<mfcc_t>& startingMeans) {
        endUtterance();
        if (ps_set_search(ps_, search) != 0 || ps_start_stream(ps_) != 0) return false;
        cmn_live_set(means(), startingMeans.data());
        return inUtterance_ = ps_start_utt(ps_) == 0;
    }
    void endUtterance() {
        if (std::exchange(inUtterance_, false)) ps_end_utt(ps_);
    }
    bool process(const std::int16_t* samples, std::size_t count) {
        return ps_process_raw(ps_, samples, count, FALSE, FALSE) >= 0;
    }
    bool inSpeech() const { return ps_get_in_speech(ps_) != 0; }

    std::string hypothesis() const {
        const char* hyp = ps_get_hyp(ps_, nullptr);
        return hyp ? std::string(hyp) : std::string();
    }
    bool isCommand(const std::string& text) const { return commands_.count(text) > 0; }

    // How long the last utterance's speech lasted, silence left out.
    double speechSeconds() const {
        double speech = 0, cpu = 0, wall = 0;
        ps_get_utt_time(ps_, &speech, &cpu, &wall);
        return speech;
    }

    // The last utterance's word posteriors, averaged; 0 without words.
    double meanWordPosterior() {
        logmath_t* lmath = ps_get_logmath(ps_);
        double sum = 0;
        std::size_t words = 0;
        for (ps_seg_t* seg = ps_seg_iter(ps_); seg; seg = ps_seg_next(seg)) {
            if (isFiller(ps_seg_word(seg))) continue;
            int32 acoustic = 0, language = 0, backoff = 0;
            sum += logmath_exp(lmath, ps_seg_prob(seg, &acoustic, &language, &backoff));
            ++words;
        }
        return words ? sum / static_cast<double>(words) : 0;
    }

    // The utterance decoded again from these means; nothing when the decoder fails or `interrupted` says so.
    std::optional<std::string> decodeAgain(const char* search, const std::vector<std::int16_t>& sound,
                                           const std::vector<mfcc_t>& startingMeans,
                                           const std::function<bool()>& interrupted) {
        if (!startUtterance(search, startingMeans)) return std::nullopt;
        for (std::size_t at = 0; at < sound.size(); at += kChunkFrames) {
            if (interrupted() || !process(sound.data() + at, std::min(kChunkFrames, sound.size() - at))) {
                endUtterance();
                return std::nullopt;
            }
        }
        endUtterance();
        return hypothesis();
    }

    // The language model's weight, heavier or back to the model's own.
    void weighLanguage(bool heavier) {
        ngram_model_apply_weights(languageModel_, heavier ? kHeavierLanguageWeight : languageWeight_,
                                  cmd_ln_float32_r(config_, "-wip"));
    }

private:
    cmn_t* means() const { return ps_get_feat(ps_)->cmn_struct; }

    bool knows(const std::string& word) const {
        char* phones = ps_lookup_word(ps_, word.c_str());
        if (!phones) return false;
        ckd_free(phones);
        return true;
    }

    // The language model's most probable words that the dictionary can spell, most probable first.
    std::vector<std::string> frequentWords(ngram_model_t* lm, std::size_t count) const {
        const std::uint32_t unigrams = ngram_model_get_counts(lm)[0];
        std::vector<std::pair<int32, int32>> ranked;  // probability, word id
        ranked.reserve(unigrams);
        for (std::uint32_t id = 0; id < unigrams; ++id) {
            if (isFiller(ngram_word(lm, static_cast<int32>(id)))) continue;
            int32 used = 0;
            ranked.emplace_back(ngram_ng_prob(lm, static_cast<int32>(id), nullptr, 0, &used),
                                static_cast<int32>(id));
        }
        std::sort(ranked.begin(), ranked.end(), std::greater<>());
        std::vector<std::string> words;
        for (const auto& [probability, id] : ranked) {
            if (words.size() == count) break;
            std::string word = ngram_word(lm, id);
            if (knows(word)) words.push_back(std::move(word));
        }
        return words;
    }

    // From the start state either one command phrase, all equally likely, or one or more frequent words.
    // Built by hand rather than parsed from JSGF, whose parser in this library leaks each grammar.
    bool useGrammar(const std::vector<std::vector<std::string>>& alternatives, const std::vector<std::string>& garbage) {
        constexpr int32 start = 0, final = 1, loop = 2;
        int32 states = 3;
        for (const auto& words : alternatives) states += static_cast<int32>(words.size()) - 1;
        logmath_t* lmath = ps_get_logmath(ps_);
        fsg_model_t* fsg = fsg_model_init(kCommandSearch, lmath, languageWeight_, states);
        if (!fsg) return false;
        fsg->start_state = start;
        fsg->final_state = final;
        const int32 choose = logmath_log(lmath, 0.5 / static_cast<double>(alternatives.size()));
        int32 next = 3;
        for (const auto& words : alternatives) {
            int32 from = start;
            for (std::size_t i = 0; i < words.size(); ++i) {
                const int32 to = i + 1 == words.size() ? final : next++;
                fsg_model_trans_add(fsg, from, to, i == 0 ? choose : 0, fsg_model_word_add(fsg, words[i].c_str()));
                from = to;
            }
        }
        if (!garbage.empty()) {
            const int32 word = logmath_log(lmath, PocketSphinxRecognizer::kGarbageWordProbability /
                                                      static_cast<double>(garbage.size()));
            const int32 enter = logmath_log(lmath, 0.5) + word;
            for (const auto& text : garbage) {
                const int32 id = fsg_model_word_add(fsg, text.c_str());
                fsg_model_trans_add(fsg, start, loop, enter, id);
                fsg_model_trans_add(fsg, loop, loop, word, id);
            }
            fsg_model_null_trans_add(fsg, loop, final, 0);
        }
        const bool ok = ps_set_fsg(ps_, kCommandSearch, fsg) == 0;
        fsg_model_free(fsg);
        return ok;
    }

    ps_decoder_t* ps_ = nullptr;
    cmd_ln_t* config_ = nullptr;
    ngram_model_t* languageModel_ = nullptr;  // belongs to the dictation search
    float32 languageWeight_ = 0;
    std::set<std::string> commands_;
    std::vector<mfcc_t> initialMeans_;
    bool inUtterance_ = false;
};

struct Verdict {
    std::string transcript;
    SpeechTranscriptKind kind;
};

// What the utterance was; nothing when the decoder failed or the recognition was interrupted.
std::optional<Verdict> decide(Decoder& decoder, const std::vector<std::int16_t>& sound, const std::string& streamed,
                              const std::function<bool()>& interrupted) {
    const std::vector<mfcc_t> adapted = decoder.currentMeans();
    auto command = decoder.decodeAgain(kCommandSearch, sound, adapted, interrupted);
    if (!command) return std::nullopt;
    if (decoder.isCommand(*command)) return Verdict{std::move(*command), SpeechTranscriptKind::command};

    PocketSphinxGrammar::DictationEvidence evidence;
    evidence.streamed = streamed;
    auto dictated = decoder.decodeAgain(kDictationSearch, sound, adapted, interrupted);
    if (!dictated) return std::nullopt;
    evidence.adapted = *dictated;
    evidence.meanWordPosterior = decoder.meanWordPosterior();
    evidence.speechSeconds = decoder.speechSeconds();
    decoder.weighLanguage(true);
    auto weighted = decoder.decodeAgain(kDictationSearch, sound, adapted, interrupted);
    decoder.weighLanguage(false);
    if (!weighted) return std::nullopt;
    evidence.weighted = *weighted;
    if (PocketSphinxGrammar::isConfidentDictation(evidence))
        return Verdict{std::move(evidence.adapted), SpeechTranscriptKind::dictation};
    return Verdict{"", SpeechTranscriptKind::unrecognised};
}

}  // namespace

namespace PocketSphinxGrammar {

bool isConfidentDictation(const DictationEvidence& evidence) {
    const auto words = static_cast<double>(wordCount(evidence.adapted));
    return evidence.streamed == evidence.adapted && evidence.adapted == evidence.weighted &&
           words >= static_cast<double>(kMinimumDictationWords) &&
           words >= kMinimumWordsPerSecond * evidence.speechSeconds &&
           evidence.meanWordPosterior >= kMinimumMeanWordPosterior;
}

}  // namespace PocketSphinxGrammar

// Keeps the decoder between recognitions: loading it takes most of a second.
struct PocketSphinxRecognizer::DecoderPool {
    std::mutex mutex;
    std::unique_ptr<Decoder> idle;

    std::unique_ptr<Decoder> take() {
        std::lock_guard lock(mutex);
        return std::move(idle);
    }
    void giveBack(std::unique_ptr<Decoder> decoder) {
        decoder->endUtterance();
        std::lock_guard lock(mutex);
        if (!idle) idle = std::move(decoder);
    }
};

// The decoder runs on a thread of the recognition's own; what it shares with the caller is behind one lock.
class PocketSphinxRecognizer::Recognition final : public SpeechRecognition {
public:
    Recognition(std::shared_ptr<DecoderPool> decoders, std::filesystem::path model, std::vector<std::string> phrases,
                SpeechRecognitionOptions options, UpdateHandler handler)
        : worker_(std::make_shared<Worker>()) {
        worker_->options = options;
        worker_->handler = std::move(handler);
        thread_ = std::thread([worker = worker_, decoders = std::move(decoders), model = std::move(model),
                               phrases = std::move(phrases)] {
            nameCurrentThread("com.corvane.speech.decoder");
            worker->run(*decoders, model, phrases);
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
        bool interrupted() {
            std::lock_guard lock(mutex);
            return cancelled || destroyed;
        }

        static SpeechRecognitionUpdate failure(std::string description) {
            return {std::nullopt, false, recognitionError(SpeechRecognizerErrorCode::failed, std::move(description))};
        }

        // The final report on what was heard; nothing when the recognition was interrupted meanwhile.
        std::optional<SpeechRecognitionUpdate> verdict(Decoder& decoder, const std::vector<std::int16_t>& sound) {
            decoder.endUtterance();
            const std::string streamed = decoder.hypothesis();
            // Nothing but silence or noise: nothing was said.
            if (streamed.empty()) return SpeechRecognitionUpdate{"", true, std::nullopt};
            auto decided = decide(decoder, sound, streamed, [this] { return interrupted(); });
            if (!decided) {
                if (interrupted()) return std::nullopt;
                return failure("The speech decoder failed.");
            }
            return SpeechRecognitionUpdate{std::move(decided->transcript), true, std::nullopt, decided->kind};
        }

        void run(DecoderPool& decoders, const std::filesystem::path& model, const std::vector<std::string>& phrases) {
            std::unique_ptr<Decoder> decoder = decoders.take();
            if (!decoder) {
                decoder = std::make_unique<Decoder>();
                if (auto failed = decoder->open(model, phrases)) {
                    report(failure(*failed));
                    return;
                }
            }
            listen(*decoder);
            decoders.giveBack(std::move(decoder));
        }

        void listen(Decoder& decoder) {
            // Each recognition starts from the model's cepstral means, whatever the last one heard.
            if (!decoder.startUtterance(kDictationSearch, decoder.initialMeans())) {
                report(failure("The speech decoder would not start."));
                return;
            }
            std::vector<std::int16_t> sound;  // the utterance so far, to decide on at its end
            std::string lastPartial;
            bool heardSpeech = false;
            while (true) {
                std::vector<std::int16_t> chunk;
                {
                    std::unique_lock lock(mutex);
                    wake.wait(lock, [&] { return destroyed || cancelled || ended || !chunks.empty(); });
                    if (destroyed) return;
                    if (cancelled) break;
                    if (!chunks.empty()) {
                        chunk = std::move(chunks.front());
                        chunks.pop_front();
                    }
                }
                if (chunk.empty()) {  // the sound has ended
                    finish(decoder, sound);
                    return;
                }
                sound.insert(sound.end(), chunk.begin(), chunk.end());
                if (!decoder.process(chunk.data(), chunk.size())) {
                    report(failure("The speech decoder failed."));
                    return;
                }
                const bool inSpeech = decoder.inSpeech();
                heardSpeech = heardSpeech || inSpeech;
                if (options.reportPartialResults) {
                    std::string partial = decoder.hypothesis();
                    if (!partial.empty() && partial != lastPartial) {
                        lastPartial = partial;
                        report({std::move(partial), false, std::nullopt});
                    }
                }
                // The speaker paused after speaking: that utterance is decided on. Noise that gave no words is
                // forgotten and listening goes on.
                if (heardSpeech && !inSpeech) {
                    decoder.endUtterance();
                    if (!decoder.hypothesis().empty()) {
                        finish(decoder, sound);
                        return;
                    }
                    heardSpeech = false;
                    lastPartial.clear();
                    sound.clear();
                    decoder.startUtterance(kDictationSearch, decoder.currentMeans());
                }
            }
            report(cancellation());
        }

        // The verdict on what was heard, or the cancellation that came while it was being reached.
        void finish(Decoder& decoder, const std::vector<std::int16_t>& sound) {
            auto update = verdict(decoder, sound);
            report(update ? std::move(*update) : cancellation());
        }

        static SpeechRecognitionUpdate cancellation() {
            return {std::nullopt, false,
                    recognitionError(SpeechRecognizerErrorCode::cancelled, "Recognition cancelled.")};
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
      answers_(std::make_unique<SerialQueue>("com.corvane.speech")),
      decoders_(std::make_shared<DecoderPool>()) {}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

bool PocketSphinxRecognizer::modelPresent() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(modelFolder_ / "en-us" / "mdef", ec) &&
           std::filesystem::is_regular_file(modelFolder_ / "cmudict-en-us.dict", ec) &&
           std::filesystem::is_regular_file(modelFolder_ / "en-us.lm.bin", ec);
}

SpeechRecognizerCapabilities PocketSphinxRecognizer::capabilities() const {
    return {.available = true, .decidesAtTheEnd = true};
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
        std::make_unique<Recognition>(decoders_, modelFolder_, phrases_, options, std::move(handler)));
}

}  // namespace cvn
