#include "Platform/Linux/X11/X11PostLedger.hpp"

#include <algorithm>

namespace cvn::linux_backend {

std::uint64_t X11PostLedger::expect(Kind kind, std::uint32_t detail, Mark mark, Duration now) {
    dropStale(now);
    std::uint64_t id = nextId_++;
    entries_.push_back({id, kind, detail, mark, now});
    return id;
}

void X11PostLedger::forget(std::uint64_t id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

std::optional<X11PostLedger::Mark> X11PostLedger::match(Kind kind, std::uint32_t detail, Duration now) {
    dropStale(now);
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.kind == kind && e.detail == detail; });
    if (found == entries_.end()) return std::nullopt;
    Mark mark = found->mark;
    entries_.erase(found);
    return mark;
}

void X11PostLedger::dropStale(Duration now) {
    while (!entries_.empty() && now - entries_.front().posted > kLifetime) entries_.pop_front();
}

}  // namespace cvn::linux_backend
