// The per-frame work of touch input: one gesture frame, and the decoding of a frame's contact records.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstddef>
#include <vector>

#include "CVNKit/Input/GestureRecognizer.hpp"
#include "CVNKit/Input/MultitouchBridge.hpp"

namespace {

using namespace std::chrono_literals;

cvn::TouchFrame threeFingers(cvn::Duration t, double shift) {
    cvn::TouchFrame frame{cvn::TouchDeviceKind::trackpad, t, {}};
    for (int i = 0; i < 3; ++i)
        frame.contacts.push_back({i + 1, 0.4 + 0.1 * i + shift, 0.5, 0, 0, 0.3, 0, cvn::TouchPhase::touching});
    return frame;
}

// Three fingers resting and trembling inside one session: every frame is tested and none fires.
void gestureFrame(benchmark::State& state) {
    cvn::GestureRecognizer recognizer;
    const cvn::TouchFrame frames[] = {threeFingers(0ms, 0), threeFingers(0ms, 0.01)};
    cvn::TouchFrame frame = frames[0];
    recognizer.processFrame(frame);
    cvn::Duration t{};
    std::size_t i = 0;
    for (auto _ : state) {
        frame = frames[++i & 1];
        t += 8ms;
        frame.timestamp = t;
        auto result = recognizer.processFrame(frame);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(gestureFrame);

void decodeContactRecords(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    std::vector<std::byte> records(static_cast<std::size_t>(count) * cvn::kContactRecordStride, std::byte{0});
    for (std::int32_t i = 0; i < count; ++i) {
        std::byte* r = records.data() + static_cast<std::size_t>(i) * cvn::kContactRecordStride;
        r[20] = std::byte{4};
        r[24] = static_cast<std::byte>(i);
    }
    for (auto _ : state) {
        auto contacts = cvn::MultitouchRecords::contacts(records.data(), count);
        benchmark::DoNotOptimize(contacts);
    }
}
BENCHMARK(decodeContactRecords)->Arg(3)->Arg(16);

}  // namespace
