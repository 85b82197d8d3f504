#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Input/MultitouchBridge.hpp"
#include "Platform/Linux/Evdev/EvdevTouchTranslator.hpp"
#include "TouchpadStreams.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;
using test::Record;
using test::touchpadAxes;
using test::TouchStream;

constexpr std::int32_t kMake = 3;
constexpr std::int32_t kTouching = 4;
constexpr std::int32_t kBreak = 5;

// Every frame the events complete, in order.
std::vector<ContactFrame> run(EvdevTouchTranslator& translator, const std::vector<TouchpadEvent>& events) {
    std::vector<ContactFrame> frames;
    for (const auto& e : events) {
        if (auto frame = translator.feed(e)) frames.push_back(std::move(*frame));
    }
    return frames;
}

struct IdState {
    std::int32_t id;
    std::int32_t state;
    bool operator==(const IdState&) const = default;
};
void PrintTo(const IdState& s, std::ostream* os) {
    *os << "(" << s.id << ", " << s.state << ")";
}

std::vector<IdState> idStates(const ContactFrame& frame) {
    std::vector<IdState> out;
    for (const auto& r : test::records(frame)) out.push_back({r.id, r.state});
    return out;
}

TEST(EvdevTouchTranslator, PositionsAreNormalisedToTheAxesWithTheOriginAtTheBottomLeft) {
    struct Row {
        std::string what;
        AxisRange x;
        AxisRange y;
        int rawX;
        int rawY;
        float expectedX;
        float expectedY;
    };
    const AxisRange x{0, 1000, 10};
    const AxisRange y{0, 600, 10};
    const std::vector<Row> rows = {
        {"top of the device is the top of the surface", x, y, 0, 600, 0.0f, 0.0f},
        {"right and top", x, y, 1000, 0, 1.0f, 1.0f},
        {"a quarter in, a quarter down", x, y, 250, 150, 0.25f, 0.75f},
        {"outside the range is held at the edges", x, y, -40, 650, 0.0f, 0.0f},
        {"beyond the other edges", x, y, 1200, -10, 1.0f, 1.0f},
        {"ranges that do not start at zero", {-500, 500, 0}, {100, 500, 0}, 0, 300, 0.5f, 0.5f},
        {"their far corner", {-500, 500, 0}, {100, 500, 0}, -500, 100, 0.0f, 1.0f},
        {"a range without extent", {7, 7, 0}, y, 7, 300, 0.0f, 0.5f},
    };
    for (const auto& r : rows) {
        auto axes = touchpadAxes();
        axes.x = r.x;
        axes.y = r.y;
        EvdevTouchTranslator translator(axes);
        auto frames = run(translator, TouchStream().slot(0).track(1).at(r.rawX, r.rawY).report().events());
        ASSERT_EQ(frames.size(), 1u) << r.what;
        auto recs = test::records(frames[0]);
        ASSERT_EQ(recs.size(), 1u) << r.what;
        EXPECT_FLOAT_EQ(recs[0].x, r.expectedX) << r.what;
        EXPECT_FLOAT_EQ(recs[0].y, r.expectedY) << r.what;
    }
}

