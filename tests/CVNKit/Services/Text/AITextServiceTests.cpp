#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Services/Text/AITextService.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "Platform/Simulated/SimulatedHttpClient.hpp"
#include "support/TaskResult.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using T = AITaskKind;
using L = AppLanguage;

// ---- Offline heuristic -------------------------------------------------------------------------

struct HeuristicCase {
    T task;
    L language;
    std::string input;
    std::string expected;
};

class OfflineHeuristic : public ::testing::TestWithParam<HeuristicCase> {};

TEST_P(OfflineHeuristic, AnswersWithTheFixedText) {
    const auto& c = GetParam();
    EXPECT_EQ(AITextService::runOfflineSmartHeuristic(c.task, c.input, c.language), c.expected);
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

const std::string kFiveSentences = "One sentence here. Two. Third one is long enough! Fourth sentence? Fifth one.";
const std::string kProse = "The weather was mild\nand the walk was long\nbut nobody minded it";

INSTANTIATE_TEST_SUITE_P(
    EveryTask, OfflineHeuristic,
    ::testing::Values(
        HeuristicCase{
            T::summarize, L::en, kFiveSentences,
            "Summary (13 words · 77 chars):\n• One sentence here\n• Third one is long enough\n• Fourth sentence"},
        HeuristicCase{
            T::summarize, L::tr, kFiveSentences,
            "Özet (13 kelime · 77 karakter):\n• One sentence here\n• Third one is long enough\n• Fourth sentence"},
        // No part longer than three characters: the text itself, and line feeds only become spaces for splitting.
        HeuristicCase{T::summarize, L::en, "a b", "Summary (2 words · 3 chars):\n• a b"},
        HeuristicCase{T::summarize, L::en, "Çağ\nİyi günler dünya",
                      "Summary (4 words · 20 chars):\n• Çağ İyi günler dünya"},
        HeuristicCase{T::summarize, L::en, std::string(200, 'x') + ".",
                      "Summary (1 words · 201 chars):\n• " + std::string(200, 'x')},
        // Nothing longer than three characters: the first 160 characters, line breaks and all.
        HeuristicCase{T::summarize, L::en, repeated("Hi!\nNo. ", 25),
                      "Summary (50 words · 199 chars):\n• " + repeated("Hi!\nNo. ", 20)},
        HeuristicCase{T::fixGrammar, L::en, "hello ,  world", "Hello, world."},
        HeuristicCase{T::fixGrammar, L::en, "is it?", "Is it?"},
        HeuristicCase{T::fixGrammar, L::tr, "  çok\tgüzel !\n\nnasılsın ? ", "Çok güzel! nasılsın?"},
        HeuristicCase{T::fixGrammar, L::en, "ßtraße is long .", "SStraße is long."},
        HeuristicCase{T::explainCode, L::en, "SELECT id FROM users",
                      "Code Breakdown:\n• Performs an SQL database query."},
        HeuristicCase{T::explainCode, L::tr, "SELECT id FROM users",
                      "Kod Analizi:\n• Veritabanı sorgusu (SQL) çalıştırıyor."},
        HeuristicCase{
            T::explainCode, L::en, kProse,
            "Code Breakdown:\n• Detected a 3-line snippet. Connect local Ollama or Gemini/OpenAI in AI tab for "
            "deep LLM analysis."},
        HeuristicCase{T::explainCode, L::tr, kProse,
                      "Kod Analizi:\n• 3 satırlık kod/metin bloğu algılandı. Daha derin analiz için Ayarlar'dan Ollama "
                      "veya Gemini API bağlayabilirsiniz."},
        HeuristicCase{
            T::explainCode, L::en, "[1,2].map(async function (x) { for (;;) await x; })",
            "Code Breakdown:\n• Contains structured JSON data.\n• Defines reusable function(s) or method(s).\n"
            "• Uses asynchronous (async/await) execution.\n• Iterates or transforms a collection."},
        // The JSON test looks at the text, not its lower-cased form, and the SQL test needs both words.
        HeuristicCase{T::explainCode, L::en, "DEF run(): select everything",
                      "Code Breakdown:\n• Defines reusable function(s) or method(s)."},
        HeuristicCase{T::formalEmail, L::en, "see you tomorrow",
                      "Hello,\n\nSee you tomorrow.\n\nPlease let me know if you have any questions or need further "
                      "details.\n\nBest regards,"},
        HeuristicCase{T::formalEmail, L::tr, "yarın görüşürüz",
                      "Merhaba,\n\nYarın görüşürüz.\n\nKonuyla ilgili geri dönüşünüzü rica ederim.\n\nİyi çalışmalar,"},
        HeuristicCase{T::summarize, L::en, "   ", "No text provided."},
        HeuristicCase{T::fixGrammar, L::en, "\n\t", "No text provided."},
        HeuristicCase{T::explainCode, L::tr, " ", "İşlenecek metin bulunamadı."},
        HeuristicCase{T::formalEmail, L::tr, "", "İşlenecek metin bulunamadı."}),
    [](const ::testing::TestParamInfo<HeuristicCase>& info) {
        return std::string(rawValue(info.param.task)) + "_" + std::string(rawValue(info.param.language)) +
               std::to_string(info.index);
    });

TEST(AITextService, SystemPromptIsTheInstructionAndTheLanguageSentence) {
    EXPECT_EQ(AITextService::buildSystemPrompt(T::summarize, L::en),
              "Summarize the following text into 2-4 crisp bullet points. Respond concisely in English.");
    EXPECT_EQ(AITextService::buildSystemPrompt(T::formalEmail, L::tr),
              "Rewrite the following note as a polite, concise, professional email. Respond concisely in Turkish.");
}

TEST(AITaskKind, RawValuesTitlesAndSelectionActions) {
    EXPECT_EQ(rawValue(T::fixGrammar), "fixGrammar");
    EXPECT_EQ(fromRawValue<T>(std::string_view("explainCode")), T::explainCode);
    EXPECT_EQ(fromRawValue<T>(std::string_view("ExplainCode")), std::nullopt);
    EXPECT_EQ(localizedTitle(T::formalEmail, L::tr), "AI Resmi E-posta");
    EXPECT_EQ(localizedTitle(T::formalEmail, L::en), "AI Draft Email");
    EXPECT_EQ(aiTask(TextSelectionActionKind::aiExplainCode), T::explainCode);
    EXPECT_EQ(aiTask(TextSelectionActionKind::toggleCase), std::nullopt);
    EXPECT_EQ(encodeJsonText(T::summarize).value(), "\"summarize\"");
}

// ---- Requests ----------------------------------------------------------------------------------

AIConfig configFor(AIProvider provider, std::string endpoint = "", std::string model = "") {
    AIConfig config;
    config.provider = provider;
    config.endpointURL = std::move(endpoint);
    config.modelName = std::move(model);
    return config;
}

std::optional<std::string> headerOf(const HttpRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers)
        if (key == name) return value;
    return std::nullopt;
}

