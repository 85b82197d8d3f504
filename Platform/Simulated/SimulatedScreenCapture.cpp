#include "Platform/Simulated/SimulatedScreenCapture.hpp"

#include <filesystem>
#include <utility>

#include "CVNKit/Foundation/Files.hpp"
#include "Platform/Simulated/SimulatedCompletion.hpp"
#include "Platform/Simulated/SimulatedPasteboard.hpp"

namespace cvn::sim {

namespace {

using Pending = PendingCompletion<ScreenCaptureResult>;

ScreenCaptureResult failure(ScreenCaptureErrorKind kind, std::string description) {
    return fail(ScreenCaptureError{kind, std::move(description)});
}

}  // namespace

SimulatedScreenCapture::SimulatedScreenCapture(Executor& mainExecutor, SimulatedPasteboard& pasteboard)
    : executor_(mainExecutor), pasteboard_(pasteboard) {}

SimulatedScreenCapture::~SimulatedScreenCapture() {
    if (auto active = takeActive())
        deliverLater(executor_, std::static_pointer_cast<Pending>(active->pending),
                     failure(ScreenCaptureErrorKind::cancelled, "The capture was cancelled."));
}

ScreenCaptureCapabilities SimulatedScreenCapture::capabilities() const {
    return state_->withLock([](const State& s) { return s.capabilities; });
}

std::shared_ptr<ScreenCaptureSession> SimulatedScreenCapture::captureRegion(ScreenCaptureRequest request,
                                                                            Completion completion) {
    auto pending = std::make_shared<Pending>(std::move(completion));
    auto refusal = state_->withLock([&](State& s) -> std::optional<ScreenCaptureResult> {
        s.requests.push_back(request);
        if (!s.capabilities.interactive)
            return failure(ScreenCaptureErrorKind::unavailable, "This desktop has no region selector.");
        if (request.destination == ScreenCaptureDestination::file && !std::filesystem::path(request.path).is_absolute())
            return failure(ScreenCaptureErrorKind::invalidRequest, "A capture to a file needs an absolute path.");
        if (s.active) return failure(ScreenCaptureErrorKind::busy, "Another capture is on the screen.");
        s.active = Active{s.nextId++, request, pending};
        return std::nullopt;
    });
    if (refusal) {
        deliverLater(executor_, pending, std::move(*refusal));
        return std::make_shared<CancelHandle<ScreenCaptureSession>>(nullptr);
    }
    std::weak_ptr<Guarded<State>> weak = state_;
    Executor* executor = &executor_;
    return std::make_shared<CancelHandle<ScreenCaptureSession>>([weak, pending, executor] {
        if (auto state = weak.lock())
            state->withLock([&](State& s) {
                if (s.active && s.active->pending == pending) s.active.reset();
            });
        if (auto completion = pending->take())
            executor->post([completion = std::move(completion)] {
                completion(failure(ScreenCaptureErrorKind::cancelled, "The capture was cancelled."));
            });
    });
}

std::optional<SimulatedScreenCapture::Active> SimulatedScreenCapture::takeActive() {
    return state_->withLock([](State& s) { return std::exchange(s.active, std::nullopt); });
}

void SimulatedScreenCapture::finish(Active active, ScreenCaptureOutcome outcome) {
    deliverLater(executor_, std::static_pointer_cast<Pending>(active.pending), ScreenCaptureResult(outcome));
}

bool SimulatedScreenCapture::selectRegion(std::string png) {
    auto active = takeActive();
    if (!active) return false;
    ScreenCaptureOutcome outcome;
    if (active->request.destination == ScreenCaptureDestination::pasteboard) {
        if (!pasteboard_.write({PasteboardItem{}.add(PasteboardTypes::png, std::move(png))})) outcome.exitStatus = 1;
    } else if (!writeFileAtomically(active->request.path, png)) {
        outcome.exitStatus = 1;
    }
    finish(std::move(*active), outcome);
    return true;
}

bool SimulatedScreenCapture::pressEscape() {
    auto active = takeActive();
    if (!active) return false;
    finish(std::move(*active), {.cancelled = true, .exitStatus = 0});
    return true;
}

bool SimulatedScreenCapture::failToSave(int exitStatus) {
    auto active = takeActive();
    if (!active) return false;
    finish(std::move(*active), {.cancelled = false, .exitStatus = exitStatus});
    return true;
}

bool SimulatedScreenCapture::isCapturing() const {
    return state_->withLock([](const State& s) { return s.active.has_value(); });
}

std::vector<ScreenCaptureRequest> SimulatedScreenCapture::requests() const {
    return state_->withLock([](const State& s) { return s.requests; });
}

void SimulatedScreenCapture::setCapabilities(ScreenCaptureCapabilities capabilities) {
    state_->withLock([&](State& s) { s.capabilities = capabilities; });
}

}  // namespace cvn::sim
