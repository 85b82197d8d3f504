#include "Platform/Linux/Net/CurlHttpClient.hpp"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "support/LocalHttpServer.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

// Sends and waits for the completion, with a real deadline.
HttpResult sendAndWait(HttpClient& client, HttpRequest request, std::shared_ptr<HttpCall>* call = nullptr) {
    auto promise = std::make_shared<std::promise<HttpResult>>();
    auto future = promise->get_future();
    auto started = client.send(std::move(request), [promise](HttpResult r) { promise->set_value(std::move(r)); });
    if (call) *call = started;
    if (future.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "no completion within 10 s";
        return fail(HttpError{HttpErrorKind::other, "test deadline"});
    }
    return future.get();
}

HttpRequest get(std::string url, Duration timeout = 5s) {
    HttpRequest r;
    r.url = std::move(url);
    r.timeout = timeout;
    return r;
}

TEST(CurlHttpClient, GetReturnsStatusHeadersAndBody) {
    test::LocalHttpServer server;
    server.route("/latest.json", test::CannedResponse{200, "OK", {{"X-Feed", "1"}}, R"({"version":"1.0"})"});
    CurlHttpClient client;
    auto result = sendAndWait(client, get(server.url("/latest.json")));
    ASSERT_TRUE(result.ok()) << result.error().description;
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, R"({"version":"1.0"})");
    EXPECT_EQ(result->header("x-feed"), "1");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/latest.json");
}

TEST(CurlHttpClient, PostSendsBodyAndHeadersAndNonSuccessIsAResponse) {
    test::LocalHttpServer server;
    server.route("/hook", test::CannedResponse{500, "Internal Server Error", {}, "boom"});
    CurlHttpClient client;
    HttpRequest r = get(server.url("/hook"));
    r.method = "POST";
    r.body = R"({"a":1})";
    r.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}};
    auto result = sendAndWait(client, r);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->status, 500);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, R"({"a":1})");
    EXPECT_EQ(requests[0].headers["content-type"], "application/json");

    r.method = "PUT";
    EXPECT_TRUE(sendAndWait(client, r).ok());
    EXPECT_EQ(server.requests().back().method, "PUT");
    EXPECT_EQ(server.requests().back().body, R"({"a":1})");
}

TEST(CurlHttpClient, ABodyGoesWithTheContentTypeTheRequestGivesAndNoneOfCurlsOwn) {
    test::LocalHttpServer server;
    server.route("/hook", test::CannedResponse{204, "No Content", {}, ""});
    CurlHttpClient client;
    struct Case {
        std::string method;
        std::optional<std::string> body;
        HttpHeaders headers;
        std::optional<std::string> contentType;
    };
    const std::vector<Case> cases = {
        {"POST", std::nullopt, {}, std::nullopt},
        {"POST", "a=1", {}, std::nullopt},
        {"PUT", "x", {}, std::nullopt},
        {"POST", "a=1", {{"content-TYPE", "text/plain"}}, "text/plain"},
        {"GET", std::nullopt, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        HttpRequest r = get(server.url("/hook"));
        r.method = c.method;
        r.body = c.body;
        r.headers = c.headers;
        ASSERT_TRUE(sendAndWait(client, r).ok());
        auto headers = server.requests().back().headers;
        auto found = headers.find("content-type");
        EXPECT_EQ(found == headers.end() ? std::nullopt : std::optional<std::string>(found->second), c.contentType)
            << c.method << " " << c.body.value_or("<none>");
        EXPECT_EQ(server.requests().back().body, c.body.value_or(""));
    }
}

TEST(CurlHttpClient, FailuresCarryTheirKind) {
    test::LocalHttpServer server;
    server.route("/hang", test::CannedResponse::hanging());
    server.route("/big", test::CannedResponse{200, "OK", {}, std::string(2 * 1024 * 1024, 'x')});
    server.route("/away", test::CannedResponse{302, "Found", {{"Location", "ftp://127.0.0.1/x"}}, ""});
    CurlHttpClient client;

    struct Case {
        const char* name;
        HttpRequest request;
        HttpErrorKind kind;
    };
    HttpRequest big = get(server.url("/big"));
    big.maxResponseBytes = 1024 * 1024;
    HttpRequest injected = get(server.url("/big"));
    injected.headers = {{"X-A", "1\r\nX-Injected: 2"}};
    std::vector<Case> cases = {
        {"never answers", get(server.url("/hang"), 300ms), HttpErrorKind::timedOut},
        {"body past the cap", big, HttpErrorKind::tooLarge},
        {"redirect to another scheme", get(server.url("/away")), HttpErrorKind::redirectRefused},
        {"not http", get("file:///etc/passwd"), HttpErrorKind::invalidUrl},
        {"refused", get("http://127.0.0.1:1/"), HttpErrorKind::cannotConnect},
        {"header with a line break", injected, HttpErrorKind::other},
    };
    for (const auto& c : cases) {
        auto result = sendAndWait(client, c.request);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().kind, c.kind) << c.name << ": " << result.error().description;
    }
    for (const auto& r : server.requests()) EXPECT_EQ(r.headers.count("x-injected"), 0u);
}