TEST(AITextServiceRequest, OllamaPostsTheDefaultModelWithoutStreaming) {
    auto request =
        AITextService::buildRequest(configFor(AIProvider::ollama, "http://127.0.0.1:11434/"), "", "Sys.", "text here");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->url, "http://127.0.0.1:11434/api/generate");
    EXPECT_EQ(request->timeout, 18s);
    EXPECT_LE(request->maxResponseBytes, AITextService::maxResponseBytes);
    EXPECT_EQ(headerOf(*request, "Content-Type"), "application/json");
    EXPECT_EQ(headerOf(*request, "Authorization"), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(*request->body),
              nlohmann::json({{"model", "llama3.2"}, {"prompt", "Sys.\n\ntext here"}, {"stream", false}}));
}

TEST(AITextServiceRequest, GeminiEncodesTheModelAndTheKeyIntoItsUrl) {
    AIProviderHosts hosts;
    auto request =
        AITextService::buildRequest(configFor(AIProvider::gemini, "", "my/model?x"), "k&ey=1#/", "Sys.", "text", hosts);
    ASSERT_TRUE(request);
    EXPECT_EQ(
        request->url,
        "https://generativelanguage.googleapis.com/v1beta/models/my%2Fmodel%3Fx:generateContent?key=k%26ey%3D1%23%2F");
    EXPECT_EQ(nlohmann::json::parse(*request->body),
              nlohmann::json::parse(R"({"contents":[{"parts":[{"text":"Sys.\n\ntext"}]}]})"));

    // An empty model, or the local server's default that the configuration starts with, is Gemini's own default.
    for (const std::string& model : {std::string(), std::string(AIConfig::defaultModelName)}) {
        auto plain = AITextService::buildRequest(configFor(AIProvider::gemini, "", model), "abc", "S", "t", hosts);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->url,
                  "https://generativelanguage.googleapis.com/v1beta/models/gemini-2.5-flash:generateContent?key=abc")
            << model;
    }
}

