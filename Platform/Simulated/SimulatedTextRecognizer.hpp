#pragma once
// Simulated text recognition: the test says which lines an image shows; an image it said nothing about shows no
// text, and bytes that are empty are no image. Completions run on the main executor; requests are recorded.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/TextRecognizer.hpp"

namespace cvn::sim {

class SimulatedTextRecognizer final : public TextRecognizer {
public:
    // The executor must outlive this and what it posts.
    explicit SimulatedTextRecognizer(Executor& mainExecutor);

    TextRecognizerCapabilities capabilities() const override;
    std::shared_ptr<TextRecognition> recognize(TextRecognitionRequest request, Completion completion) override;

    // What the image with these bytes shows, line by line.
    void addImage(std::string imageData, std::vector<std::string> lines);
    // The next recognition fails with this error.
    void failNext(TextRecognitionError error);
    void setCapabilities(TextRecognizerCapabilities capabilities);
    std::vector<TextRecognitionRequest> requests() const;

private:
    struct State {
        TextRecognizerCapabilities capabilities{.available = true, .languages = {"en-US", "tr-TR"}};
        std::map<std::string, std::vector<std::string>> images;
        std::optional<TextRecognitionError> nextError;
        std::vector<TextRecognitionRequest> requests;
    };

    Executor& executor_;
    Guarded<State> state_;
};

}  // namespace cvn::sim
