// libFuzzer target for URL splitting and building and for the command router on top of it (built and run by
// scripts/fuzz). Besides crashes and sanitizer reports it stops on a broken promise:
//   - a URL that splits builds again, and the built text splits into the same parts;
//   - any text without NUL that is valid UTF-8, as a query value, builds and comes back unchanged;
//   - the encoded parts never hold a raw control character or a character that would end the part.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Actions/CVNURLRouter.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool holdsOnly(const std::optional<std::string>& part, std::string_view forbidden) {
    if (!part) return true;
    for (char c : *part) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte >= 0x7F || forbidden.find(c) != std::string_view::npos) return false;
    }
    return true;
}

void splitAndBuild(std::string_view text) {
    const auto parts = cvn::UrlComponents::parse(text);
    (void)cvn::CVNURLRouter::parse(text);
    if (!parts) return;
    check(holdsOnly(parts->percentEncodedHost(), "/?#@"));
    check(holdsOnly(parts->percentEncodedPath(), "?#"));
    check(holdsOnly(parts->percentEncodedQuery(), "#"));
    check(holdsOnly(parts->percentEncodedFragment(), "#"));
    (void)parts->user();
    (void)parts->password();
    (void)parts->host();
    (void)parts->fragment();
    const auto items = parts->queryItems();
    const auto built = parts->string();
    check(built.has_value());
    const auto back = cvn::UrlComponents::parse(*built);
    check(back.has_value() && *back == *parts && back->queryItems() == items);
}

void valueRoundTrip(std::string_view text) {
    // The input's first half names the second item and is its value; the rest is the value of "name".
    const std::string name(text.substr(0, text.size() / 2));
    const std::string value(text.substr(text.size() / 2));
    const std::vector<cvn::UrlQueryItem> items = {{"name", value}, {name.empty() ? "n" : name, name}};
    cvn::UrlComponents url;
    url.setScheme("corvane");
    url.setHost("rule");
    url.setQueryItems(items);
    const auto built = url.string();
    const bool buildable = text.find('\0') == std::string_view::npos && cvn::unicode::isValidUtf8(name) &&
                           cvn::unicode::isValidUtf8(value);
    check(built.has_value() == buildable);
    if (!built) return;
    const auto back = cvn::UrlComponents::parse(*built);
    check(back.has_value() && back->queryItems() == items);
    // The first "name" counts, whatever the second item is called.
    const std::string trimmed = cvn::unicode::trimmedWhiteSpace(value);
    const auto command = cvn::CVNURLRouter::parse(*built);
    check(trimmed.empty() ? !command : command == cvn::CVNExternalCommand::runRule(trimmed));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    splitAndBuild(text);
    valueRoundTrip(text);
    return 0;
}
