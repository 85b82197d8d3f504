#include "CVNKit/Foundation/UrlComponents.hpp"

#include <arpa/inet.h>

#include <algorithm>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

namespace {

constexpr std::string_view kSubDelims = "!$&'()*+,;=";
constexpr char kHexDigits[] = "0123456789ABCDEF";

enum class Part { userInfo, host, path, query, fragment };

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    return kSubDelims.find(c) != std::string_view::npos;
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool keepsRaw(char c, Part part) {
    if (isUnreserved(c) || isSubDelim(c)) return true;
    switch (part) {
        case Part::userInfo:
            return c == ':';
        case Part::host:
            return false;
        case Part::path:
            return c == ':' || c == '@' || c == '/';
        case Part::query:
        case Part::fragment:
            return c == ':' || c == '@' || c == '/' || c == '?';
    }
    return false;
}

// Characters a URL may not hold raw but that split nothing where they stand: taken and encoded. A host takes none.
bool encodesQuietly(char c, Part part) {
    if (part == Part::host) return false;
    if (part == Part::fragment && c == '#') return true;
    return std::string_view(" \"<>\\^`{|}[]").find(c) != std::string_view::npos;
}

void appendEscape(std::string& out, unsigned char byte) {
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

// Decodes every well-formed escape and leaves anything else as it stands. The parts this type holds were checked
// when they were split, so for them this is the strict decoding.
std::string decodedLoosely(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<std::string> decodedPart(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return decodedLoosely(*text);
}

// One part of the URL text in its encoded form: escapes kept as written, quietly encodable characters encoded.
// Nothing when the part holds a malformed escape, "%00", a character it may not hold, or does not decode to UTF-8.
std::optional<std::string> normalizedPart(std::string_view raw, Part part) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '%') {
            if (i + 2 >= raw.size()) return std::nullopt;
            if (hexValue(raw[i + 1]) < 0 || hexValue(raw[i + 2]) < 0) return std::nullopt;
            if (raw[i + 1] == '0' && raw[i + 2] == '0') return std::nullopt;
            out.append(raw.substr(i, 3));
            i += 2;
        } else if (byte >= 0x80 || encodesQuietly(c, part)) {
            appendEscape(out, byte);
        } else if (keepsRaw(c, part)) {
            out += c;
        } else {
            return std::nullopt;
        }
    }
    // The raw characters were checked with the whole text; only escapes can break UTF-8 here.
    if (out.find('%') != std::string::npos && !unicode::isValidUtf8(decodedLoosely(out))) return std::nullopt;
    return out;
}

bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || !isAlpha(scheme.front())) return false;
    for (char c : scheme)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// "[...]" with an IPv6 address or a future form ("v1.x").
bool isValidIpLiteral(std::string_view literal) {
    if (literal.size() < 3 || literal.front() != '[' || literal.back() != ']') return false;
    const std::string_view inside = literal.substr(1, literal.size() - 2);
    if (inside.front() == 'v' || inside.front() == 'V') {
        const auto dot = inside.find('.');
        if (dot == std::string_view::npos || dot < 2 || dot + 1 == inside.size()) return false;
        for (char c : inside.substr(1, dot - 1))
            if (hexValue(c) < 0) return false;
        for (char c : inside.substr(dot + 1))
            if (!isUnreserved(c) && !isSubDelim(c) && c != ':') return false;
        return true;
    }
    in6_addr address{};
    return inet_pton(AF_INET6, std::string(inside).c_str(), &address) == 1;
}

std::optional<std::uint16_t> parsedPort(std::string_view digits, bool& ok) {
    ok = true;
    if (digits.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (!isDigit(c)) {
            ok = false;
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 65535) {
            ok = false;
            return std::nullopt;
        }
    }
    return static_cast<std::uint16_t>(value);
}

// Calls fn(name, value) for each non-empty piece of an encoded query, the value absent without "=", until fn
// answers false; answers whether it went through.
template <class Fn>
bool eachQueryPiece(std::string_view query, Fn&& fn) {
    for (std::size_t begin = 0; begin <= query.size();) {
        const auto end = std::min(query.find('&', begin), query.size());
        const std::string_view piece = query.substr(begin, end - begin);
        begin = end + 1;
        if (piece.empty()) continue;
        const auto equals = piece.find('=');
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) value = piece.substr(equals + 1);
        if (!fn(piece.substr(0, equals), value)) return false;
    }
    return true;
}

std::string encodedQueryPiece(std::string_view text) {
    return percentEncoded(text, "!$'()*,;:@/?");
}

}  // namespace

std::string percentEncoded(std::string_view text, std::string_view keep) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && (isUnreserved(c) || keep.find(c) != std::string_view::npos))
            out += c;
        else
            appendEscape(out, byte);
    }
    return out;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (text.size() - i < 3) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (out.find('\0') != std::string::npos || !unicode::isValidUtf8(out)) return std::nullopt;
    return out;
}

