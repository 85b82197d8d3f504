#include "CVNKit/Services/Text/AITextService.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"
#include "CVNKit/Platform/HttpTask.hpp"

namespace cvn {

namespace {

// ---- Request bodies ------------------------------------------------------------------

struct OllamaRequestBody {
    std::string model;
    std::string prompt;
};

struct GeminiRequestBody {
    std::string text;
};

struct ChatMessage {
    std::string role;
    std::string content;
};

struct OpenAIRequestBody {
    std::string model;
    std::vector<ChatMessage> messages;
};

// ---- Answer paths --------------------------------------------------------------------

// The first element of an array; an empty array fails like a missing key.
template <class T>
struct FirstElement {
    T value;
};

struct OllamaAnswer {
    std::string response;
};

struct GeminiPart {
    std::string text;
};

struct GeminiContent {
    FirstElement<GeminiPart> parts;
};

struct GeminiCandidate {
    GeminiContent content;
};

struct GeminiAnswer {
    FirstElement<GeminiCandidate> candidates;
};

struct OpenAIMessage {
    std::string content;
};

struct OpenAIChoice {
    OpenAIMessage message;
};

struct OpenAIAnswer {
    FirstElement<OpenAIChoice> choices;
};

}  // namespace

template <>
struct JsonCoder<OllamaRequestBody> {
    static void encode(Encoder& e, const OllamaRequestBody& v) {
        auto o = e.object();
        o.field("model", v.model);
        o.field("prompt", v.prompt);
        o.field("stream", false);
    }
};

template <>
struct JsonCoder<GeminiRequestBody> {
    static void encode(Encoder& e, const GeminiRequestBody& v) {
        auto o = e.object();
        Encoder contents = o.encoder().child("contents");
        std::vector<std::map<std::string, std::vector<std::map<std::string, std::string>>>> body = {
            {{"parts", {{{"text", v.text}}}}}};
        contents.write(body);
    }
};

template <>
struct JsonCoder<ChatMessage> {
    static void encode(Encoder& e, const ChatMessage& v) {
        auto o = e.object();
        o.field("role", v.role);
        o.field("content", v.content);
    }
};

template <>
struct JsonCoder<OpenAIRequestBody> {
    static void encode(Encoder& e, const OpenAIRequestBody& v) {
        auto o = e.object();
        o.field("model", v.model);
        o.field("messages", v.messages);
    }
};

template <class T>
struct JsonCoder<FirstElement<T>> {
    static FirstElement<T> decode(Decoder& d) {
        std::size_t count = d.arraySize();
        if (d.failed()) return {};
        if (count == 0) {
            d.fail(DecodingErrorKind::missingKey, "The array is empty.");
            return {};
        }
        Decoder first = d.elementAt(0);
        return {first.read<T>()};
    }
};

template <>
struct JsonCoder<OllamaAnswer> {
    static OllamaAnswer decode(Decoder& d) {
        auto o = d.object();
        return {o.required<std::string>("response")};
    }
};

template <>
struct JsonCoder<GeminiPart> {
    static GeminiPart decode(Decoder& d) {
        auto o = d.object();
        return {o.required<std::string>("text")};
    }
};

template <>
struct JsonCoder<GeminiContent> {
    static GeminiContent decode(Decoder& d) {
        auto o = d.object();
        return {o.required<FirstElement<GeminiPart>>("parts")};
    }
};

template <>
struct JsonCoder<GeminiCandidate> {
    static GeminiCandidate decode(Decoder& d) {
        auto o = d.object();
        return {o.required<GeminiContent>("content")};
    }
};

template <>
struct JsonCoder<GeminiAnswer> {
    static GeminiAnswer decode(Decoder& d) {
        auto o = d.object();
        return {o.required<FirstElement<GeminiCandidate>>("candidates")};
    }
};

template <>
struct JsonCoder<OpenAIMessage> {
    static OpenAIMessage decode(Decoder& d) {
        auto o = d.object();
        return {o.required<std::string>("content")};
    }
};

template <>
struct JsonCoder<OpenAIChoice> {
    static OpenAIChoice decode(Decoder& d) {
        auto o = d.object();
        return {o.required<OpenAIMessage>("message")};
    }
};

template <>
struct JsonCoder<OpenAIAnswer> {
    static OpenAIAnswer decode(Decoder& d) {
        auto o = d.object();
        return {o.required<FirstElement<OpenAIChoice>>("choices")};
    }
};

namespace {

std::string stripSlashes(std::string_view text) {
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return std::string(text);
}

std::string orDefault(const std::string& value, std::string_view fallback) {
    return value.empty() ? std::string(fallback) : value;
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Why the request may not go to `url`, or nothing when it may: an http(s) URL with a host, and a key only over https
// or to the local network (a model server on this machine or the LAN).
std::optional<std::string> refusalToContact(std::string_view url, bool carriesKey, AppLanguage language) {
    auto parts = UrlComponents::parse(url);
    auto host = parts ? parts->host() : std::nullopt;
    const std::string scheme = parts && parts->scheme() ? asciiLowercased(*parts->scheme()) : "";
    if (!host || host->empty() || (scheme != "https" && scheme != "http")) {
        return language == AppLanguage::tr ? "Uç nokta bir http veya https adresi değil."
                                           : "The endpoint is not an http or https address.";
    }
    if (scheme == "https" || !carriesKey || AITextService::isLocalNetworkHost(*host)) return std::nullopt;
    return language == AppLanguage::tr
               ? "API anahtarı düz http ile yalnızca bu makineye veya yerel ağa gönderilir: " + *host +
                     " için https gerekir."
               : "The API key goes over plain http only to this machine or the local network: " + *host +
                     " needs https.";
}

struct Prepared {
    std::optional<HttpRequest> request;
    std::optional<std::string> refusal;  // why nothing may be sent, when the user chose a provider
};

template <class Body>
Prepared postRequest(std::string url, const Body& body, bool carriesKey, AppLanguage language) {
    if (auto refusal = refusalToContact(url, carriesKey, language)) return {std::nullopt, std::move(refusal)};
    auto text = encodeJsonText(body);
    if (!text) return {};
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(*text);
    request.timeout = AITextService::requestTimeout;
    request.maxResponseBytes = AITextService::maxResponseBytes;
    return {std::move(request), std::nullopt};
}

template <class Answer, class Pick>
std::optional<std::string> decodeAnswer(std::string_view body, Pick pick) {
    auto answer = decodeJsonText<Answer>(body);
    if (!answer) return std::nullopt;
    std::string text = unicode::trimmedWhiteSpace(pick(*answer));
    if (text.empty()) return std::nullopt;
    return text;
}

// ---- Offline heuristic ---------------------------------------------------------------

bool contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

std::string summarize(const std::string& trimmed, AppLanguage language) {
    std::string flat = replaceAll(trimmed, "\n", " ");
    std::vector<std::string> kept;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= flat.size(); ++i) {
        if (i < flat.size() && flat[i] != '.' && flat[i] != '!' && flat[i] != '?') continue;
        std::string part = unicode::trimmedWhiteSpace(std::string_view(flat).substr(start, i - start));
        if (unicode::graphemeCount(part) > 3) kept.push_back(std::move(part));
        start = i + 1;
    }
    if (kept.empty()) kept.push_back(unicode::graphemePrefix(trimmed, 160));
    if (kept.size() > 3) kept.resize(3);

    std::string lines;
    for (const auto& sentence : kept) {
        if (!lines.empty()) lines += '\n';
        lines += "• " + sentence;
    }
    std::string words = std::to_string(unicode::whiteSpaceSeparatedWords(trimmed).size());
    std::string characters = std::to_string(unicode::graphemeCount(trimmed));
    if (language == AppLanguage::tr) return "Özet (" + words + " kelime · " + characters + " karakter):\n" + lines;
    return "Summary (" + words + " words · " + characters + " chars):\n" + lines;
}

std::string fixGrammar(const std::string& trimmed) {
    std::string text;
    for (const auto& word : unicode::whiteSpaceSeparatedWords(trimmed)) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    for (std::string_view mark : {",", ".", "!", "?"})
        text = replaceAll(std::move(text), " " + std::string(mark), mark);
    std::string first = unicode::graphemePrefix(text, 1);
    text = unicode::uppercased(first) + text.substr(first.size());
    char last = text.empty() ? '\0' : text.back();
    if (last != '.' && last != '!' && last != '?') text += '.';
    return text;
}

std::size_t lineCount(std::string_view text) {
    std::size_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lines;
        } else if (text[i] == '\r') {
            ++lines;
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    return lines;
}

std::string explainCode(const std::string& trimmed, AppLanguage language) {
    const bool tr = language == AppLanguage::tr;
    std::string lower = unicode::lowercased(trimmed);
    struct Row {
        bool passes;
        std::string_view en;
        std::string_view tr;
    };
    const Row rows[] = {
        {trimmed.starts_with('{') || trimmed.starts_with('['), "• Contains structured JSON data.",
         "• Yapılandırılmış JSON verisi içeriyor."},
        {contains(lower, "func ") || contains(lower, "function ") || contains(lower, "def "),
         "• Defines reusable function(s) or method(s).", "• Yeniden kullanılabilir fonksiyon/metot tanımı bulunuyor."},
        {contains(lower, "async") || contains(lower, "await"), "• Uses asynchronous (async/await) execution.",
         "• Asenkron (async/await) akış kullanıyor."},
        {contains(lower, "for ") || contains(lower, "while ") || contains(lower, ".map"),
         "• Iterates or transforms a collection.", "• Koleksiyon üzerinde döngü veya dönüştürme işlemi yapıyor."},
        {contains(lower, "select ") && contains(lower, " from "), "• Performs an SQL database query.",
         "• Veritabanı sorgusu (SQL) çalıştırıyor."},
    };
    std::string lines;
    for (const auto& row : rows) {
        if (!row.passes) continue;
        if (!lines.empty()) lines += '\n';
        lines += tr ? row.tr : row.en;
    }
    if (lines.empty()) {
        std::string count = std::to_string(lineCount(trimmed));
        lines =
            tr ? "• " + count +
                     " satırlık kod/metin bloğu algılandı. Daha derin analiz için Ayarlar'dan Ollama veya Gemini API "
                     "bağlayabilirsiniz."
               : "• Detected a " + count +
                     "-line snippet. Connect local Ollama or Gemini/OpenAI in AI tab for deep LLM analysis.";
    }
    return std::string(tr ? "Kod Analizi:" : "Code Breakdown:") + "\n" + lines;
}

std::string formalEmail(const std::string& trimmed, AppLanguage language) {
    std::string body = fixGrammar(trimmed);
    if (language == AppLanguage::tr)
        return "Merhaba,\n\n" + body + "\n\nKonuyla ilgili geri dönüşünüzü rica ederim.\n\nİyi çalışmalar,";
    return "Hello,\n\n" + body +
           "\n\nPlease let me know if you have any questions or need further details.\n\nBest regards,";
}

}  // namespace

namespace AITextService {

std::string buildSystemPrompt(AITaskKind task, AppLanguage language) {
    std::string_view instruction;
    switch (task) {
        case AITaskKind::summarize:
            instruction = "Summarize the following text into 2-4 crisp bullet points. ";
            break;
        case AITaskKind::fixGrammar:
            instruction =
                "Fix grammar, spelling, punctuation, and clarity while preserving meaning. Return only the "
                "improved text. ";
            break;
        case AITaskKind::explainCode:
            instruction = "Explain what this code or data snippet does clearly in simple bullet points. ";
            break;
        case AITaskKind::formalEmail:
            instruction = "Rewrite the following note as a polite, concise, professional email. ";
            break;
    }
    return std::string(instruction) +
           (language == AppLanguage::tr ? "Respond concisely in Turkish." : "Respond concisely in English.");
}

std::string runOfflineSmartHeuristic(AITaskKind task, std::string_view input, AppLanguage language) {
    std::string trimmed = unicode::trimmedWhiteSpace(input);
    if (trimmed.empty()) return language == AppLanguage::tr ? "İşlenecek metin bulunamadı." : "No text provided.";
    switch (task) {
        case AITaskKind::summarize:
            return summarize(trimmed, language);
        case AITaskKind::fixGrammar:
            return fixGrammar(trimmed);
        case AITaskKind::explainCode:
            return explainCode(trimmed, language);
        case AITaskKind::formalEmail:
            return formalEmail(trimmed, language);
    }
    return trimmed;
}

}  // namespace AITextService

namespace {

std::string noKeyReason(AIProvider provider, AppLanguage language) {
    const std::string name(localizedTitle(provider, language));
    return language == AppLanguage::tr ? name + " için API anahtarı girilmemiş." : "No API key is set for " + name + ".";
}

Prepared prepare(const AIConfig& config, std::string_view apiKey, std::string_view systemPrompt,
                 std::string_view text, const AIProviderHosts& hosts, AppLanguage language) {
    using namespace AITextService;
    if (!config.isEnabled) return {};
    std::string prompt = std::string(systemPrompt) + "\n\n" + std::string(text);
    switch (config.provider) {
        case AIProvider::smartLocal:
            return {};
        case AIProvider::ollama: {
            std::string url = stripSlashes(config.endpointURL) + "/api/generate";
            return postRequest(std::move(url),
                               OllamaRequestBody{orDefault(config.modelName, defaultOllamaModel), prompt}, false,
                               language);
        }
        case AIProvider::gemini: {
            if (apiKey.empty()) return {std::nullopt, noKeyReason(config.provider, language)};
            // The configuration's default model is the local server's: Gemini has its own.
            const std::string model = config.modelName == AIConfig::defaultModelName
                                          ? std::string(defaultGeminiModel)
                                          : orDefault(config.modelName, defaultGeminiModel);
            // The model and the key are strict path and query text: neither can end the segment or add a parameter.
            std::string url = stripSlashes(hosts.geminiBaseURL) + "/v1beta/models/" + percentEncoded(model) +
                              ":generateContent?key=" + percentEncoded(apiKey);
            return postRequest(std::move(url), GeminiRequestBody{prompt}, true, language);
        }
        case AIProvider::openAICompatible: {
            if (apiKey.empty()) return {std::nullopt, noKeyReason(config.provider, language)};
            std::string base = stripSlashes(config.endpointURL);
            if (base.empty()) base = stripSlashes(hosts.openAIBaseURL);
            // A base already naming the API's version takes the path only: servers answer 404 at ".../v1/v1/...".
            if (base.ends_with("/v1"))
                base += "/chat/completions";
            else if (!base.ends_with("/chat/completions"))
                base += "/v1/chat/completions";
            OpenAIRequestBody body{orDefault(config.modelName, defaultOpenAIModel),
                                   {{"system", std::string(systemPrompt)}, {"user", std::string(text)}}};
            auto prepared = postRequest(std::move(base), body, true, language);
            if (prepared.request)
                prepared.request->headers.emplace_back("Authorization", "Bearer " + std::string(apiKey));
            return prepared;
        }
    }
    return {};
}

bool needsKey(AIProvider provider) {
    return provider == AIProvider::gemini || provider == AIProvider::openAICompatible;
}

}  // namespace

namespace AITextService {

std::optional<HttpRequest> buildRequest(const AIConfig& config, std::string_view apiKey, std::string_view systemPrompt,
                                        std::string_view text, const AIProviderHosts& hosts) {
    return prepare(config, apiKey, systemPrompt, text, hosts, AppLanguage::en).request;
}

Result<std::string, std::string> readResponse(AIProvider provider, const HttpResult& result, AppLanguage language) {
    const bool tr = language == AppLanguage::tr;
    if (!result) {
        if (result.error().kind == HttpErrorKind::tooLarge)
            return fail(std::string(tr ? "Sağlayıcının yanıtı çok büyüktü." : "The provider's answer was too large."));
        return fail((tr ? "Sağlayıcıya ulaşılamadı: " : "The provider could not be reached: ") +
                    result.error().description);
    }
    if (result->status < 200 || result->status > 299) {
        const std::string status = std::to_string(result->status);
        return fail(tr ? "Sağlayıcı " + status + " durum koduyla yanıt verdi."
                       : "The provider answered with status " + status + ".");
    }
    if (result->body.size() > maxResponseBytes)
        return fail(std::string(tr ? "Sağlayıcının yanıtı çok büyüktü." : "The provider's answer was too large."));
    std::optional<std::string> answer;
    switch (provider) {
        case AIProvider::smartLocal:
            break;
        case AIProvider::ollama:
            answer = decodeAnswer<OllamaAnswer>(result->body, [](const OllamaAnswer& a) { return a.response; });
            break;
        case AIProvider::gemini:
            answer = decodeAnswer<GeminiAnswer>(
                result->body, [](const GeminiAnswer& a) { return a.candidates.value.content.parts.value.text; });
            break;
        case AIProvider::openAICompatible:
            answer = decodeAnswer<OpenAIAnswer>(result->body,
                                                [](const OpenAIAnswer& a) { return a.choices.value.message.content; });
            break;
    }
    if (!answer)
        return fail(std::string(tr ? "Sağlayıcının yanıtında metin yoktu." : "The provider's answer held no text."));
    return std::move(*answer);
}

std::optional<std::string> parseResponse(AIProvider provider, const HttpResult& result) {
    auto read = readResponse(provider, result, AppLanguage::en);
    if (!read) return std::nullopt;
    return std::move(read).value();
}

bool isLocalNetworkHost(std::string_view host) {
    const std::string name = asciiLowercased(host);
    if (name == "localhost" || name.ends_with(".localhost")) return true;

    auto localV4 = [](const unsigned char* a) {
        return a[0] == 127 || a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168) ||
               (a[0] == 169 && a[1] == 254);
    };
    unsigned char v4[4];
    if (inet_pton(AF_INET, name.c_str(), v4) == 1) return localV4(v4);
    unsigned char v6[16];
    if (inet_pton(AF_INET6, name.c_str(), v6) != 1) return false;
    static constexpr unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (std::equal(v6, v6 + 16, loopback)) return true;
    if ((v6[0] & 0xFE) == 0xFC) return true;                   // unique local, fc00::/7
    if (v6[0] == 0xFE && (v6[1] & 0xC0) == 0x80) return true;  // link-local, fe80::/10
    static constexpr unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::equal(v6, v6 + 12, mapped)) return localV4(v6 + 12);  // ::ffff:a.b.c.d
    return false;
}