TEST(EvdevTouchTranslator, TouchStatesFollowTheTrackingIdsOfEachSlot) {
    EvdevTouchTranslator translator(touchpadAxes());
    TouchStream s;
    struct Step {
        std::string what;
        std::vector<TouchpadEvent> events;
        std::optional<std::vector<IdState>> expected;  // nothing: no frame
    };
    std::vector<Step> steps;
    auto step = [&](std::string what, std::optional<std::vector<IdState>> expected) {
        steps.push_back({std::move(what), s.take(), std::move(expected)});
    };
    s.slot(0).track(10).at(100, 100).key(BTN_TOUCH, 1).key(BTN_TOOL_FINGER, 1).report();
    step("a finger lands", std::vector<IdState>{{10, kMake}});
    s.x(120).report();
    step("it moves", std::vector<IdState>{{10, kTouching}});
    s.slot(1).track(11).at(500, 300).report();
    step("a second finger lands", std::vector<IdState>{{10, kTouching}, {11, kMake}});
    s.report();
    step("nothing changed: both are still down", std::vector<IdState>{{10, kTouching}, {11, kTouching}});
    s.slot(0).lift().report();
    step("the first lifts", std::vector<IdState>{{10, kBreak}, {11, kTouching}});
    s.slot(1).track(12).report();
    step("a new touch replaces the second in its slot", std::vector<IdState>{{11, kBreak}, {12, kMake}});
    s.lift().key(BTN_TOUCH, 0).report();
    step("the last finger lifts", std::vector<IdState>{{12, kBreak}});
    s.report();
    step("an empty surface gives no frame", std::nullopt);
    s.key(BTN_LEFT, 1).report().key(BTN_LEFT, 0).report();
    step("nor do clicks without fingers", std::nullopt);

    for (const auto& st : steps) {
        auto frames = run(translator, st.events);
        if (!st.expected) {
            EXPECT_TRUE(frames.empty()) << st.what;
            continue;
        }
        ASSERT_EQ(frames.size(), 1u) << st.what;
        EXPECT_EQ(idStates(frames[0]), *st.expected) << st.what;
        // The bridge reads only the fingers that touch.
        std::size_t touching = 0;
        for (const auto& e : *st.expected) touching += e.state != kBreak;
        EXPECT_EQ(MultitouchRecords::contacts(packRecords(frames[0]).data(), frames[0].count()).size(), touching) << st.what;
    }
    EXPECT_EQ(translator.contactsDown(), 0u);
}

TEST(EvdevTouchTranslator, TheBridgeReadsEveryFieldOfThePackedRecords) {
    auto axes = touchpadAxes();
    axes.orientation = AxisRange{-90, 90, 0};
    EvdevTouchTranslator translator(axes);
    auto frames = run(translator, TouchStream()
                                      .slot(0)
                                      .track(42)
                                      .at(250, 450)
                                      .pressure(51)
                                      .abs(ABS_MT_ORIENTATION, 45)
                                      .report(20ms)
                                      .x(350)
                                      .report()
                                      .events());
    ASSERT_EQ(frames.size(), 2u);
    const auto packed = packRecords(frames[1]);
    auto contacts = MultitouchRecords::contacts(packed.data(), frames[1].count());
    ASSERT_EQ(contacts.size(), 1u);
    const auto& c = contacts[0];
    EXPECT_EQ(c.id, 42);
    EXPECT_EQ(c.phase, TouchPhase::touching);
    EXPECT_FLOAT_EQ(static_cast<float>(c.x), 0.35f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.y), 0.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.velocityX), 5.0f);  // 0.1 in 20 ms
    EXPECT_FLOAT_EQ(static_cast<float>(c.velocityY), 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.size), 0.2f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.angle), static_cast<float>(std::numbers::pi / 4));
    // Bytes the bridge does not read are zero.
    for (std::size_t i = 0; i < kContactRecordStride; ++i) {
        const bool field = (i >= 20 && i < 28) || (i >= 32 && i < 52) || (i >= 56 && i < 60);
        if (!field) {
            EXPECT_EQ(packed[i], std::byte{0}) << "byte " << i;
        }
    }
}

TEST(EvdevTouchTranslator, VelocitiesAreNormalisedUnitsPerSecondBetweenAContactsFrames) {
    EvdevTouchTranslator translator(touchpadAxes());
    TouchStream s;
    s.slot(0).track(1).at(100, 300).report(10ms);
    s.x(200).report(20ms);                            // 0.1 right in 10 ms
    s.y(180).slot(1).track(2).at(900, 300).report();  // 0.2 up in 20 ms; a second finger lands
    s.report();                                       // neither moves
    auto frames = run(translator, s.events());
    ASSERT_EQ(frames.size(), 4u);

    struct Expected {
        std::size_t frame;
        std::size_t record;
        float vx;
        float vy;
    };
    const std::vector<Expected> rows = {
        {0, 0, 0, 0},      // a new contact has not moved yet
        {1, 0, 10.0f, 0},  //
        {2, 0, 0, 10.0f},  // up is positive
        {2, 1, 0, 0},      // the new finger
        {3, 0, 0, 0},      // still
        {3, 1, 0, 0},
    };
    for (const auto& r : rows) {
        auto recs = test::records(frames[r.frame]);
        ASSERT_LT(r.record, recs.size());
        EXPECT_FLOAT_EQ(recs[r.record].velocityX, r.vx) << "frame " << r.frame << " record " << r.record;
        EXPECT_FLOAT_EQ(recs[r.record].velocityY, r.vy) << "frame " << r.frame << " record " << r.record;
    }
}

