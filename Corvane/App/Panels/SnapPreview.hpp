#pragma once
// The snap preview's controller and twin: a titled rectangle where a dragged window would land. The snap engine
// asks for it at every drag event, mostly with the same target, so an unchanged target that is out costs nothing.
// A new target while it is out glides there over 0.14 s (ease-out) with the caption changed at once; a first show
// fades in over 0.12 s; a hide fades out over 0.12 s and then removes it. A show during that fade-out keeps it: it
// raises the token, so the fade's end no longer removes it, and fades it back in.
//
// The rectangles are window-system space. The frame is the target's, cut to the screen it covers most where it is
// larger.
//
// Threads: the main executor.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/Panels/PanelTwin.hpp"

namespace cvn {

class SnapPreview final : public PanelTwin {
public:
    static constexpr Duration kFade = std::chrono::milliseconds(120);
    static constexpr Duration kMove = std::chrono::milliseconds(140);

    // The executor and the screens must outlive the preview.
    SnapPreview(Executor& executor, const ScreenProvider& screens);
    ~SnapPreview();

    void showPreview(const Rect& windowSystemRect, const std::string& title);
    void hidePreview();

    // The caption drawn now.
    const std::string& title() const { return title_; }
    // How often the content was built: once per change of target.
    std::uint64_t builds() const { return builds_; }
    bool isFadingOut() const { return fadingOut_; }

private:
    Rect lastRect_;
    std::string lastTitle_;
    std::string title_;
    std::uint64_t builds_ = 0;
    std::int64_t token_ = 0;
    bool fadingOut_ = false;
    std::shared_ptr<SnapPreview*> self_ = std::make_shared<SnapPreview*>(this);
};

}  // namespace cvn
