#pragma once
// The state every floating panel shares, as its widget (Corvane/Panels/FloatingPanel) draws it: whether it is out,
// its frame in desktop space, its opacity and its level, each possibly moving over time. Fades and glides run on
// the executor's continuous clock: the value at any instant comes from the clock, the widget is told once per
// frame while one runs and once more at its end, and the completion of a fade runs at its end even when a later
// one took over, so a panel's controller keeps a token and checks it there.
//
// A content change can be drawn at once or in the next frame, so a stream of changes (a trail's points) costs one
// repaint per frame.
//
// Threads: the executor's, for every member.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Panels/PanelAnimation.hpp"

namespace cvn {

// Window levels, lowest first: panels are stacked by them.
namespace PanelLevel {
inline constexpr int floating = 3;
inline constexpr int status = 25;
inline constexpr int notice = 44;  // the main menu's 24, plus 20
inline constexpr int popUpMenu = 101;
inline constexpr int screenSaver = 1000;
}  // namespace PanelLevel

enum class PanelChange : unsigned {
    visibility = 1,
    frame = 2,
    alpha = 4,
    content = 8,
    level = 16,
};

struct PanelChanges {
    unsigned bits = 0;
    bool has(PanelChange change) const { return (bits & static_cast<unsigned>(change)) != 0; }
    void add(PanelChange change) { bits |= static_cast<unsigned>(change); }
    bool empty() const { return bits == 0; }
};

class FloatingPanelModel {
public:
    static constexpr Duration kFrameInterval = std::chrono::nanoseconds(1'000'000'000 / 60);

    // The executor must outlive the model.
    FloatingPanelModel(Executor& executor, int level);
    ~FloatingPanelModel();
    FloatingPanelModel(const FloatingPanelModel&) = delete;
    FloatingPanelModel& operator=(const FloatingPanelModel&) = delete;

    int level() const { return level_; }
    void setLevel(int level);

    // Made on first use (a frame or an order front); never destroyed after.
    bool exists() const { return exists_; }
    bool isVisible() const { return visible_; }
    // Desktop space, now.
    Rect frame() const;
    double alpha() const;
    // Where a running glide or fade ends (the value itself when none runs).
    Rect targetFrame() const { return frame_.to; }
    double targetAlpha() const { return alpha_.to; }
    bool isAnimating() const;

    void setFrame(const Rect& frame);
    // From where the panel is now.
    void animateFrame(const Rect& to, Duration duration, PanelCurve curve);
    void setAlpha(double alpha);
    // From the opacity now. The completion runs on the executor once the duration has passed.
    void animateAlpha(double to, Duration duration, PanelCurve curve, std::function<void()> completion = {});
    void orderFront();
    void orderOut();
    // Comes out at the frame with new content, fading in from clear over the duration.
    void fadeInAt(const Rect& frame, Duration duration);

    // The content changed and is drawn at once.
    void contentChanged();
    // The content changed and is drawn in the next frame, once for any number of changes before it.
    void contentChangedInNextFrame();

    // Changes made inside `changes` reach observers as one notification at its end.
    void batch(const std::function<void()>& changes);

    [[nodiscard]] ScopedObserver observe(std::function<void(PanelChanges)> observer);

private:
    Duration now() const;
    void notify(PanelChange change);
    void flush();
    void startTicking();
    void tick();

    Executor& executor_;
    int level_;
    bool exists_ = false;
    bool visible_ = false;
    PanelTween<Rect> frame_;
    PanelTween<double> alpha_{1, 1};
    ObserverList<PanelChanges> observers_;
    int batchDepth_ = 0;
    PanelChanges pending_;
    bool contentFramePending_ = false;
    ScopedCancellable contentFrame_;
    ScopedCancellable ticker_;
    // Completions hold it weakly: one that comes after the model has gone does nothing.
    std::shared_ptr<FloatingPanelModel*> self_ = std::make_shared<FloatingPanelModel*>(this);
};

}  // namespace cvn