TEST(AITextServiceRequest, OpenAICompatiblePaths) {
    struct Case {
        std::string endpoint;
        std::string url;
    };
    std::vector<Case> cases = {
        {"", "https://api.openai.com/v1/chat/completions"},
        {"https://llm.example.com/", "https://llm.example.com/v1/chat/completions"},
        // A base that names the API's version already gets the path only (".../v1/v1/..." answers 404).
        {"http://192.168.1.20:1234/v1", "http://192.168.1.20:1234/v1/chat/completions"},
        {"http://192.168.1.20:1234/v1/", "http://192.168.1.20:1234/v1/chat/completions"},
        {"http://10.0.0.5/custom/chat/completions/", "http://10.0.0.5/custom/chat/completions"},
    };
    for (const auto& c : cases) {
        auto request = AITextService::buildRequest(configFor(AIProvider::openAICompatible, c.endpoint), "sk-1", "Sys.",
                                                   "the text");
        ASSERT_TRUE(request) << c.endpoint;
        EXPECT_EQ(request->url, c.url) << c.endpoint;
        EXPECT_EQ(headerOf(*request, "Authorization"), "Bearer sk-1");
        EXPECT_EQ(nlohmann::json::parse(*request->body),
                  nlohmann::json::parse(R"({"model":"gpt-4o-mini","messages":[{"role":"system","content":"Sys."},)"
                                        R"({"role":"user","content":"the text"}]})"));
    }
}