Task<AITextAnswer> perform(AITextServicePorts ports, AITaskKind task, std::string text, AIConfig config,
                           AppLanguage language) {
    std::string apiKey;
    std::optional<std::string> unreadable;
    if (config.isEnabled && needsKey(config.provider)) {
        CredentialStore* store = &ports.credentials;
        CredentialRead read = co_await runBlocking([store] { return store->read(CredentialItems::aiApiKey().key); });
        if (read && *read) apiKey = std::move(**read);
        // An unreadable store is no key: the heuristic answers.
        if (!read)
            unreadable = language == AppLanguage::tr ? "API anahtarı anahtarlıktan okunamadı."
                                                     : "The API key could not be read from the keyring.";
    }
    auto prepared = prepare(config, apiKey, buildSystemPrompt(task, language), text, ports.hosts, language);
    apiKey.clear();
    if (!prepared.request) {
        co_return AITextAnswer{runOfflineSmartHeuristic(task, text, language),
                               unreadable ? std::move(unreadable) : std::move(prepared.refusal)};
    }
    HttpResult result = co_await awaitHttp(ports.http, std::move(*prepared.request));
    auto answer = readResponse(config.provider, result, language);
    if (!answer) co_return AITextAnswer{runOfflineSmartHeuristic(task, text, language), std::move(answer).error()};
    co_return AITextAnswer{std::move(answer).value(), std::nullopt};
}

std::optional<std::string> endpointRefusal(std::string_view url, bool carriesKey, AppLanguage language) {
    return refusalToContact(url, carriesKey, language);
}

}  // namespace AITextService

}  // namespace cvn
