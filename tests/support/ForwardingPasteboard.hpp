#pragma once
// A Pasteboard port that hands every call to another one; a test derives from it and overrides only the calls it
// changes or watches.

#include "CVNKit/Platform/Pasteboard.hpp"

namespace cvn::test {

class ForwardingPasteboard : public Pasteboard {
public:
    // The inner port must outlive this one.
    explicit ForwardingPasteboard(Pasteboard& inner) : inner_(inner) {}

    PasteboardCapabilities capabilities() const override { return inner_.capabilities(); }
    std::int64_t changeCount() override { return inner_.changeCount(); }
    std::vector<PasteboardItem> items() override { return inner_.items(); }
    std::vector<PasteboardItem> itemsWith(std::span<const std::string_view> types) override {
        return inner_.itemsWith(types);
    }
    std::vector<std::string> types() override { return inner_.types(); }
    std::optional<PasteboardOwner> changeOwner() override { return inner_.changeOwner(); }
    Result<std::int64_t> clearContents() override { return inner_.clearContents(); }
    Result<std::int64_t> write(std::vector<PasteboardItem> items) override { return inner_.write(std::move(items)); }

protected:
    Pasteboard& inner() const { return inner_; }

private:
    Pasteboard& inner_;
};

}  // namespace cvn::test
