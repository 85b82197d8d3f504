#include "CVNKit/Input/ScrollEngine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cvn {

namespace ScrollEngineMath {

bool isExternalSteppedMouse(std::int64_t isContinuousField, std::int64_t momentumPhase, std::int64_t scrollPhase) {
    return isContinuousField == 0 && momentumPhase == 0 && scrollPhase == 0;
}

ScrollDeltaResult transformScroll(double rawDeltaY, double rawDeltaX, bool isExternalMouse,
                                  const ScrollConfig& config) {
    ScrollDeltaResult result;
    result.deltaY = rawDeltaY * config.verticalScrollSpeedMultiplier;
    result.deltaX = rawDeltaX * config.horizontalScrollSpeedMultiplier;
    result.isContinuous = !isExternalMouse;
    if (isExternalMouse) {
        if (config.reverseExternalMouseScroll) {
            result.deltaY = -result.deltaY;
            result.deltaX = -result.deltaX;
        }
        result.shouldSmoothInterpolate = config.smoothMouseScrolling;
    }
    return result;
}

double easeOutCubic(double t) {
    t = std::clamp(t, 0.0, 1.0);
    double rest = 1 - t;
    return 1 - rest * rest * rest;
}

std::vector<double> distributeSmoothDeltas(double totalPixels, int frameCount) {
    if (frameCount < 2) return {totalPixels};
    std::vector<double> deltas;
    deltas.reserve(static_cast<std::size_t>(frameCount));
    const double n = frameCount;
    for (int j = 1; j <= frameCount; ++j)
        deltas.push_back(totalPixels * (easeOutCubic(j / n) - easeOutCubic((j - 1) / n)));
    return deltas;
}

namespace {

template <class Int>
std::optional<Int> roundedInto(double value) {
    if (std::isnan(value)) return std::nullopt;
    const double rounded = std::round(value);  // halves away from zero
    // The limits as doubles: the upper one is 2^(bits-1), one past the largest value.
    constexpr double upper = -static_cast<double>(std::numeric_limits<Int>::min());
    if (rounded >= upper) return std::numeric_limits<Int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return static_cast<Int>(rounded);
}

}  // namespace

std::optional<std::int64_t> lineField(double value) {
    return roundedInto<std::int64_t>(value);
}
std::optional<std::int32_t> pixelField(double value) {
    return roundedInto<std::int32_t>(value);
}

}  // namespace ScrollEngineMath

ScrollEngine::ScrollEngine(Executor& tickExecutor, InputTap& tap)
    : core_(std::make_shared<Core>(tickExecutor, tap)), capabilities_(tap.capabilities()) {}

ScrollEngine::~ScrollEngine() {
    stop();
}

void ScrollEngine::updateConfig(const ScrollConfig& config) {
    core_->state.withLock([&](State& s) { s.config = config; });
}

ScrollConfig ScrollEngine::config() const {
    return core_->state.withLock([](const State& s) { return s.config; });
}

void ScrollEngine::start() {
    if (!capabilities_.postPixelScrolls) return;
    timer_.withLock([&](Cancellable& timer) {
        if (timer.isActive()) return;
        std::weak_ptr<Core> weakCore = core_;
        timer = core_->executor.postRepeating(
            kTickInterval, ClockKind::monotonic,
            [weakCore] {
                if (auto core = weakCore.lock()) core->tick();
            },
            kTickLeeway, FirstFire::immediately);
    });
}

void ScrollEngine::stop() {
    Cancellable timer = timer_.withLock([](Cancellable& t) { return std::exchange(t, {}); });
    timer.cancel();
    core_->state.withLock([](State& s) {
        s.pendingPixelsY = 0;
        s.pendingPixelsX = 0;
    });
}

bool ScrollEngine::isRunning() const {
    return timer_.withLock([](const Cancellable& t) { return t.isActive(); });
}

std::pair<double, double> ScrollEngine::pendingPixels() const {
    return core_->state.withLock([](const State& s) { return std::pair(s.pendingPixelsY, s.pendingPixelsX); });
}

