#pragma once
// The provider of the selected-text assistant's AI tasks ("aiConfig").

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

enum class AIProvider { smartLocal, ollama, gemini, openAICompatible };

template <>
struct RawValues<AIProvider> {
    static constexpr std::string_view typeName = "AIProvider";
    static constexpr std::array table = {
        std::pair{AIProvider::smartLocal, std::string_view("smartLocal")},
        std::pair{AIProvider::ollama, std::string_view("ollama")},
        std::pair{AIProvider::gemini, std::string_view("gemini")},
        std::pair{AIProvider::openAICompatible, std::string_view("openAICompatible")},
    };
};

constexpr std::string_view localizedTitle(AIProvider provider, AppLanguage language) {
    switch (provider) {
        case AIProvider::smartLocal:
            return localized(language, "Smart On-Device (Offline)", "Yerel Akıllı Motor (Çevrimdışı)");
        case AIProvider::ollama: return localized(language, "Ollama (Local LLM)", "Ollama (Yerel LLM)");
        case AIProvider::gemini: return "Google Gemini API";
        case AIProvider::openAICompatible: return localized(language, "OpenAI / Compatible API", "OpenAI / Uyumlu API");
    }
    return "";
}

struct AIConfig {
    // A local model server on the loopback interface, at its usual port, and its usual model.
    static constexpr std::string_view defaultEndpointURL = "http://127.0.0.1:11434";
    static constexpr std::string_view defaultModelName = "llama3.2";

    bool isEnabled = true;  // off: the AI actions answer on the device
    AIProvider provider = AIProvider::smartLocal;
    std::string endpointURL{defaultEndpointURL};  // for ollama and openAICompatible
    std::string modelName{defaultModelName};
    // Secret for gemini and openAICompatible. It lives in the credential store: the writer
    // never puts it into a document, the reader still takes it from an older one.
    std::string apiKey;

    bool operator==(const AIConfig&) const = default;
};

// Tolerant: absent or null keys take their defaults. "apiKey" is read but never written.
template <>
struct JsonCoder<AIConfig> {
    static void encode(Encoder& e, const AIConfig& v);
    static AIConfig decode(Decoder& d);
};

}  // namespace cvn