TEST(EvdevTouchTranslator, FramesCarryTheTimeOfTheirReportAndAreNumberedFromOne) {
    EvdevTouchTranslator translator(touchpadAxes());
    TouchStream s(5000s);
    s.slot(0).track(1).at(10, 10).report(8ms).x(20).report(12ms).lift().report();
    auto frames = run(translator, s.events());
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].time, 5000s);
    EXPECT_EQ(frames[1].time, 5000s + 8ms);
    EXPECT_EQ(frames[2].time, 5000s + 20ms);
    EXPECT_DOUBLE_EQ(frames[2].seconds(), 5000.020);
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].number, static_cast<std::int32_t>(i + 1));
}

TEST(EvdevTouchTranslator, SizeIsTheTouchAxisAsAFractionOfTheWidthElseThePressure) {
    struct Row {
        std::string what;
        bool pressureAxis;
        bool majorAxis;
        float expected;
    };
    const std::vector<Row> rows = {
        {"pressure within its range", true, false, 0.2f},
        {"the touch's major axis wins over pressure", true, true, 0.05f},
        {"neither axis", false, false, 0.0f},
    };
    for (const auto& r : rows) {
        auto axes = touchpadAxes();
        axes.pressure = r.pressureAxis ? std::optional(AxisRange{0, 255, 0}) : std::nullopt;
        axes.touchMajor = r.majorAxis ? std::optional(AxisRange{0, 2000, 0}) : std::nullopt;
        EvdevTouchTranslator translator(axes);
        auto frames =
            run(translator,
                TouchStream().slot(0).track(3).at(1, 1).pressure(51).abs(ABS_MT_TOUCH_MAJOR, 50).report().events());
        ASSERT_EQ(frames.size(), 1u) << r.what;
        EXPECT_FLOAT_EQ(test::records(frames[0])[0].size, r.expected) << r.what;
        EXPECT_FLOAT_EQ(test::records(frames[0])[0].angle, 0.0f) << r.what;  // no orientation axis
    }
}

TEST(EvdevTouchTranslator, ASyncDroppedTakesTheDevicesSlotsAndLeavesNoPhantomContact) {
    EvdevTouchTranslator translator(touchpadAxes());
    TouchStream s;
    s.slot(0).track(1).at(100, 300).slot(1).track(2).at(300, 300).slot(2).track(3).at(500, 300).report();
    ASSERT_EQ(run(translator, s.take()).size(), 1u);

    // Half a frame, then the loss: neither the half frame nor anything up to the read-back counts.
    s.slot(0).x(900).dropped().slot(1).lift().report().slot(2).x(50).report();
    EXPECT_TRUE(run(translator, s.take()).empty());
    EXPECT_TRUE(translator.awaitingResynchronisation());

    // Read back: finger 1 moved a little, finger 2 lifted, finger 3 lifted and finger 7 landed in its slot.
    SlotSnapshot now;
    now.currentSlot = 2;
    now.slots = {{1, 150, 300}, {}, {7, 700, 150}, {}, {}};
    auto resynced = translator.resynchronise(now, s.now());
    // The fingers that lifted unseen end before the one that landed unseen begins.
    ASSERT_EQ(resynced.size(), 2u);
    EXPECT_EQ(idStates(resynced[0]), (std::vector<IdState>{{1, kTouching}, {2, kBreak}, {3, kBreak}}));
    EXPECT_EQ(idStates(resynced[1]), (std::vector<IdState>{{1, kTouching}, {7, kMake}}));
    for (const auto& frame : resynced) {
        EXPECT_EQ(frame.time, s.now());
        EXPECT_FLOAT_EQ(test::records(frame)[0].x, 0.15f);
    }
    EXPECT_FALSE(translator.awaitingResynchronisation());

    // Events go on from the slot the device was on.
    s.wait(10ms).x(720).report();
    auto frames = run(translator, s.take());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(idStates(frames[0]), (std::vector<IdState>{{1, kTouching}, {7, kTouching}}));
    EXPECT_FLOAT_EQ(test::records(frames[0])[1].x, 0.72f);

    // Everything lifted during a second loss: every contact ends, and nothing comes back.
    s.dropped();
    run(translator, s.take());
    SlotSnapshot empty;
    empty.slots.resize(5);
    resynced = translator.resynchronise(empty, s.now());
    ASSERT_EQ(resynced.size(), 1u);
    EXPECT_EQ(idStates(resynced[0]), (std::vector<IdState>{{1, kBreak}, {7, kBreak}}));
    EXPECT_TRUE(MultitouchRecords::contacts(packRecords(resynced[0]).data(), resynced[0].count()).empty());
    // Nothing lost while the surface was empty: nothing to report.
    s.dropped();
    run(translator, s.take());
    EXPECT_TRUE(translator.resynchronise(empty, s.now()).empty());
    s.report().report();
    EXPECT_TRUE(run(translator, s.take()).empty());
    EXPECT_EQ(translator.contactsDown(), 0u);
}

