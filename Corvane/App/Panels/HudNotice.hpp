#pragma once
// The transient notice's controller and twin: a pill at the top centre of the screen that holds the pointer, out
// for about a second. A show fades it in over 0.14 s; 0.95 s after the show it fades out over 0.2 s and goes. A
// newer show or a hide raises the token, so an older dismissal neither fades nor removes a newer notice. The pill
// takes the size its content measures (the widget's text metrics) but never more than its screen: a long title is
// cut in the middle rather than giving a window X11 cannot map.
//
// Threads: the main executor.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/PanelTwin.hpp"

namespace cvn {

struct HudContent {
    std::string title;
    std::optional<std::string> subtitle;
    std::string symbol;
    // The second line shows only when the subtitle is there and not empty.
    bool showsSubtitle() const { return subtitle && !subtitle->empty(); }
    bool operator==(const HudContent&) const = default;
};

class HudNotice final : public HUDController, public PanelTwin {
public:
    static constexpr std::string_view kDefaultSymbol = "bolt.fill";
    static constexpr Duration kFadeIn = std::chrono::milliseconds(140);
    static constexpr Duration kHold = std::chrono::milliseconds(950);
    static constexpr Duration kFadeOut = std::chrono::milliseconds(200);
    static constexpr Size kFallbackScreen{1200, 800};

    // The content's size when it may be no wider than maxWidth.
    using Measure = std::function<Size(const HudContent& content, double maxWidth)>;

    // The executor and the screens must outlive the notice.
    HudNotice(Executor& executor, const ScreenProvider& screens);
    ~HudNotice() override;

    // The widget's, before the first show.
    void setMeasure(Measure measure) { measure_ = std::move(measure); }

    // `centered` changes nothing: every notice goes to the top centre.
    void show(const std::string& title, const std::optional<std::string>& subtitle,
              const std::optional<std::string>& symbol, bool centered) override;
    void dismissNow() override;

    const HudContent& content() const { return content_; }
    std::int64_t showToken() const { return showToken_; }

private:
    void fadeOut(std::int64_t token);

    Measure measure_;
    HudContent content_;
    std::int64_t showToken_ = 0;
    ScopedCancellable dismissTask_;
    std::shared_ptr<HudNotice*> self_ = std::make_shared<HudNotice*>(this);
};

}  // namespace cvn
