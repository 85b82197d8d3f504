#pragma once
// The simulated general pasteboard: items the framework writes and the user copies, a change count that moves with
// every change, and the owner of the latest one. A copy the story makes names the application it came from; the
// program's own writes are owned by the program. Every write through the port is logged.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/Pasteboard.hpp"

namespace cvn::sim {

class SimulatedPasteboard final : public Pasteboard {
public:
    // `own` is the program's identity, which its writes are owned by.
    explicit SimulatedPasteboard(ApplicationIdentity own = {});

    PasteboardCapabilities capabilities() const override;
    std::int64_t changeCount() override;
    std::vector<PasteboardItem> items() override;
    std::vector<std::string> types() override;
    std::optional<PasteboardOwner> changeOwner() override;
    Result<std::int64_t> clearContents() override;
    Result<std::int64_t> write(std::vector<PasteboardItem> items) override;

    // The story: someone copies (an application the owner names, or nobody the desktop can tell); the new count.
    std::int64_t copy(std::vector<PasteboardItem> items, std::optional<PasteboardOwner> owner = std::nullopt);
    // The desktop loses or gains its pasteboard, or the ability to name owners.
    void setCapabilities(PasteboardCapabilities capabilities);
    // The next write through the port fails with this error, changing nothing.
    void failNextWrite(Error error);
    // The port's writes and clears so far, oldest first (a clear is an empty list).
    std::vector<std::vector<PasteboardItem>> writes() const;

private:
    struct State {
        PasteboardCapabilities capabilities;
        std::int64_t changeCount = 0;
        std::vector<PasteboardItem> items;
        std::optional<PasteboardOwner> owner;
        std::optional<Error> nextError;
        std::vector<std::vector<PasteboardItem>> writes;
    };
    Result<std::int64_t> replace(std::vector<PasteboardItem> items);

    ApplicationIdentity own_;
    Guarded<State> state_;
};

}  // namespace cvn::sim
