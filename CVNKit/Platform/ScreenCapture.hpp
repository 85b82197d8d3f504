#pragma once
// Port: an interactive screenshot. The user drags out a region of the screen (on Linux over a still picture of the
// whole screen, the program's own region selector); the picture of that region goes, as PNG, to a file or onto the
// pasteboard. Escape cancels: then no file is written and the pasteboard is left as it was.

#include <functional>
#include <memory>
#include <string>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

enum class ScreenCaptureDestination {
    file,        // written to `path`, replacing what was there, with the program's file permissions
    pasteboard,  // the general pasteboard holds the PNG as its only item
};

struct ScreenCaptureRequest {
    ScreenCaptureDestination destination = ScreenCaptureDestination::file;
    std::string path;  // for a file: an absolute path
};

struct ScreenCaptureOutcome {
    bool cancelled = false;  // the user pressed Escape: nothing was captured
    // The capture's exit status as a capture tool reports it: 0 when the region was taken (or the capture was
    // cancelled, which writes nothing), another value when it could not be saved.
    int exitStatus = 0;

    bool operator==(const ScreenCaptureOutcome&) const = default;
};

enum class ScreenCaptureErrorKind {
    unavailable,  // no region selector on this desktop (see capabilities)
    busy,         // another capture is on the screen
    invalidRequest,
    cancelled,  // the program cancelled it (not the user: that is an outcome)
};

struct ScreenCaptureError {
    ScreenCaptureErrorKind kind = ScreenCaptureErrorKind::unavailable;
    std::string description;
    bool operator==(const ScreenCaptureError&) const = default;
};

// A capture that could not start fails (busy, unavailable, invalidRequest), one the program took down fails with
// cancelled; a capture the user finished is an outcome, whatever its exit status.
using ScreenCaptureResult = Result<ScreenCaptureOutcome, ScreenCaptureError>;

struct ScreenCaptureCapabilities {
    bool interactive = true;  // false: every capture fails with unavailable

    bool operator==(const ScreenCaptureCapabilities&) const = default;
};

// A capture on the screen. Cancelling takes the selector down and delivers `cancelled` unless the result was
// delivered.
class ScreenCaptureSession {
public:
    virtual ~ScreenCaptureSession() = default;
    virtual void cancel() = 0;
};

class ScreenCapture {
public:
    using Completion = std::function<void(ScreenCaptureResult)>;

    virtual ~ScreenCapture() = default;

    virtual ScreenCaptureCapabilities capabilities() const = 0;
    // Any thread may call; one capture at a time. `completion` runs exactly once, when the user is done, on a
    // thread of the backend's own (never inside captureRegion()). Destroying the backend delivers `cancelled`
    // for a capture still on the screen.
    virtual std::shared_ptr<ScreenCaptureSession> captureRegion(ScreenCaptureRequest request,
                                                                Completion completion) = 0;
};

}  // namespace cvn
