#include "Platform/Simulated/SimulatedPasteboard.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace cvn::sim {

namespace {

Error pasteboardError(PasteboardErrorCode code, std::string description) {
    return Error{kPasteboardErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

// An item offers at least one type, each type once.
bool valid(const std::vector<PasteboardItem>& items) {
    return std::all_of(items.begin(), items.end(), [](const PasteboardItem& item) {
        std::set<std::string_view> seen;
        if (item.representations.empty()) return false;
        for (const auto& r : item.representations)
            if (r.type.empty() || !seen.insert(r.type).second) return false;
        return true;
    });
}

}  // namespace

SimulatedPasteboard::SimulatedPasteboard(ApplicationIdentity own) : own_(std::move(own)) {}

PasteboardCapabilities SimulatedPasteboard::capabilities() const {
    return state_.withLock([](const State& s) { return s.capabilities; });
}

std::int64_t SimulatedPasteboard::changeCount() {
    return state_.withLock([](const State& s) { return s.capabilities.available ? s.changeCount : 0; });
}

std::vector<PasteboardItem> SimulatedPasteboard::items() {
    return state_.withLock(
        [](const State& s) { return s.capabilities.available ? s.items : std::vector<PasteboardItem>{}; });
}

std::vector<std::string> SimulatedPasteboard::types() {
    std::vector<std::string> types;
    for (const auto& item : items())
        for (const auto& r : item.representations)
            if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
    return types;
}

std::optional<PasteboardOwner> SimulatedPasteboard::changeOwner() {
    return state_.withLock([](const State& s) -> std::optional<PasteboardOwner> {
        if (!s.capabilities.available || !s.capabilities.changeOwners) return std::nullopt;
        return s.owner;
    });
}

Result<std::int64_t> SimulatedPasteboard::clearContents() {
    return replace({});
}

Result<std::int64_t> SimulatedPasteboard::write(std::vector<PasteboardItem> items) {
    return replace(std::move(items));
}

Result<std::int64_t> SimulatedPasteboard::replace(std::vector<PasteboardItem> items) {
    return state_.withLock([&](State& s) -> Result<std::int64_t> {
        if (!s.capabilities.available)
            return fail(pasteboardError(PasteboardErrorCode::unavailable, "This desktop has no pasteboard."));
        if (!valid(items))
            return fail(pasteboardError(PasteboardErrorCode::invalidItem,
                                        "An item must offer at least one type, each type once."));
        if (s.nextError) return fail(*std::exchange(s.nextError, std::nullopt));
        s.writes.push_back(items);
        s.items = std::move(items);
        s.owner = s.items.empty() ? std::nullopt
                                  : std::optional<PasteboardOwner>(PasteboardOwner{
                                        .processIdentifier = std::nullopt, .application = own_, .isThisProgram = true});
        return ++s.changeCount;
    });
}

std::int64_t SimulatedPasteboard::copy(std::vector<PasteboardItem> items, std::optional<PasteboardOwner> owner) {
    return state_.withLock([&](State& s) {
        s.items = std::move(items);
        s.owner = std::move(owner);
        return ++s.changeCount;
    });
}

void SimulatedPasteboard::setCapabilities(PasteboardCapabilities capabilities) {
    state_.withLock([&](State& s) { s.capabilities = capabilities; });
}

void SimulatedPasteboard::failNextWrite(Error error) {
    state_.withLock([&](State& s) { s.nextError = std::move(error); });
}

std::vector<std::vector<PasteboardItem>> SimulatedPasteboard::writes() const {
    return state_.withLock([](const State& s) { return s.writes; });
}

}  // namespace cvn::sim
