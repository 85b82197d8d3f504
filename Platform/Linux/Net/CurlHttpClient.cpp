#include "Platform/Linux/Net/CurlHttpClient.hpp"

#include <curl/curl.h>

#include "CVNKit/Foundation/ThreadName.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace cvn {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    auto equalNoCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const auto& [key, value] : headers)
        if (equalNoCase(key, name)) return value;
    return std::nullopt;
}

namespace linux_backend {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

struct Transfer {
    HttpRequest request;
    HttpClient::Completion completion;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body;
    HttpHeaders headers;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t->body.size() + n > t->request.maxResponseBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        t->headers.clear();  // a new response (after a redirect or a 100 Continue)
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        t->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return n;
}

HttpError errorFor(CURLcode code, const Transfer& t) {
    std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return {HttpErrorKind::timedOut, "The request timed out."};
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING: return {HttpErrorKind::cannotConnect, detail};
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE: return {HttpErrorKind::tls, detail};
        case CURLE_TOO_MANY_REDIRECTS: return {HttpErrorKind::redirectRefused, "Too many redirects."};
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The first URL was checked before sending, so this was a redirect.
            return {HttpErrorKind::redirectRefused, "A redirect to a scheme that is not allowed was refused."};
        case CURLE_URL_MALFORMAT: return {HttpErrorKind::invalidUrl, detail};
        case CURLE_WRITE_ERROR:
            if (t.tooLarge)
                return {HttpErrorKind::tooLarge, "The response is larger than " +
                                                     std::to_string(t.request.maxResponseBytes) + " bytes."};
            return {HttpErrorKind::other, detail};
        default: return {HttpErrorKind::other, detail};
    }
}

}  // namespace

struct CurlHttpClient::Engine : std::enable_shared_from_this<Engine> {
    CURLM* multi = nullptr;
    std::string trustAnchors;
    std::thread worker;
    std::mutex mutex;
    std::deque<std::shared_ptr<Transfer>> incoming;
    std::vector<std::weak_ptr<Transfer>> cancellations;
    bool stopping = false;

    // Called with `mutex` held, so the multi handle cannot be cleaned up meanwhile.
    void wakeLocked() {
        if (multi) curl_multi_wakeup(multi);
    }
    void run();
    bool start(const std::shared_ptr<Transfer>& t);
};

namespace {

class CurlCall final : public HttpCall {
public:
    CurlCall(std::weak_ptr<CurlHttpClient::Engine> engine, std::weak_ptr<Transfer> transfer)
        : engine_(std::move(engine)), transfer_(std::move(transfer)) {}

    void cancel() override {
        auto engine = engine_.lock();
        if (!engine) return;
        std::lock_guard lock(engine->mutex);
        if (engine->stopping) return;  // shutting down cancels everything anyway
        engine->cancellations.push_back(transfer_);
        engine->wakeLocked();
    }

private:
    std::weak_ptr<CurlHttpClient::Engine> engine_;
    std::weak_ptr<Transfer> transfer_;
};

void deliver(const std::shared_ptr<Transfer>& t, HttpResult result) {
    auto completion = std::exchange(t->completion, nullptr);
    if (completion) completion(std::move(result));
}

}  // namespace

