#pragma once
// An InputTap port that hands every call to another one; a test derives from it and overrides only the calls it
// changes or watches.

#include "CVNKit/Platform/InputTap.hpp"

namespace cvn::test {

class ForwardingInputTap : public InputTap {
public:
    // The inner port must outlive this one.
    explicit ForwardingInputTap(InputTap& inner) : inner_(inner) {}

    InputTapCapabilities capabilities() const override { return inner_.capabilities(); }
    Result<std::unique_ptr<ActiveTap>> createTap(InputEventMask mask, TapCallback callback) override {
        return inner_.createTap(mask, std::move(callback));
    }
    Status postKeyboard(const KeyboardPost& post) override { return inner_.postKeyboard(post); }
    Status postMouse(const MousePost& post) override { return inner_.postMouse(post); }
    Status postScroll(const ScrollPost& post) override { return inner_.postScroll(post); }
    void setScreens(const std::vector<Rect>& screens) override { inner_.setScreens(screens); }

protected:
    InputTap& inner() const { return inner_; }

private:
    InputTap& inner_;
};

}  // namespace cvn::test
