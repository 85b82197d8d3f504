#pragma once
// The head of one deck request: the request line and the two headers the server checks. A request counts only once
// its whole header block (up to the blank line) has arrived within the size limit, so a request split over several
// reads is never read half. Pure; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cvn {

struct CompanionDeckRequestHead {
    std::string method;  // upper-cased
    std::string target;  // as sent
    std::optional<std::string> host;
    std::optional<std::string> origin;

    bool operator==(const CompanionDeckRequestHead&) const = default;
};

enum class CompanionDeckRequestStatus {
    complete,
    incomplete,      // no blank line yet; read on
    tooLarge,        // no blank line within the limit
    notUtf8,         // the head is not valid UTF-8
    badRequestLine,  // fewer than two words
    badHeaders,      // a header line without a colon, or a repeated Host or Origin
};

struct CompanionDeckRequestParse {
    CompanionDeckRequestStatus status = CompanionDeckRequestStatus::incomplete;
    CompanionDeckRequestHead head;  // only when complete
};

namespace CompanionDeckRequest {

inline constexpr std::size_t kMaxHeadBytes = 8192;

// Reads only the first kMaxHeadBytes of `bytes`; whatever follows the blank line (a body) is ignored.
CompanionDeckRequestParse parse(std::string_view bytes);

// Header names and host names compare without regard to ASCII letter case.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace CompanionDeckRequest

}  // namespace cvn
