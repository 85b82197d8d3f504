#include "support/LocalHttpServer.hpp"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

#include "support/TestSupport.hpp"

namespace cvn::test {

struct LocalHttpServer::Impl {
    bool tls = false;
    std::optional<asio::ssl::context> sslContext;
    std::optional<TemporaryFolder> certificateFolder;
    std::string certificateFile;
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::thread thread;
    mutable std::mutex mutex;
    std::map<std::string, Handler> routes;
    std::vector<RecordedRequest> recorded;
    // Every connection and its worker, shut down and joined when the server stops.
    std::vector<std::shared_ptr<asio::ip::tcp::socket>> connections;
    std::vector<std::thread> workers;

    void accept();
    void serve(std::shared_ptr<asio::ip::tcp::socket> socket);
    template <class Stream>
    void exchange(Stream& stream);
    void makeCertificate();
};

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::optional<RecordedRequest> parseHead(const std::string& head) {
    RecordedRequest request;
    std::size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    auto sp1 = first.find(' ');
    auto sp2 = first.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return std::nullopt;
    request.method = first.substr(0, sp1);
    request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    request.path = request.target.substr(0, request.target.find('?'));
    std::size_t pos = lineEnd + 2;
    while (pos < head.size()) {
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        pos = end + 2;
        if (line.empty()) break;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers[lower(line.substr(0, colon))] = value;
    }
    return request;
}

}  // namespace

void LocalHttpServer::Impl::accept() {
    auto socket = std::make_shared<asio::ip::tcp::socket>(io);
    acceptor.async_accept(*socket, [this, socket](std::error_code error) {
        if (error) return;
        // Each connection is served on its own thread: a handler may block or sleep.
        std::lock_guard lock(mutex);
        connections.push_back(socket);
        workers.emplace_back([this, socket] { serve(socket); });
        accept();
    });
}

void LocalHttpServer::Impl::serve(std::shared_ptr<asio::ip::tcp::socket> socket) {
    std::error_code error;
    if (tls) {
        asio::ssl::stream<asio::ip::tcp::socket&> stream(*socket, *sslContext);
        stream.handshake(asio::ssl::stream_base::server, error);
        if (!error) exchange(stream);
    } else {
        exchange(*socket);
    }
    socket->shutdown(asio::ip::tcp::socket::shutdown_both, error);
}

template <class Stream>
void LocalHttpServer::Impl::exchange(Stream& stream) {
    std::error_code error;
    std::string data;
    char buffer[8192];
    std::size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        std::size_t n = stream.read_some(asio::buffer(buffer), error);
        if (error) return;
        data.append(buffer, n);
    }
    auto request = parseHead(data.substr(0, headEnd + 2));
    if (!request) return;
    std::size_t length = 0;
    if (auto it = request->headers.find("content-length"); it != request->headers.end())
        length = static_cast<std::size_t>(std::stoull(it->second));
    std::string body = data.substr(headEnd + 4);
    while (body.size() < length) {
        std::size_t n = stream.read_some(asio::buffer(buffer), error);
        if (error) return;
        body.append(buffer, n);
    }
    request->body = body.substr(0, length);

    Handler handler;
    {
        std::lock_guard lock(mutex);
        recorded.push_back(*request);
        if (auto it = routes.find(request->path); it != routes.end()) handler = it->second;
    }
    CannedResponse response = handler ? handler(*request) : CannedResponse{404, "Not Found", {}, "not found"};
    if (response.hang) {
        // Keep the connection open until the server stops.
        while (!error) stream.read_some(asio::buffer(buffer), error);
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        if (lower(name) == "content-length") hasLength = true;
    }
    if (!hasLength) head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    asio::write(stream, asio::buffer(head), error);
    if (!error && request->method != "HEAD") asio::write(stream, asio::buffer(response.body), error);
}

void LocalHttpServer::Impl::makeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());

    certificateFolder.emplace();
    certificateFile = (*certificateFolder / "cert.pem").string();
    std::string keyFile = (*certificateFolder / "key.pem").string();
    FILE* f = std::fopen(certificateFile.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(keyFile.c_str(), "w");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);

    sslContext.emplace(asio::ssl::context::tls_server);
    sslContext->use_certificate_chain_file(certificateFile);
    sslContext->use_private_key_file(keyFile, asio::ssl::context::pem);
}

LocalHttpServer::LocalHttpServer(Transport transport) : impl_(std::make_unique<Impl>()) {
    if (transport == Transport::tls) {
        impl_->tls = true;
        impl_->makeCertificate();
    }
    asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    impl_->accept();
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

LocalHttpServer::~LocalHttpServer() {
    asio::post(impl_->io, [impl = impl_.get()] {
        std::error_code ignored;
        impl->acceptor.close(ignored);
    });
    impl_->io.stop();
    impl_->thread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(impl_->mutex);
        // A plain shutdown wakes a worker blocked in a read without touching asio's state.
        for (auto& socket : impl_->connections) ::shutdown(socket->native_handle(), SHUT_RDWR);
        workers.swap(impl_->workers);
    }
    for (auto& worker : workers) worker.join();
}

std::uint16_t LocalHttpServer::port() const { return impl_->acceptor.local_endpoint().port(); }

std::string LocalHttpServer::url(const std::string& path) const {
    return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port()) + path;
}

std::string LocalHttpServer::certificateFile() const { return impl_->certificateFile; }

void LocalHttpServer::route(const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(handler);
}

void LocalHttpServer::route(const std::string& path, CannedResponse response) {
    route(path, [response](const RecordedRequest&) { return response; });
}

std::vector<RecordedRequest> LocalHttpServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

}  // namespace cvn::test