std::optional<UrlComponents> UrlComponents::parse(std::string_view text) {
    if (!unicode::isValidUtf8WithoutControls(text)) return std::nullopt;
    UrlComponents parts;
    std::string_view rest = text;

    const auto stop = text.find_first_of(":/?#");
    if (stop != std::string_view::npos && text[stop] == ':') {
        // A colon before any "/", "?" or "#" ends a scheme; a relative reference cannot hold one there.
        const std::string_view scheme = text.substr(0, stop);
        if (!isValidScheme(scheme)) return std::nullopt;
        parts.scheme_ = std::string(scheme);
        rest = text.substr(stop + 1);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto end = std::min(rest.find_first_of("/?#"), rest.size());
        std::string_view authority = rest.substr(0, end);
        rest.remove_prefix(end);

        // The first "@" ends the user information; a later one makes the host invalid.
        if (const auto at = authority.find('@'); at != std::string_view::npos) {
            const std::string_view userInfo = authority.substr(0, at);
            authority.remove_prefix(at + 1);
            const auto colon = userInfo.find(':');
            auto user = normalizedPart(userInfo.substr(0, colon), Part::userInfo);
            if (!user) return std::nullopt;
            parts.user_ = std::move(user);
            if (colon != std::string_view::npos) {
                auto password = normalizedPart(userInfo.substr(colon + 1), Part::userInfo);
                if (!password) return std::nullopt;
                parts.password_ = std::move(password);
            }
        }

        std::string_view portText;
        bool hasPort = false;
        if (authority.starts_with("[")) {
            const auto close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            const std::string_view literal = authority.substr(0, close + 1);
            if (!isValidIpLiteral(literal)) return std::nullopt;
            parts.host_ = std::string(literal);
            const std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') return std::nullopt;
                portText = after.substr(1);
                hasPort = true;
            }
        } else {
            const auto colon = authority.find(':');
            auto host = normalizedPart(authority.substr(0, colon), Part::host);
            if (!host) return std::nullopt;
            parts.host_ = std::move(host);
            if (colon != std::string_view::npos) {
                portText = authority.substr(colon + 1);
                hasPort = true;
            }
        }
        if (hasPort) {
            bool ok = true;
            parts.port_ = parsedPort(portText, ok);
            if (!ok) return std::nullopt;
        }
    }

    const auto pathEnd = std::min(rest.find_first_of("?#"), rest.size());
    auto path = normalizedPart(rest.substr(0, pathEnd), Part::path);
    if (!path) return std::nullopt;
    parts.path_ = std::move(*path);
    rest.remove_prefix(pathEnd);

    if (rest.starts_with("?")) {
        rest.remove_prefix(1);
        const auto queryEnd = std::min(rest.find('#'), rest.size());
        auto query = normalizedPart(rest.substr(0, queryEnd), Part::query);
        if (!query) return std::nullopt;
        // Each name and value on its own must be text: "%C3&%A9" splits two halves of one character.
        const bool text = eachQueryPiece(*query, [](std::string_view name, std::optional<std::string_view> value) {
            auto decodes = [](std::string_view part) {
                return part.find('%') == std::string_view::npos || unicode::isValidUtf8(decodedLoosely(part));
            };
            return decodes(name) && (!value || decodes(*value));
        });
        if (!text) return std::nullopt;
        parts.query_ = std::move(query);
        rest.remove_prefix(queryEnd);
    }

    if (rest.starts_with("#")) {
        auto fragment = normalizedPart(rest.substr(1), Part::fragment);
        if (!fragment) return std::nullopt;
        parts.fragment_ = std::move(fragment);
    }
    return parts;
}

std::optional<std::string> UrlComponents::user() const {
    return decodedPart(user_);
}
std::optional<std::string> UrlComponents::password() const {
    return decodedPart(password_);
}

std::optional<std::string> UrlComponents::host() const {
    if (host_ && host_->starts_with("[")) return host_->substr(1, host_->size() - 2);
    return decodedPart(host_);
}

std::string UrlComponents::path() const {
    return decodedLoosely(path_);
}

std::optional<std::vector<UrlQueryItem>> UrlComponents::queryItems() const {
    if (!query_) return std::nullopt;
    std::vector<UrlQueryItem> items;
    eachQueryPiece(*query_, [&](std::string_view name, std::optional<std::string_view> value) {
        items.push_back({decodedLoosely(name), value ? std::optional(decodedLoosely(*value)) : std::nullopt});
        return true;
    });
    return items;
}

std::optional<std::string> UrlComponents::fragment() const {
    return decodedPart(fragment_);
}

void UrlComponents::setUser(const std::optional<std::string>& user) {
    user_ = user ? std::optional(percentEncoded(*user, kSubDelims)) : std::nullopt;
}

void UrlComponents::setPassword(const std::optional<std::string>& password) {
    password_ = password ? std::optional(percentEncoded(*password, "!$&'()*+,;=:")) : std::nullopt;
}

void UrlComponents::setHost(const std::optional<std::string>& host) {
    if (!host)
        host_.reset();
    else if (host->find(':') != std::string::npos)
        host_ = "[" + *host + "]";
    else
        host_ = percentEncoded(*host, kSubDelims);
}

void UrlComponents::setPath(std::string_view path) {
    path_ = percentEncoded(path, "!$&'()*+,;=:@/");
}

void UrlComponents::setQueryItems(const std::optional<std::vector<UrlQueryItem>>& items) {
    if (!items) {
        query_.reset();
        return;
    }
    std::string query;
    for (std::size_t i = 0; i < items->size(); ++i) {
        if (i > 0) query += '&';
        query += encodedQueryPiece((*items)[i].name);
        if ((*items)[i].value) query += "=" + encodedQueryPiece(*(*items)[i].value);
    }
    query_ = std::move(query);
}

void UrlComponents::setFragment(const std::optional<std::string>& fragment) {
    fragment_ = fragment ? std::optional(percentEncoded(*fragment, "!$&'()*+,;=:@/?")) : std::nullopt;
}

std::optional<std::string> UrlComponents::string() const {
    std::string out;
    if (scheme_) out += *scheme_ + ":";
    if (host_) {
        out += "//";
        if (user_) {
            out += *user_;
            if (password_) out += ":" + *password_;
            out += '@';
        }
        out += *host_;
        if (port_) out += ":" + std::to_string(*port_);
    }
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    // Whatever cannot be written so that it splits back the same (a bad scheme, a NUL, a user without a host, a
    // path that would run into the host) fails here.
    auto back = parse(out);
    if (!back || !(*back == *this)) return std::nullopt;
    return out;
}

}  // namespace cvn
