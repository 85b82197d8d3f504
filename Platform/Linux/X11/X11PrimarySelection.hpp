#pragma once
// Reads the X PRIMARY selection (the text last selected in any X client) as UTF-8, the way a middle-click paste
// does: a request to its owner, answered within a time-out. The connection is opened at the first read and opened
// again after it is lost. Not thread-safe: one thread reads.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Environment.hpp"

namespace cvn::linux_backend {

class XcbConnection;

class X11PrimarySelection {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{500};
    // Transfers in pieces (INCR) are for selections far longer than any selected text read here: refused.
    static constexpr std::size_t kMaximumBytes = 256 * 1024;

    explicit X11PrimarySelection(const Environment& environment, std::chrono::milliseconds timeout = kDefaultTimeout);
    ~X11PrimarySelection();
    X11PrimarySelection(const X11PrimarySelection&) = delete;
    X11PrimarySelection& operator=(const X11PrimarySelection&) = delete;

    // The selection's text; nothing without a display, without an owner, or when the owner does not answer in time
    // or offers no text.
    std::optional<std::string> read();

private:
    bool connect();
    std::optional<std::string> convert(std::uint32_t target);

    MapEnvironment environment_;
    const std::chrono::milliseconds timeout_;
    std::unique_ptr<XcbConnection> x_;
    std::uint32_t window_ = 0;
};

}  // namespace cvn::linux_backend
