#pragma once
// A pin's picture from the interactive screenshot: the capture goes, as PNG, to a private file ("cvn_pin_" + a new
// UUID + ".png" in the session's runtime folder, 0600; the program's own 0700 temporary folder where the session
// has none), which is read and removed as soon as the capture ends, on every path: selected, cancelled (Escape),
// failed, or a picture that does not decode. The picture itself then lives only in memory.
//
// Threads: the main executor; the capture's completion may come on another thread and only reads and removes the
// file there.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Platform/ScreenCapture.hpp"
#include "Corvane/App/Panels/PinPicture.hpp"

namespace cvn {

class PinCapture {
public:
    static constexpr std::string_view kFilePrefix = "cvn_pin_";
    // The picture the bytes hold; null when they are not a picture it can read.
    using Decoder = std::function<std::shared_ptr<const PinPicture>(const std::string& png)>;
    using Done = std::function<void(std::shared_ptr<const PinPicture>)>;

    // The executor, the port and the environment must outlive the capture.
    PinCapture(Executor& mainExecutor, ScreenCapture& screenCapture, const Environment& environment, Decoder decoder);
    // A capture still on the screen is cancelled.
    ~PinCapture();
    PinCapture(const PinCapture&) = delete;
    PinCapture& operator=(const PinCapture&) = delete;

    // Starts a capture; `done` runs once on the main executor with the picture, or null when there is none.
    void capture(Done done);

    // Where a capture's file goes.
    std::filesystem::path folder() const;

private:
    Executor& mainExecutor_;
    ScreenCapture& screenCapture_;
    const Environment& environment_;
    Decoder decoder_;
    // Every capture started, each cancelled at the end (one already over takes no notice).
    std::vector<std::shared_ptr<ScreenCaptureSession>> sessions_;
    std::shared_ptr<PinCapture*> self_ = std::make_shared<PinCapture*>(this);
};

}  // namespace cvn
