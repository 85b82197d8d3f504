#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Services/Text/AITextService.hpp"
#include "Platform/Linux/Net/CurlHttpClient.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "support/LocalHttpServer.hpp"
#include "support/TaskResult.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

// The service over the real client against a local server; the answer crosses threads, so the test waits with a
// real deadline.
class AITextServiceOverHttp : public ::testing::Test {
protected:
    std::string perform(AITaskKind task, std::string text, AIConfig config, AppLanguage language = AppLanguage::en) {
        return answer(task, std::move(text), std::move(config), language).text;
    }
    AITextAnswer answer(AITaskKind task, std::string text, AIConfig config, AppLanguage language = AppLanguage::en) {
        AITextServicePorts ports{client, credentials, {server.url("/"), server.url("/")}};
        auto answered = test::runToCompletion(
            executor, AITextService::perform(ports, task, std::move(text), std::move(config), language), 30s);
        EXPECT_TRUE(answered);
        return answered.value_or(AITextAnswer{"<no answer>", std::nullopt});
    }
    static AIConfig configFor(AIProvider provider, std::string endpoint, std::string model = "") {
        AIConfig config;
        config.provider = provider;
        config.endpointURL = std::move(endpoint);
        config.modelName = std::move(model);
        return config;
    }

    test::LocalHttpServer server;
    ManualExecutor executor;
    CurlHttpClient client;
    sim::SimulatedCredentialStore credentials;
};

TEST_F(AITextServiceOverHttp, TheLocalModelServerGetsTheDefaultModelWithoutStreaming) {
    server.route("/api/generate", test::CannedResponse{200, "OK", {}, R"({"response":"  • a crisp point\n"})"});
    EXPECT_EQ(perform(AITaskKind::summarize, "Some text.", configFor(AIProvider::ollama, server.url("/"))),
              "• a crisp point");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/generate");
    EXPECT_EQ(requests[0].headers["content-type"], "application/json");
    auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["model"], "llama3.2");
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["prompt"],
              "Summarize the following text into 2-4 crisp bullet points. Respond concisely in English.\n\nSome text.");
}

// The server's base and its API base ending in "/v1" both reach "/v1/chat/completions"; the model is sent as set,
// the local server's default included (a local server may serve it).
TEST_F(AITextServiceOverHttp, BothEndpointFormsReachTheChatCompletions) {
    credentials.seed(CredentialItems::aiApiKey(), "sk-local");
    server.route("/v1/chat/completions",
                 test::CannedResponse{200, "OK", {}, R"({"choices":[{"message":{"content":"Hi there."}}]})"});
    for (const std::string& endpoint : {server.url("/"), server.url("/v1"), server.url("/v1/")}) {
        const auto answered = answer(AITaskKind::fixGrammar, "hi there",
                                     configFor(AIProvider::openAICompatible, endpoint, "llama3.2"));
        EXPECT_EQ(answered, (AITextAnswer{"Hi there.", std::nullopt})) << endpoint;
    }
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.target, "/v1/chat/completions");
        EXPECT_EQ(request.headers.at("authorization"), "Bearer sk-local");
        EXPECT_EQ(nlohmann::json::parse(request.body)["model"], "llama3.2");
    }
}

// A server that has no such path: the offline answer, and why.
TEST_F(AITextServiceOverHttp, ANotFoundSaysWhyTheOfflineAnswerStandsIn) {
    credentials.seed(CredentialItems::aiApiKey(), "sk-local");
    server.route("/v1/chat/completions", test::CannedResponse{404, "Not Found", {}, R"({"error":"no route"})"});
    const auto answered =
        answer(AITaskKind::fixGrammar, "is it?", configFor(AIProvider::openAICompatible, server.url("/v1")));
    EXPECT_EQ(answered, (AITextAnswer{"Is it?", "The provider answered with status 404."}));
    ASSERT_EQ(server.requests().size(), 1u);
}

TEST_F(AITextServiceOverHttp, GeminiGetsTheKeyAndModelEncodedInItsQuery) {
    credentials.seed(CredentialItems::aiApiKey(), "k&y=1");
    server.route("/v1beta/models/my%20model:generateContent",
                 test::CannedResponse{200, "OK", {}, R"({"candidates":[{"content":{"parts":[{"text":"ok"}]}}]})"});
    EXPECT_EQ(perform(AITaskKind::explainCode, "x", configFor(AIProvider::gemini, "", "my model")), "ok");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/v1beta/models/my%20model:generateContent?key=k%26y%3D1");
}

TEST_F(AITextServiceOverHttp, FailuresOfTheServerGiveTheHeuristic) {
    struct Case {
        const char* name;
        test::CannedResponse response;
    };
    std::vector<Case> cases = {
        {"status 500", test::CannedResponse{500, "Internal Server Error", {}, R"({"response":"x"})"}},
        {"empty answer", test::CannedResponse{200, "OK", {}, R"({"response":""})"}},
        {"not JSON", test::CannedResponse{200, "OK", {}, "<html>busy</html>"}},
        {"oversized",
         test::CannedResponse{
             200, "OK", {}, R"({"response":")" + std::string(AITextService::maxResponseBytes, 'a') + "\"}"}},
    };
    for (const auto& c : cases) {
        test::LocalHttpServer failing;
        failing.route("/api/generate", c.response);
        EXPECT_EQ(perform(AITaskKind::fixGrammar, "hello ,  world", configFor(AIProvider::ollama, failing.url("/"))),
                  "Hello, world.")
            << c.name;
        EXPECT_EQ(failing.requests().size(), 1u) << c.name;
    }
}

TEST_F(AITextServiceOverHttp, WithoutAKeyOrToAPublicHostOverHttpNothingIsSent) {
    server.route("/v1/chat/completions",
                 test::CannedResponse{200, "OK", {}, R"({"choices":[{"message":{"content":"x"}}]})"});
    // An empty key sends nothing.
    credentials.seed(CredentialItems::aiApiKey(), "");
    EXPECT_EQ(perform(AITaskKind::fixGrammar, "is it?", configFor(AIProvider::openAICompatible, server.url("/"))),
              "Is it?");
    EXPECT_EQ(perform(AITaskKind::fixGrammar, "is it?", configFor(AIProvider::gemini, "")), "Is it?");
    EXPECT_TRUE(server.requests().empty());

    // A key bound for a public host over plain http is refused before any connection. "127.1" is no local address
    // to the service's check, yet curl reaches this server through it: without the refusal the server would hear.
    credentials.seed(CredentialItems::aiApiKey(), "sk-secret");
    EXPECT_EQ(perform(AITaskKind::formalEmail, "see you tomorrow",
                      configFor(AIProvider::openAICompatible, "http://127.1:" + std::to_string(server.port()))),
              "Hello,\n\nSee you tomorrow.\n\nPlease let me know if you have any questions or need further "
              "details.\n\nBest regards,");
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace cvn::linux_backend
