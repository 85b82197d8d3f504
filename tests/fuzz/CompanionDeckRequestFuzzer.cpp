// libFuzzer target for the deck's request head parser (built and run by scripts/fuzz-companion). Besides crashes
// and sanitizer reports it stops on a broken promise:
//   - nothing past the first 8,192 bytes is read (they are poisoned for AddressSanitizer);
//   - a head that is complete stays the same however much more arrives, and each shorter prefix was incomplete
//     or already the same, so a request split over reads is never taken in part;
//   - a complete head has an upper-case method and a target without spaces, and its target splits (or not) as a URL
//     without harm.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/UrlComponents.hpp"
#include "CVNKit/Services/Companion/CompanionDeckRequest.hpp"

namespace {

using cvn::CompanionDeckRequestStatus;

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t limit = cvn::CompanionDeckRequest::kMaxHeadBytes;
    // The input stretched past the limit: the tail is poisoned, so any read of it is a report.
    std::vector<char> bytes(data, data + size);
    if (bytes.size() < limit + 64 && !bytes.empty()) bytes.resize(limit + 64, bytes.back());
    if (bytes.size() > limit) ASAN_POISON_MEMORY_REGION(bytes.data() + limit, bytes.size() - limit);
    const std::string_view all(bytes.data(), bytes.size());
    const auto whole = cvn::CompanionDeckRequest::parse(all);
    if (bytes.size() > limit) ASAN_UNPOISON_MEMORY_REGION(bytes.data() + limit, bytes.size() - limit);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto given = cvn::CompanionDeckRequest::parse(input);
    if (given.status == CompanionDeckRequestStatus::complete) {
        check(whole.status == CompanionDeckRequestStatus::complete && whole.head == given.head);
        check(!given.head.method.empty() && !given.head.target.empty());
        for (char c : given.head.method) check(!(c >= 'a' && c <= 'z') && c != ' ');
        check(given.head.target.find(' ') == std::string::npos);
        (void)cvn::UrlComponents::parse("http://deck.invalid" + given.head.target);
    }
    // Prefixes: incomplete until the head is complete, then the same.
    for (std::size_t cut = 0; cut < size && cut < limit; cut += 1 + cut / 8) {
        const auto part = cvn::CompanionDeckRequest::parse(input.substr(0, cut));
        if (part.status == CompanionDeckRequestStatus::incomplete) continue;
        check(part.status == given.status || given.status == CompanionDeckRequestStatus::tooLarge);
        if (part.status == CompanionDeckRequestStatus::complete) check(part.head == given.head);
    }
    return 0;
}
