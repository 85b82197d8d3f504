#pragma once
// The simulated interactive screenshot: a capture stays on the screen until the test, playing the user, selects a
// region (whose picture it gives as PNG bytes), presses Escape, or makes the save fail. A selected region is written
// to the requested file for real (0600) or onto the desktop's pasteboard as its only item. Completions run on the
// main executor.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/ScreenCapture.hpp"

namespace cvn::sim {

class SimulatedPasteboard;

class SimulatedScreenCapture final : public ScreenCapture {
public:
    // Both must outlive this (and the executor what it posts).
    SimulatedScreenCapture(Executor& mainExecutor, SimulatedPasteboard& pasteboard);
    // A capture still on the screen ends as cancelled.
    ~SimulatedScreenCapture() override;
    SimulatedScreenCapture(const SimulatedScreenCapture&) = delete;
    SimulatedScreenCapture& operator=(const SimulatedScreenCapture&) = delete;

    ScreenCaptureCapabilities capabilities() const override;
    std::shared_ptr<ScreenCaptureSession> captureRegion(ScreenCaptureRequest request, Completion completion) override;

    // The user, at the capture on the screen; each is false when none is there.
    bool selectRegion(std::string png);
    bool pressEscape();
    // The region is taken but cannot be saved (a full disk): nothing is written, the capture ends with that status.
    bool failToSave(int exitStatus);

    bool isCapturing() const;
    std::vector<ScreenCaptureRequest> requests() const;
    void setCapabilities(ScreenCaptureCapabilities capabilities);

private:
    struct Active {
        std::uint64_t id = 0;
        ScreenCaptureRequest request;
        std::shared_ptr<void> pending;  // PendingCompletion<ScreenCaptureResult>
    };
    struct State {
        ScreenCaptureCapabilities capabilities;
        std::optional<Active> active;
        std::vector<ScreenCaptureRequest> requests;
        std::uint64_t nextId = 1;
    };
    std::optional<Active> takeActive();
    void finish(Active active, ScreenCaptureOutcome outcome);

    Executor& executor_;
    SimulatedPasteboard& pasteboard_;
    std::shared_ptr<Guarded<State>> state_ = std::make_shared<Guarded<State>>();
};

}  // namespace cvn::sim