TEST(AITextServiceRequest, NoRequestWhenNoneMayBeSent) {
    struct Case {
        const char* name;
        AIConfig config;
        std::string key;
    };
    AIConfig disabled = configFor(AIProvider::gemini);
    disabled.isEnabled = false;
    std::vector<Case> cases = {
        {"AI switched off", disabled, "key"},
        {"local engine", configFor(AIProvider::smartLocal, "http://127.0.0.1:11434"), "key"},
        {"gemini without key", configFor(AIProvider::gemini), ""},
        {"openAI without key", configFor(AIProvider::openAICompatible, "http://127.0.0.1:1"), ""},
        {"ollama without endpoint", configFor(AIProvider::ollama, ""), ""},
        {"ollama, no http URL", configFor(AIProvider::ollama, "file:///etc"), ""},
        {"key over http to a public name", configFor(AIProvider::openAICompatible, "http://example.invalid:80"), "k"},
        {"key over http to a public address", configFor(AIProvider::openAICompatible, "http://8.8.8.8/v1"), "k"},
        {"key over http, mixed-case scheme", configFor(AIProvider::openAICompatible, "HTTP://api.example.com"), "k"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AITextService::buildRequest(c.config, c.key, "S", "t"), std::nullopt) << c.name;

    // A key over https anywhere, or over http on the local network, is sent; a request without key goes anywhere.
    EXPECT_TRUE(
        AITextService::buildRequest(configFor(AIProvider::openAICompatible, "https://example.com"), "k", "S", "t"));
    EXPECT_TRUE(
        AITextService::buildRequest(configFor(AIProvider::openAICompatible, "http://[fe80::1]:8080"), "k", "S", "t"));
    EXPECT_TRUE(AITextService::buildRequest(configFor(AIProvider::ollama, "http://models.example.com"), "", "S", "t"));
    // A key of spaces is a key.
    EXPECT_TRUE(AITextService::buildRequest(configFor(AIProvider::gemini), " ", "S", "t"));
}

TEST(AITextServiceRequest, LocalNetworkHosts) {
    for (const char* host : {"localhost", "LOCALHOST", "api.localhost", "127.0.0.1", "127.8.9.10", "10.1.2.3",
                             "172.16.0.1", "172.31.255.255", "192.168.0.10", "169.254.1.1", "::1", "fd12::5", "fc00::1",
                             "fe80::1", "::ffff:192.168.1.1"})
        EXPECT_TRUE(AITextService::isLocalNetworkHost(host)) << host;
    for (const char* host : {"example.com", "localhost.example.com", "8.8.8.8", "172.32.0.1", "172.15.0.1",
                             "192.169.0.1", "2001:db8::1", "::ffff:8.8.8.8", "0x7f000001", "127.1", "", "mybox.local"})
        EXPECT_FALSE(AITextService::isLocalNetworkHost(host)) << host;
}

// ---- Answers -----------------------------------------------------------------------------------

TEST(AITextServiceResponse, TheAnswerPathOfEachProvider) {
    using P = AIProvider;
    auto ok = [](std::string body) { return sim::SimulatedHttpClient::ok(200, std::move(body)); };
    EXPECT_EQ(AITextService::parseResponse(P::ollama, ok(R"({"response":"  fine \n","done":true})")), "fine");
    EXPECT_EQ(AITextService::parseResponse(
                  P::gemini, ok(R"({"candidates":[{"content":{"parts":[{"text":"g1"},{"text":"g2"}]}},{"x":1}]})")),
              "g1");
    EXPECT_EQ(AITextService::parseResponse(P::openAICompatible,
                                           ok(R"({"choices":[{"message":{"role":"assistant","content":"o"}}]})")),
              "o");
    EXPECT_EQ(AITextService::parseResponse(P::ollama, sim::SimulatedHttpClient::ok(204, R"({"response":"x"})")), "x");
}

TEST(AITextServiceResponse, FailuresGiveNoAnswer) {
    using P = AIProvider;
    struct Case {
        const char* name;
        P provider;
        HttpResult result;
    };
    std::vector<Case> cases = {
        {"status 500", P::ollama, sim::SimulatedHttpClient::ok(500, R"({"response":"x"})")},
        {"status 302", P::ollama, sim::SimulatedHttpClient::ok(302, R"({"response":"x"})")},
        {"transfer failed", P::ollama, fail(HttpError{HttpErrorKind::timedOut, "The request timed out."})},
        {"too large for the client", P::ollama, fail(HttpError{HttpErrorKind::tooLarge, "too large"})},
        {"over the cap", P::ollama,
         sim::SimulatedHttpClient::ok(
             200, R"({"response":"x","pad":")" + std::string(AITextService::maxResponseBytes, ' ') + "\"}")},
        {"empty answer", P::ollama, sim::SimulatedHttpClient::ok(200, R"({"response":""})")},
        {"blank answer", P::openAICompatible,
         sim::SimulatedHttpClient::ok(200, R"({"choices":[{"message":{"content":" \n "}}]})")},
        {"not JSON", P::ollama, sim::SimulatedHttpClient::ok(200, "<html>")},
        {"an array", P::ollama, sim::SimulatedHttpClient::ok(200, R"([{"response":"x"}])")},
        {"answer not a string", P::ollama, sim::SimulatedHttpClient::ok(200, R"({"response":5})")},
        {"no candidates", P::gemini, sim::SimulatedHttpClient::ok(200, R"({"candidates":[]})")},
        {"parts not an array", P::gemini,
         sim::SimulatedHttpClient::ok(200, R"({"candidates":[{"content":{"parts":{"text":"x"}}}]})")},
        {"no message", P::openAICompatible, sim::SimulatedHttpClient::ok(200, R"({"choices":[{"text":"x"}]})")},
        {"other provider's shape", P::openAICompatible, sim::SimulatedHttpClient::ok(200, R"({"response":"x"})")},
    };
    for (const auto& c : cases) EXPECT_EQ(AITextService::parseResponse(c.provider, c.result), std::nullopt) << c.name;
}

