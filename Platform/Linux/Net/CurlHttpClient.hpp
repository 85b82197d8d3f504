#pragma once
// HttpClient through libcurl: one worker thread drives every transfer with a multi handle.

#include <memory>
#include <string>

#include "CVNKit/Platform/HttpClient.hpp"

namespace cvn::linux_backend {

class CurlHttpClient final : public HttpClient {
public:
    // `trustAnchors`: a PEM file of certificates to trust instead of the system's bundle.
    explicit CurlHttpClient(std::string trustAnchors = {});
    ~CurlHttpClient() override;  // cancels what is in flight and joins the worker
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpCall> send(HttpRequest request, Completion completion) override;

    struct Engine;

private:
    std::shared_ptr<Engine> engine_;
};

}  // namespace cvn::linux_backend
