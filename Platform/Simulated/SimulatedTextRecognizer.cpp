#include "Platform/Simulated/SimulatedTextRecognizer.hpp"

#include <algorithm>
#include <utility>

#include "Platform/Simulated/SimulatedCompletion.hpp"

namespace cvn::sim {

SimulatedTextRecognizer::SimulatedTextRecognizer(Executor& mainExecutor) : executor_(mainExecutor) {}

TextRecognizerCapabilities SimulatedTextRecognizer::capabilities() const {
    return state_.withLock([](const State& s) { return s.capabilities; });
}

std::shared_ptr<TextRecognition> SimulatedTextRecognizer::recognize(TextRecognitionRequest request,
                                                                    Completion completion) {
    auto result = state_.withLock([&](State& s) -> TextRecognitionResult {
        s.requests.push_back(request);
        using Kind = TextRecognitionErrorKind;
        if (!s.capabilities.available) return fail(TextRecognitionError{Kind::unavailable, "No text recogniser."});
        for (const auto& language : request.languages)
            if (std::find(s.capabilities.languages.begin(), s.capabilities.languages.end(), language) ==
                s.capabilities.languages.end())
                return fail(TextRecognitionError{Kind::unsupportedLanguage, "No model for " + language + "."});
        if (s.nextError) return fail(*std::exchange(s.nextError, std::nullopt));
        if (request.imageData.empty()) return fail(TextRecognitionError{Kind::invalidImage, "Not an image."});
        auto it = s.images.find(request.imageData);
        return it == s.images.end() ? std::vector<std::string>{} : it->second;
    });
    auto pending = std::make_shared<PendingCompletion<TextRecognitionResult>>(std::move(completion));
    deliverLater(executor_, pending, std::move(result));
    Executor* executor = &executor_;
    return std::make_shared<CancelHandle<TextRecognition>>([pending, executor] {
        if (auto completion = pending->take())
            executor->post([completion = std::move(completion)] {
                completion(fail(TextRecognitionError{TextRecognitionErrorKind::cancelled, "Cancelled."}));
            });
    });
}

void SimulatedTextRecognizer::addImage(std::string imageData, std::vector<std::string> lines) {
    state_.withLock([&](State& s) { s.images[std::move(imageData)] = std::move(lines); });
}

void SimulatedTextRecognizer::failNext(TextRecognitionError error) {
    state_.withLock([&](State& s) { s.nextError = std::move(error); });
}

void SimulatedTextRecognizer::setCapabilities(TextRecognizerCapabilities capabilities) {
    state_.withLock([&](State& s) { s.capabilities = std::move(capabilities); });
}

std::vector<TextRecognitionRequest> SimulatedTextRecognizer::requests() const {
    return state_.withLock([](const State& s) { return s.requests; });
}

}  // namespace cvn::sim