TEST(EvdevTouchTranslator, AFrameTheBridgeWouldReadAsEmptyLeavesOutTheEndedContactsFirst) {
    auto axes = touchpadAxes();
    axes.slotCount = 20;
    EvdevTouchTranslator translator(axes);
    TouchStream s;
    for (int i = 0; i < 17; ++i) s.slot(i).track(100 + i).at(10 * i, 10);
    s.report();
    auto frames = run(translator, s.take());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].count(), 17);  // seventeen fingers down: as many as there are

    // One lifts: sixteen stay, and the frame holds just them.
    frames = run(translator, s.slot(16).lift().report().take());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].count(), 16);
    EXPECT_EQ(MultitouchRecords::contacts(packRecords(frames[0]).data(), frames[0].count()).size(), 16u);
    // A lift within the limit keeps its record.
    frames = run(translator, s.slot(15).lift().report().take());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].count(), 16);
    EXPECT_EQ(test::records(frames[0]).back().state, kBreak);
}

TEST(EvdevTouchTranslator, FingersAlreadyDownWhenOpenedBeginWithTheFirstReport) {
    SlotSnapshot initial;
    initial.currentSlot = 1;
    initial.slots = {{}, {5, 500, 300}};  // shorter than the device: the rest are empty
    EvdevTouchTranslator translator(touchpadAxes(), initial);
    auto frames = run(translator, TouchStream().y(0).report().events());  // applies to slot 1
    ASSERT_EQ(frames.size(), 1u);
    auto recs = test::records(frames[0]);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].id, 5);
    EXPECT_EQ(recs[0].state, kMake);
    EXPECT_FLOAT_EQ(recs[0].x, 0.5f);
    EXPECT_FLOAT_EQ(recs[0].y, 1.0f);
}

TEST(EvdevTouchTranslator, ASlotBeyondTheDevicesRangeIsIgnoredUntilAValidOne) {
    EvdevTouchTranslator translator(touchpadAxes());  // five slots
    TouchStream s;
    s.slot(5).track(4).at(10, 10).report();
    EXPECT_TRUE(run(translator, s.take()).empty());
    s.slot(-1).track(4).report().slot(4).track(4).at(10, 10).report();
    auto frames = run(translator, s.take());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(idStates(frames[0]), (std::vector<IdState>{{4, kMake}}));
}

TEST(EvdevTouchTranslator, EndingEverythingLiftsTheContactsOnceAtTheLastFramesTime) {
    EvdevTouchTranslator translator(touchpadAxes());
    EXPECT_FALSE(translator.endAll(1s).has_value());
    TouchStream s(100s);
    s.slot(0).track(1).at(1, 1).slot(3).track(2).at(2, 2).report();
    run(translator, s.take());
    auto last = translator.endAll(50s);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->time, 100s);
    EXPECT_EQ(idStates(*last), (std::vector<IdState>{{1, kBreak}, {2, kBreak}}));
    EXPECT_FALSE(translator.endAll(200s).has_value());
    EXPECT_TRUE(run(translator, s.report().take()).empty());
}

}  // namespace
}  // namespace cvn::linux_backend