// ---- The whole call on the simulated ports ------------------------------------------------------

class AITextServiceCall : public ::testing::Test {
protected:
    std::string perform(AITaskKind task, std::string text, AIConfig config, AppLanguage language = L::en) {
        return answer(task, std::move(text), std::move(config), language).text;
    }
    AITextAnswer answer(AITaskKind task, std::string text, AIConfig config, AppLanguage language = L::en) {
        auto answered =
            test::runToCompletion(executor, AITextService::perform(AITextServicePorts{http, credentials}, task,
                                                                   std::move(text), std::move(config), language));
        EXPECT_TRUE(answered);
        return answered.value_or(AITextAnswer{"<no answer>", std::nullopt});
    }

    ManualExecutor executor;
    sim::SimulatedHttpClient http;
    sim::SimulatedCredentialStore credentials;
};

TEST_F(AITextServiceCall, TheKeyComesFromTheCredentialStoreOnly) {
    http.setHandler([](const HttpRequest&) {
        return std::optional(
            sim::SimulatedHttpClient::ok(200, R"({"choices":[{"message":{"content":"from server"}}]})"));
    });
    AIConfig config = configFor(AIProvider::openAICompatible, "https://llm.example.com");
    config.apiKey = "key-in-the-document";

    // The document's key alone sends nothing.
    EXPECT_EQ(perform(T::fixGrammar, "hello ,  world", config), "Hello, world.");
    EXPECT_TRUE(http.requests().empty());

    credentials.seed(CredentialItems::aiApiKey(), "stored-key");
    EXPECT_EQ(perform(T::fixGrammar, "hello ,  world", config), "from server");
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(headerOf(http.requests()[0], "Authorization"), "Bearer stored-key");
}

