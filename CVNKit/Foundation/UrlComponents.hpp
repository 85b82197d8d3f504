#pragma once
// URL text split into its parts and built again: scheme, user, password, host, port, path, query items, fragment.
// Nothing is resolved against a base URL, and relative references (no scheme) split too.
//
// Splitting refuses what would change what the URL says or smuggle bytes past its reader: a malformed percent
// escape ("%zz", "%4"), an encoded NUL ("%00"), raw control characters and line breaks (NUL, CR, LF, TAB, DEL,
// U+0085, U+2028, U+2029), invalid UTF-8 raw or encoded, a port that is not a number up to 65535, and a host with
// characters no host may hold. Other encoded control characters ("%0A", "%09") decode as they are. Characters
// that a URL may not hold raw but that cannot change its structure (space, non-ASCII text, quotes, brackets
// outside the host) are taken and kept percent-encoded, so the encoded parts are always valid URL text.
// A "+" is a plus sign everywhere, never a space.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cvn {

struct UrlQueryItem {
    std::string name;
    std::optional<std::string> value;  // absent for "?name", empty for "?name="

    bool operator==(const UrlQueryItem&) const = default;
};

class UrlComponents {
public:
    UrlComponents() = default;

    // Nothing when the text is not a URL (see above).
    static std::optional<UrlComponents> parse(std::string_view text);

    // Decoded parts. The scheme is as written (letter case kept); an IP-literal host comes without its brackets.
    const std::optional<std::string>& scheme() const { return scheme_; }
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    std::optional<std::string> host() const;
    std::optional<std::uint16_t> port() const { return port_; }
    std::string path() const;
    // In their order in the URL; absent without "?". An empty piece ("a=1&&b=2") is no item.
    std::optional<std::vector<UrlQueryItem>> queryItems() const;
    std::optional<std::string> fragment() const;

    // The parts as they stand in the URL text, percent-encoded.
    const std::optional<std::string>& percentEncodedHost() const { return host_; }
    const std::string& percentEncodedPath() const { return path_; }
    const std::optional<std::string>& percentEncodedQuery() const { return query_; }
    const std::optional<std::string>& percentEncodedFragment() const { return fragment_; }

    // Setters take decoded text and encode what the part cannot hold raw; "&", "=", "+" and "#" in query names
    // and values are always encoded. Whether the whole makes a URL is decided by string().
    void setScheme(std::optional<std::string> scheme) { scheme_ = std::move(scheme); }
    void setUser(const std::optional<std::string>& user);
    void setPassword(const std::optional<std::string>& password);
    void setHost(const std::optional<std::string>& host);  // one holding ":" is written as an IP literal
    void setPort(std::optional<std::uint16_t> port) { port_ = port; }
    void setPath(std::string_view path);
    void setQueryItems(const std::optional<std::vector<UrlQueryItem>>& items);
    void setFragment(const std::optional<std::string>& fragment);

    // The URL text, or nothing when these parts do not make a URL that splits back into the same parts (an invalid
    // scheme, a NUL or invalid UTF-8 in a part, a user or port without a host, a path that would merge with the
    // host or pass for one, a relative path whose first segment looks like a scheme).
    std::optional<std::string> string() const;

    // By the parts as written: "%41" and "A" differ.
    bool operator==(const UrlComponents&) const = default;

private:
    std::optional<std::string> scheme_;
    std::optional<std::string> user_;
    std::optional<std::string> password_;
    std::optional<std::string> host_;
    std::optional<std::uint16_t> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Percent-encodes every byte except the unreserved characters (letters, digits, "-", ".", "_", "~") and the
// ASCII characters in `keep`.
std::string percentEncoded(std::string_view text, std::string_view keep = {});
// Decodes percent escapes. Nothing for a malformed escape, or a result that holds a NUL or is not valid UTF-8.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace cvn
