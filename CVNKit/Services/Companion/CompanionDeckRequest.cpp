#include "CVNKit/Services/Companion/CompanionDeckRequest.hpp"

#include <vector>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn::CompanionDeckRequest {

namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

CompanionDeckRequestParse parse(std::string_view bytes) {
    CompanionDeckRequestParse result;
    const std::string_view window = bytes.substr(0, kMaxHeadBytes);
    const auto end = window.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        result.status = window.size() >= kMaxHeadBytes ? CompanionDeckRequestStatus::tooLarge
                                                       : CompanionDeckRequestStatus::incomplete;
        return result;
    }
    const std::string_view head = window.substr(0, end);
    if (!unicode::isValidUtf8(head)) {
        result.status = CompanionDeckRequestStatus::notUtf8;
        return result;
    }

    const auto lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    std::vector<std::string_view> words;
    for (std::size_t pos = 0; pos < requestLine.size();) {
        const auto space = requestLine.find(' ', pos);
        const auto stop = space == std::string_view::npos ? requestLine.size() : space;
        if (stop > pos) words.push_back(requestLine.substr(pos, stop - pos));
        pos = stop + 1;
    }
    if (words.size() < 2) {
        result.status = CompanionDeckRequestStatus::badRequestLine;
        return result;
    }
    for (char c : words[0]) result.head.method += asciiUpper(c);
    result.head.target = std::string(words[1]);

    std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        const auto next = rest.find("\r\n");
        const std::string_view line = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            result.status = CompanionDeckRequestStatus::badHeaders;
            return result;
        }
        const std::string_view name = line.substr(0, colon);
        auto* slot = equalsIgnoringAsciiCase(name, "host")     ? &result.head.host
                     : equalsIgnoringAsciiCase(name, "origin") ? &result.head.origin
                                                               : nullptr;
        if (!slot) continue;
        // Two of either could be read differently by a proxy in front: refuse rather than pick one.
        if (slot->has_value()) {
            result.status = CompanionDeckRequestStatus::badHeaders;
            return result;
        }
        *slot = std::string(trimmed(line.substr(colon + 1)));
    }
    result.status = CompanionDeckRequestStatus::complete;
    return result;
}

}  // namespace cvn::CompanionDeckRequest
