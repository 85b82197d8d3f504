#pragma once
// The four AI text tasks (summarise, fix grammar, explain code, draft a formal e-mail) answered by the configured
// provider — a local model server, the Gemini API or an OpenAI-compatible server — or, when AI is off, the local
// engine is chosen, the key is missing or the provider fails in any way, by an offline heuristic. The caller always
// gets text, and is told why when the heuristic stands in for the provider it chose; nothing is logged, and the key
// never leaves the request it was read for.

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "CVNKit/Foundation/RawValues.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Models/AIConfig.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "CVNKit/Models/TextSelectionBarConfig.hpp"
#include "CVNKit/Platform/CredentialStore.hpp"
#include "CVNKit/Platform/HttpClient.hpp"

namespace cvn {

enum class AITaskKind { summarize, fixGrammar, explainCode, formalEmail };

template <>
struct RawValues<AITaskKind> {
    static constexpr std::string_view typeName = "AITaskKind";
    static constexpr std::array table = {
        std::pair{AITaskKind::summarize, std::string_view("summarize")},
        std::pair{AITaskKind::fixGrammar, std::string_view("fixGrammar")},
        std::pair{AITaskKind::explainCode, std::string_view("explainCode")},
        std::pair{AITaskKind::formalEmail, std::string_view("formalEmail")},
    };
};

namespace AITaskKinds {
inline constexpr std::array<AITaskKind, 4> allCases = {AITaskKind::summarize, AITaskKind::fixGrammar,
                                                       AITaskKind::explainCode, AITaskKind::formalEmail};
}  // namespace AITaskKinds

constexpr std::string_view localizedTitle(AITaskKind task, AppLanguage language) {
    switch (task) {
        case AITaskKind::summarize:
            return localized(language, "AI Summarize", "AI Özetle");
        case AITaskKind::fixGrammar:
            return localized(language, "AI Fix Grammar", "AI Yazım Düzelt");
        case AITaskKind::explainCode:
            return localized(language, "AI Explain Code", "AI Kodu Açıkla");
        case AITaskKind::formalEmail:
            return localized(language, "AI Draft Email", "AI Resmi E-posta");
    }
    return "";
}

// The task of one of the selection bar's four AI actions; nothing for the others.
constexpr std::optional<AITaskKind> aiTask(TextSelectionActionKind action) {
    switch (action) {
        case TextSelectionActionKind::aiSummarize:
            return AITaskKind::summarize;
        case TextSelectionActionKind::aiFixGrammar:
            return AITaskKind::fixGrammar;
        case TextSelectionActionKind::aiExplainCode:
            return AITaskKind::explainCode;
        case TextSelectionActionKind::aiFormalEmail:
            return AITaskKind::formalEmail;
        default:
            return std::nullopt;
    }
}

// Where the two remote providers live. Tests point them at a local server.
struct AIProviderHosts {
    std::string geminiBaseURL = "https://generativelanguage.googleapis.com";
    std::string openAIBaseURL = "https://api.openai.com";
};

// What a call reaches the outside through. Both must outlive every call.
struct AITextServicePorts {
    HttpClient& http;
    CredentialStore& credentials;
    AIProviderHosts hosts = {};
};

// What a call gives.
struct AITextAnswer {
    std::string text;
    // Why the offline heuristic answered in place of the provider the configuration chose, in the answer's
    // language (for the AI card and page to show); nothing when the provider answered, or when AI is off or the
    // local engine is chosen.
    std::optional<std::string> fallbackReason;

    bool operator==(const AITextAnswer&) const = default;
};

namespace AITextService {

inline constexpr Duration requestTimeout = std::chrono::seconds(18);
// A larger answer counts as a failure.
inline constexpr std::size_t maxResponseBytes = 4 * 1024 * 1024;

inline constexpr std::string_view defaultOllamaModel = "llama3.2";
inline constexpr std::string_view defaultGeminiModel = "gemini-2.5-flash";
inline constexpr std::string_view defaultOpenAIModel = "gpt-4o-mini";

// The answer for the task. The API key is read from the credential store for each call; the key field of `config`
// is not used. Runs on the awaiting task's executor; the key is read on the background pool.
Task<AITextAnswer> perform(AITextServicePorts ports, AITaskKind task, std::string text, AIConfig config,
                           AppLanguage language);

// The instruction sent ahead of the text to every provider.
std::string buildSystemPrompt(AITaskKind task, AppLanguage language);

// The offline answer; pure.
std::string runOfflineSmartHeuristic(AITaskKind task, std::string_view input, AppLanguage language);

// The request the provider of `config` gets, or nothing when none may be sent: the local engine, AI switched off,
// a remote provider without a key, an address that is no http(s) URL, or a key bound for a public host over plain
// http. `apiKey` is the credential store's value, not the configuration's. An OpenAI-compatible endpoint is a
// server's base ("/v1/chat/completions" is added), its API base ending in "/v1" ("/chat/completions" is added) or
// the whole address; Gemini takes its own default model for an empty one or the local server's default.
std::optional<HttpRequest> buildRequest(const AIConfig& config, std::string_view apiKey, std::string_view systemPrompt,
                                        std::string_view text, const AIProviderHosts& hosts = {});

// The provider's answer, trimmed; nothing for a failed transfer, a status outside 2xx, a body over the cap or that
// is no JSON object, a missing step of the answer's path, or an empty answer.
std::optional<std::string> parseResponse(AIProvider provider, const HttpResult& result);
// The same, or why there is no answer, in that language.
Result<std::string, std::string> readResponse(AIProvider provider, const HttpResult& result, AppLanguage language);

// Loopback, private-range or link-local: an IP literal in those ranges, or "localhost". Names are not resolved, so
// any other name counts as public.
bool isLocalNetworkHost(std::string_view host);

// Why a request to `url` would not be sent, or nothing when it would: an http(s) URL with a host, and a key only
// over https or to the local network. The settings page shows it beside the endpoint.
std::optional<std::string> endpointRefusal(std::string_view url, bool carriesKey, AppLanguage language);

}  // namespace AITextService

}  // namespace cvn