std::vector<InterestItem> ScrollEngine::interest() const {
    ScrollConfig c = config();
    bool adjusts = c.reverseExternalMouseScroll || c.smoothMouseScrolling || c.verticalScrollSpeedMultiplier != 1 ||
                   c.horizontalScrollSpeedMultiplier != 1;
    if (!adjusts) return {};
    return {InterestItem::scrollWheel()};
}

TapVerdict ScrollEngine::handleScrollEvent(InputEvent& event) {
    if (event.hasTag(EventTags::smoothScroll)) return TapVerdict::pass;
    if (!ScrollEngineMath::isExternalSteppedMouse(event.isContinuous ? 1 : 0,
                                                  static_cast<std::int64_t>(event.momentumPhase),
                                                  static_cast<std::int64_t>(event.scrollPhase)))
        return TapVerdict::pass;

    const ScrollConfig config = this->config();
    if (event.lineDeltaY == 0 && event.lineDeltaX == 0) return TapVerdict::pass;

    double vertical = config.verticalScrollSpeedMultiplier * static_cast<double>(event.lineDeltaY);
    double horizontal = config.horizontalScrollSpeedMultiplier * static_cast<double>(event.lineDeltaX);
    if (config.reverseExternalMouseScroll) {
        vertical = -vertical;
        horizontal = -horizontal;
    }

    if (config.smoothMouseScrolling && capabilities_.postPixelScrolls && event.canSwallow) {
        core_->state.withLock([&](State& s) {
            s.pendingPixelsY += config.smoothScrollStepPixels * vertical;
            s.pendingPixelsX += config.smoothScrollStepPixels * horizontal;
        });
        return TapVerdict::swallow;
    }

    if (!config.reverseExternalMouseScroll && config.verticalScrollSpeedMultiplier == 1 &&
        config.horizontalScrollSpeedMultiplier == 1)
        return TapVerdict::pass;

    // An amount that is not a number leaves that field as the device gave it.
    const std::int64_t lines[2] = {ScrollEngineMath::lineField(vertical).value_or(event.lineDeltaY),
                                   ScrollEngineMath::lineField(horizontal).value_or(event.lineDeltaX)};
    if (event.canChange) {
        event.lineDeltaY = lines[0];
        event.lineDeltaX = lines[1];
        return TapVerdict::passChanged;
    }
    if (event.canSwallow && (lines[0] != event.lineDeltaY || lines[1] != event.lineDeltaX)) {
        auto field = [](std::int64_t v) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                      std::numeric_limits<std::int32_t>::max()));
        };
        ScrollPost notch{.unit = ScrollUnit::line,
                         .deltaY = field(lines[0]),
                         .deltaX = field(lines[1]),
                         .flags = event.flags(),
                         .tag = EventTags::smoothScroll};
        // A notch scaled down to nothing is swallowed with nothing posted, as a changed one would scroll no lines.
        if (notch.deltaY == 0 && notch.deltaX == 0) return TapVerdict::swallow;
        if (core_->tap.postScroll(notch).ok()) return TapVerdict::swallow;
    }
    return TapVerdict::pass;
}

void ScrollEngine::Core::tick() {
    auto [amountY, amountX] = state.withLock([](State& s) {
        auto take = [](double& pending) {
            double amount = pending;
            if (std::abs(pending) > kRestThreshold) {
                amount = kTickShare * pending;
                pending -= amount;
            } else {
                pending = 0;
            }
            return amount;
        };
        double y = take(s.pendingPixelsY);
        double x = take(s.pendingPixelsX);
        return std::pair(y, x);
    });
    const std::int32_t y = ScrollEngineMath::pixelField(amountY).value_or(0);
    const std::int32_t x = ScrollEngineMath::pixelField(amountX).value_or(0);
    if (y == 0 && x == 0) return;
    // A failed post loses this tick's amount.
    (void)tap.postScroll(
        ScrollPost{.unit = ScrollUnit::pixel, .deltaY = y, .deltaX = x, .flags = 0, .tag = EventTags::smoothScroll});
}

}  // namespace cvn
