#include "CVNKit/Configuration/UpdateChecker.hpp"

#include <charconv>

#include "CVNKit/Foundation/BuildInfo.hpp"
#include "CVNKit/Platform/HttpTask.hpp"
#include <vector>

namespace cvn {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t value = 0;
    // from_chars takes "-" but not "+"; it reports a number too large for 64 bits.
    std::string_view parsed = text.front() == '+' ? text.substr(1) : text;
    auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
    if (error != std::errc() || end != parsed.data() + parsed.size()) return std::nullopt;
    return value;
}
}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == 'v' || text.back() == 'V')) text.remove_suffix(1);
    std::vector<std::int64_t> numbers;
    while (!text.empty()) {
        auto dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        if (!part.empty())
            if (auto n = wholeNumber(part)) numbers.push_back(*n);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    if (numbers.empty()) return std::nullopt;
    SemanticVersion v;
    v.major = numbers[0];
    if (numbers.size() > 1) v.minor = numbers[1];
    if (numbers.size() > 2) v.patch = numbers[2];
    return v;
}

void JsonCoder<ReleaseManifest>::encode(Encoder& e, const ReleaseManifest& v) {
    auto o = e.object();
    o.field("version", v.version);
    o.field("downloadURL", v.downloadURL);
    o.optionalField("notesTR", v.notesTR);
    o.optionalField("notesEN", v.notesEN);
}

ReleaseManifest JsonCoder<ReleaseManifest>::decode(Decoder& d) {
    auto o = d.object();
    ReleaseManifest v;
    o.required("version", v.version);
    o.required("downloadURL", v.downloadURL);
    o.optional("notesTR", v.notesTR);
    o.optional("notesEN", v.notesEN);
    return v;
}

std::shared_ptr<UpdateChecker> UpdateChecker::create(HttpClient& http, Executor& mainExecutor,
                                                     std::optional<std::string> currentVersionString,
                                                     std::string defaultFeedURLString, Duration timeout) {
    std::string version = currentVersionString ? std::move(*currentVersionString) : std::string(buildVersionString());
    return std::shared_ptr<UpdateChecker>(
        new UpdateChecker(http, mainExecutor, std::move(version), std::move(defaultFeedURLString), timeout));
}

UpdateChecker::UpdateChecker(HttpClient& http, Executor& mainExecutor, std::string currentVersion, std::string feed,
                             Duration timeout)
    : http_(http),
      executor_(mainExecutor),
      currentVersion_(std::move(currentVersion)),
      timeout_(timeout),
      state_(State{{}, std::move(feed)}) {}

UpdateCheckerStatus UpdateChecker::status() const {
    return state_.withLock([](const State& s) { return s.status; });
}

std::string UpdateChecker::defaultFeedURLString() const {
    return state_.withLock([](const State& s) { return s.defaultFeed; });
}

void UpdateChecker::setDefaultFeedURLString(std::string url) {
    CVN_ASSERT_CURRENT(executor_);
    bool changed = state_.withLock([&](State& s) {
        if (s.defaultFeed == url) return false;
        s.defaultFeed = std::move(url);
        return true;
    });
    if (changed) observers_.notify();
}

void UpdateChecker::setStatus(UpdateCheckerStatus status) {
    bool changed = state_.withLock([&](State& s) {
        if (s.status == status) return false;
        s.status = std::move(status);
        return true;
    });
    if (changed) observers_.notify();
}

namespace {
// An absolute http or https address with a host.
bool isFeedURL(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == ':') return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return true;
}
}  // namespace

void UpdateChecker::checkForUpdates(std::optional<std::string> feedURL) {
    CVN_ASSERT_CURRENT(executor_);
    setStatus(UpdateCheckerStatus::checking());
    std::string url = feedURL ? std::move(*feedURL) : defaultFeedURLString();
    if (!isFeedURL(url)) {
        setStatus(UpdateCheckerStatus::failed("The update feed address is not valid."));
        return;
    }
    spawn(executor_, &UpdateChecker::runCheck, weak_from_this(), std::move(url));
}

Task<> UpdateChecker::runCheck(std::weak_ptr<UpdateChecker> weak, std::string url) {
    HttpClient* http = nullptr;
    std::string current;
    HttpRequest request;
    {
        auto self = weak.lock();
        if (!self) co_return;
        http = &self->http_;
        current = self->currentVersion_;
        request.timeout = self->timeout_;
    }
    request.url = std::move(url);
    request.maxResponseBytes = 1024 * 1024;
    HttpResult result = co_await awaitHttp(*http, std::move(request));
    auto self = weak.lock();
    if (!self) co_return;
    if (!result) {
        self->setStatus(UpdateCheckerStatus::failed(result.error().description));
        co_return;
    }
    if (result->status < 200 || result->status > 299) {
        self->setStatus(UpdateCheckerStatus::failed("The update feed answered with status " +
                                                    std::to_string(result->status) + "."));
        co_return;
    }
    auto evaluated = UpdateCheckerRules::evaluateManifest(result->body, current);
    self->setStatus(evaluated ? *evaluated : UpdateCheckerStatus::failed(evaluated.error().description));
}

namespace UpdateCheckerRules {

Result<UpdateCheckerStatus, Error> evaluateManifest(std::string_view data, std::string_view currentVersion) {
    auto manifest = decodeJsonText<ReleaseManifest>(data);
    if (!manifest) return fail(manifest.error().toError());
    auto current = SemanticVersion::parse(currentVersion);
    auto offered = SemanticVersion::parse(manifest->version);
    if (current && offered && *current < *offered) {
        // The link is offered to open; one that is not https is left out, the update still shown.
        if (!manifest->downloadURL.starts_with("https://")) manifest->downloadURL.clear();
        return UpdateCheckerStatus::updateAvailable(std::move(*manifest));
    }
    return UpdateCheckerStatus::upToDate(std::string(currentVersion));
}

}  // namespace UpdateCheckerRules

}  // namespace cvn
