#pragma once
// The screen capture port on X11: the program's own region selector over a still picture of the root window
// (XCB GetImage, taken when the capture starts). The selected region goes, as PNG, to the requested file (written
// atomically, 0600) or onto the pasteboard as its only item. Escape writes nothing and leaves the pasteboard as it
// was. Completions run on the main executor (the GUI thread).

#include <cstdint>
#include <memory>

#include "CVNKit/Platform/Pasteboard.hpp"
#include "CVNKit/Platform/ScreenCapture.hpp"

namespace cvn {

class Environment;
class Executor;
class RegionSelector;

class QtScreenCapture final : public ScreenCapture {
public:
    // Made on the GUI thread. Without an X display every capture fails with unavailable. The executor and the
    // pasteboard must outlive this.
    QtScreenCapture(Executor& mainExecutor, const Environment& environment, Pasteboard& pasteboard);
    ~QtScreenCapture() override;
    QtScreenCapture(const QtScreenCapture&) = delete;
    QtScreenCapture& operator=(const QtScreenCapture&) = delete;

    ScreenCaptureCapabilities capabilities() const override;
    std::shared_ptr<ScreenCaptureSession> captureRegion(ScreenCaptureRequest request, Completion completion) override;

    // The selector on the screen, if any (GUI thread): for tests and pictures of it.
    RegionSelector* selector() const;

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace cvn
