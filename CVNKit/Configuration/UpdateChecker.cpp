#include "CVNKit/Configuration/UpdateChecker.hpp"

#include <charconv>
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

namespace UpdateCheckerRules {

Result<UpdateCheckerStatus, Error> evaluateManifest(std::string_view data, std::string_view currentVersion) {
    auto manifest = decodeJsonText<ReleaseManifest>(data);
    if (!manifest) return fail(manifest.error().toError());
    if (!manifest->downloadURL.starts_with("https://"))
        return fail(Error{"CVNUpdateChecker", 2, "The release manifest's download link is not an https address."});
    auto current = SemanticVersion::parse(currentVersion);
    auto offered = SemanticVersion::parse(manifest->version);
    if (current && offered && *current < *offered) return UpdateCheckerStatus::updateAvailable(std::move(*manifest));
    return UpdateCheckerStatus::upToDate(std::string(currentVersion));
}

}  // namespace UpdateCheckerRules

}  // namespace cvn