TEST(CurlHttpClient, FollowsRedirectsWithinHttp) {
    test::LocalHttpServer server;
    server.route("/old", test::CannedResponse{301, "Moved", {{"Location", "/new"}}, ""});
    server.route("/new", test::CannedResponse{200, "OK", {}, "here"});
    CurlHttpClient client;
    auto result = sendAndWait(client, get(server.url("/old")));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->body, "here");
    EXPECT_EQ(result->url, server.url("/new"));
}

TEST(CurlHttpClient, TlsIsVerifiedAndNeverDowngradedByARedirect) {
    test::LocalHttpServer plain;
    plain.route("/x", test::CannedResponse{200, "OK", {}, "in the clear"});
    test::LocalHttpServer secure(test::LocalHttpServer::Transport::tls);
    secure.route("/ok", test::CannedResponse{200, "OK", {}, "secret"});
    secure.route("/down", test::CannedResponse{302, "Found", {{"Location", plain.url("/x")}}, ""});

    CurlHttpClient untrusting;
    auto refused = sendAndWait(untrusting, get(secure.url("/ok")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, HttpErrorKind::tls) << refused.error().description;

    CurlHttpClient trusting(secure.certificateFile());
    auto ok = sendAndWait(trusting, get(secure.url("/ok")));
    ASSERT_TRUE(ok.ok()) << ok.error().description;
    EXPECT_EQ(ok->body, "secret");

    auto downgraded = sendAndWait(trusting, get(secure.url("/down")));
    ASSERT_FALSE(downgraded.ok());
    EXPECT_EQ(downgraded.error().kind, HttpErrorKind::redirectRefused);
    EXPECT_TRUE(plain.requests().empty());

    plain.route("/up", test::CannedResponse{301, "Moved", {{"Location", secure.url("/ok")}}, ""});
    auto upgraded = sendAndWait(trusting, get(plain.url("/up")));
    ASSERT_TRUE(upgraded.ok()) << upgraded.error().description;
    EXPECT_EQ(upgraded->body, "secret");
}

TEST(CurlHttpClient, CancelDeliversCancelledOnceAndDestructionEndsWhatIsInFlight) {
    test::LocalHttpServer server;
    server.route("/hang", test::CannedResponse::hanging());
    {
        CurlHttpClient client;
        auto promise = std::make_shared<std::promise<HttpResult>>();
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto call = client.send(get(server.url("/hang"), 30s), [promise, calls](HttpResult r) {
            if (calls->fetch_add(1) == 0) promise->set_value(std::move(r));
        });
        // Wait until the server has the request, then cancel.
        test::eventually([&] { return !server.requests().empty(); }, 10s);
        call->cancel();
        auto future = promise->get_future();
        ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(future.get().error().kind, HttpErrorKind::cancelled);
        call->cancel();
        EXPECT_EQ(calls->load(), 1);
    }
    auto promise = std::make_shared<std::promise<HttpResult>>();
    auto future = promise->get_future();
    {
        CurlHttpClient client;
        client.send(get(server.url("/hang"), 30s), [promise](HttpResult r) { promise->set_value(std::move(r)); });
    }
    ASSERT_EQ(future.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(future.get().error().kind, HttpErrorKind::cancelled);
}

}  // namespace
}  // namespace cvn::linux_backend