bool CurlHttpClient::Engine::start(const std::shared_ptr<Transfer>& t) {
    const HttpRequest& r = t->request;
    const bool https = startsWithNoCase(r.url, "https://");
    if (!https && !startsWithNoCase(r.url, "http://")) {
        deliver(t, fail(HttpError{HttpErrorKind::invalidUrl, "Only http and https URLs can be requested."}));
        return false;
    }
    t->easy = curl_easy_init();
    if (!t->easy) {
        deliver(t, fail(HttpError{HttpErrorKind::other, "Cannot create a transfer."}));
        return false;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request never continues in the clear.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustAnchors.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, trustAnchors.c_str());
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                     r.timeout)
                                                                     .count())));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");

    if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (r.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    if (r.body) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body->c_str());
    } else if (r.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, "");
    }
    for (const auto& [name, value] : r.headers) {
        // A line break in a header would let a value forge further headers.
        if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
            deliver(t, fail(HttpError{HttpErrorKind::other, "A header holds a line break."}));
            return false;
        }
        t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
    }
    // Without this, curl adds "Expect: 100-continue" to larger bodies.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    // Curl labels whatever it posts as a form; a request without a label of its own goes without one.
    bool labelled = std::any_of(r.headers.begin(), r.headers.end(), [](const auto& header) {
        constexpr std::string_view name = "content-type";
        return std::equal(header.first.begin(), header.first.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
    });
    if (!labelled) t->headerList = curl_slist_append(t->headerList, "Content-Type:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        // Never leave the caller waiting for a transfer that did not start.
        deliver(t, fail(HttpError{HttpErrorKind::other, "Cannot start the transfer."}));
        return false;
    }
    return true;
}

void CurlHttpClient::Engine::run() {
    nameCurrentThread("com.corvane.http");
    std::set<std::shared_ptr<Transfer>> active;
    for (;;) {
        std::deque<std::shared_ptr<Transfer>> fresh;
        std::vector<std::weak_ptr<Transfer>> cancels;
        bool stop;
        {
            std::lock_guard lock(mutex);
            fresh.swap(incoming);
            cancels.swap(cancellations);
            stop = stopping;
        }
        for (auto& t : fresh) {
            if (stop) {
                deliver(t, fail(HttpError{HttpErrorKind::cancelled, "The request was cancelled."}));
                continue;
            }
            if (start(t)) active.insert(t);
        }
        for (auto& weak : cancels) {
            auto t = weak.lock();
            if (!t || !active.count(t)) continue;
            curl_multi_remove_handle(multi, t->easy);
            active.erase(t);
            deliver(t, fail(HttpError{HttpErrorKind::cancelled, "The request was cancelled."}));
        }
        if (stop) {
            for (auto& t : active) {
                curl_multi_remove_handle(multi, t->easy);
                deliver(t, fail(HttpError{HttpErrorKind::cancelled, "The request was cancelled."}));
            }
            return;
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            CURLcode code = msg->data.result;
            auto it = std::find_if(active.begin(), active.end(), [raw](const auto& p) { return p.get() == raw; });
            if (it == active.end()) continue;
            std::shared_ptr<Transfer> t = *it;
            active.erase(it);
            curl_multi_remove_handle(multi, t->easy);
            if (code != CURLE_OK) {
                deliver(t, fail(errorFor(code, *t)));
                continue;
            }
            HttpResponse response;
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            char* effective = nullptr;
            curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
            response.status = static_cast<int>(status);
            response.url = effective ? effective : t->request.url;
            response.headers = std::move(t->headers);
            response.body = std::move(t->body);
            deliver(t, std::move(response));
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

CurlHttpClient::CurlHttpClient(std::string trustAnchors) : engine_(std::make_shared<Engine>()) {
    initialiseCurlOnce();
    engine_->trustAnchors = std::move(trustAnchors);
    engine_->multi = curl_multi_init();
    engine_->worker = std::thread([engine = engine_.get()] { engine->run(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(engine_->mutex);
        engine_->stopping = true;
        engine_->wakeLocked();
    }
    engine_->worker.join();
    std::lock_guard lock(engine_->mutex);
    curl_multi_cleanup(engine_->multi);
    engine_->multi = nullptr;
}

std::shared_ptr<HttpCall> CurlHttpClient::send(HttpRequest request, Completion completion) {
    auto t = std::make_shared<Transfer>();
    t->request = std::move(request);
    t->completion = std::move(completion);
    std::weak_ptr<Transfer> weak = t;
    {
        std::lock_guard lock(engine_->mutex);
        engine_->incoming.push_back(t);
        engine_->wakeLocked();
    }
    return std::make_shared<CurlCall>(engine_, weak);
}

}  // namespace linux_backend
}  // namespace cvn
