#include "Corvane/App/Panels/PinCapture.hpp"

#include <optional>
#include <system_error>
#include <utility>

#include "CVNKit/Actions/SystemActions.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn {

PinCapture::PinCapture(Executor& mainExecutor, ScreenCapture& screenCapture, const Environment& environment,
                       Decoder decoder)
    : mainExecutor_(mainExecutor),
      screenCapture_(screenCapture),
      environment_(environment),
      decoder_(std::move(decoder)) {}

PinCapture::~PinCapture() {
    for (const auto& session : sessions_)
        if (session) session->cancel();
}

std::filesystem::path PinCapture::folder() const {
    return SystemActions::temporaryFolder(environment_);
}

void PinCapture::capture(Done done) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    const std::filesystem::path file = folder() / (std::string(kFilePrefix) + Uuid::random().string() + ".png");
    ScreenCaptureRequest request{.destination = ScreenCaptureDestination::file, .path = file.string()};
    Executor* executor = &mainExecutor_;
    auto session =
        screenCapture_.captureRegion(std::move(request), [file, executor, weak = std::weak_ptr<PinCapture*>(self_),
                                                          done = std::move(done)](ScreenCaptureResult result) mutable {
            // Read and removed here, whatever follows: nothing of the picture stays on disk.
            std::optional<std::string> bytes;
            if (result && !result->cancelled && result->exitStatus == 0)
                if (auto read = readFile(file)) bytes = std::move(*read);
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
            executor->post([weak, done = std::move(done), bytes = std::move(bytes)] {
                std::shared_ptr<const PinPicture> picture;
                if (auto self = weak.lock(); self && bytes && (*self)->decoder_) picture = (*self)->decoder_(*bytes);
                if (done) done(std::move(picture));
            });
        });
    sessions_.push_back(std::move(session));
}

}  // namespace cvn