TEST_F(AITextServiceCall, AnUnreadableCredentialStoreGivesTheHeuristicWithoutARequest) {
    credentials.seed(CredentialItems::aiApiKey(), "stored-key");
    credentials.failNext(sim::SimulatedCredentialStore::Operation::read);
    EXPECT_EQ(perform(T::explainCode, "SELECT id FROM users", configFor(AIProvider::gemini), L::tr),
              "Kod Analizi:\n• Veritabanı sorgusu (SQL) çalıştırıyor.");
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(AITextServiceCall, ProviderFailuresAndSwitchesGiveTheHeuristic) {
    credentials.seed(CredentialItems::aiApiKey(), "stored-key");
    http.setHandler([](const HttpRequest&) { return std::optional(sim::SimulatedHttpClient::ok(500, "{}")); });
    EXPECT_EQ(perform(T::fixGrammar, "is it?", configFor(AIProvider::ollama, "http://127.0.0.1:11434")), "Is it?");
    EXPECT_EQ(http.requests().size(), 1u);

    AIConfig off = configFor(AIProvider::gemini);
    off.isEnabled = false;
    EXPECT_EQ(perform(T::fixGrammar, "is it?", off), "Is it?");
    EXPECT_EQ(perform(T::fixGrammar, "is it?", configFor(AIProvider::smartLocal)), "Is it?");
    EXPECT_EQ(perform(T::fixGrammar, "is it?", configFor(AIProvider::openAICompatible, "http://example.invalid:80")),
              "Is it?");
    EXPECT_EQ(http.requests().size(), 1u);
    // No key read where no key is needed.
    EXPECT_EQ(credentials.state().reads, 1);
}

// The offline answer says why it stands in for the provider the user chose; the chosen offline engine needs no word.
TEST_F(AITextServiceCall, AnOfflineAnswerInPlaceOfTheProviderSaysWhy) {
    const AIConfig ollama = configFor(AIProvider::ollama, "http://127.0.0.1:11434");
    const struct {
        const char* name;
        AIConfig config;
        std::optional<HttpResult> response;
        std::optional<std::string> reason;
        AppLanguage language = L::en;
    } cases[] = {
        {"not found", ollama, sim::SimulatedHttpClient::ok(404, "{}"), "The provider answered with status 404."},
        {"not found, Turkish", ollama, sim::SimulatedHttpClient::ok(404, "{}"),
         "Sağlayıcı 404 durum koduyla yanıt verdi.", L::tr},
        {"no text", ollama, sim::SimulatedHttpClient::ok(200, R"({"response":"  "})"),
         "The provider's answer held no text."},
        {"unreachable", ollama, HttpResult(fail(HttpError{HttpErrorKind::cannotConnect, "Connection refused"})),
         "The provider could not be reached: Connection refused"},
        {"no key", configFor(AIProvider::gemini), std::nullopt, "No API key is set for Google Gemini API."},
        {"key to a public host over http", configFor(AIProvider::openAICompatible, "http://example.invalid"),
         std::nullopt, "The API key goes over plain http only to this machine or the local network: example.invalid "
                       "needs https."},
        {"no address", configFor(AIProvider::ollama, ""), std::nullopt, "The endpoint is not an http or https address."},
        {"answered", ollama, sim::SimulatedHttpClient::ok(200, R"({"response":"fine"})"), std::nullopt},
        {"the offline engine", configFor(AIProvider::smartLocal), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        credentials.seed(CredentialItems::aiApiKey(), std::string(c.name) == "no key" ? "" : "stored-key");
        http.setHandler([&](const HttpRequest&) { return c.response; });
        const auto answered = answer(T::fixGrammar, "is it?", c.config, c.language);
        EXPECT_EQ(answered.fallbackReason, c.reason) << c.name;
        EXPECT_EQ(answered.text, c.reason || !c.response ? "Is it?" : "fine") << c.name;
    }
    credentials.seed(CredentialItems::aiApiKey(), "stored-key");
    credentials.failNext(sim::SimulatedCredentialStore::Operation::read);
    EXPECT_EQ(answer(T::fixGrammar, "is it?", configFor(AIProvider::gemini)).fallbackReason,
              "The API key could not be read from the keyring.");
}

TEST_F(AITextServiceCall, APendingRequestLeavesTheCallWaitingUntilItsAnswer) {
    http.setHandler([](const HttpRequest&) { return std::optional<HttpResult>(); });
    auto out = std::make_shared<std::optional<AITextAnswer>>();
    spawn(executor, test::detail::storeTaskResult<AITextAnswer>(
                        AITextService::perform(AITextServicePorts{http, credentials}, T::summarize, "Some text here.",
                                               configFor(AIProvider::ollama, "http://127.0.0.1:11434"), L::en),
                        out));
    ASSERT_TRUE(executor.runUntil([&] { return http.pendingCount() == 1; }, 10s));
    executor.runUntilIdle();
    EXPECT_FALSE(out->has_value());
    ASSERT_TRUE(http.completeNext(sim::SimulatedHttpClient::ok(200, R"({"response":"• short"})")));
    ASSERT_TRUE(executor.runUntil([&] { return out->has_value(); }, 10s));
    EXPECT_EQ(**out, (AITextAnswer{"• short", std::nullopt}));
}

}  // namespace
}  // namespace cvn
