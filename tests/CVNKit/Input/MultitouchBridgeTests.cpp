#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Input/MultitouchBridge.hpp"
#include "Platform/Simulated/SimulatedMultitouch.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using sim::RawContact;
using sim::RawFrame;
using sim::SimulatedMultitouchDevices;
using sim::SimulatedTouchDevice;
using test::Recorder;

std::vector<std::byte> bytes(std::initializer_list<int> values) {
    std::vector<std::byte> result;
    for (int v : values) result.push_back(static_cast<std::byte>(v));
    return result;
}

// ---- Contact records ----

TEST(ContactRecords, ReadsTheFieldsAtTheirOffsetsAndNothingElse) {
    // Every byte that is not a read field is 0xFF; bytes 52-55 hold a float that must not be taken for the angle.
    std::vector<std::byte> record(kContactRecordStride, std::byte{0xFF});
    auto put = [&](std::size_t offset, std::initializer_list<int> le) {
        auto b = bytes(le);
        std::copy(b.begin(), b.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    put(20, {0x04, 0x00, 0x00, 0x00});  // touching
    put(24, {0x07, 0x01, 0x00, 0x00});  // finger 263
    put(32, {0x00, 0x00, 0x80, 0x3E});  // x 0.25
    put(36, {0x00, 0x00, 0x40, 0x3F});  // y 0.75
    put(40, {0x00, 0x00, 0xC0, 0xBF});  // velocity x -1.5
    put(44, {0x00, 0x00, 0x00, 0x40});  // velocity y 2
    put(48, {0x00, 0x00, 0x00, 0x3F});  // size 0.5
    put(52, {0x00, 0x00, 0x20, 0x41});  // 10, unread
    put(56, {0x00, 0x00, 0x80, 0x3F});  // angle 1

    auto contacts = MultitouchRecords::contacts(record.data(), 1);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0], (TouchContact{263, 0.25, 0.75, -1.5, 2.0, 0.5, 1.0, TouchPhase::touching}));
}

TEST(ContactRecords, ANegativeIdentifierAndFloatsWidenExactly) {
    auto records = sim::packContactRecords({{3, -2, 0.1f, 0.9f, 0, 0, 0, 0}});
    auto contacts = MultitouchRecords::contacts(records.data(), 1);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].id, -2);
    EXPECT_EQ(contacts[0].phase, TouchPhase::makeTouch);
    EXPECT_EQ(contacts[0].x, static_cast<double>(0.1f));
    EXPECT_EQ(contacts[0].y, static_cast<double>(0.9f));
}

TEST(ContactRecords, ACountOutsideOneToSixteenGivesNoContacts) {
    std::vector<RawContact> seventeen;
    for (int i = 0; i < 17; ++i) seventeen.push_back({4, i, 0.5f, 0.5f});
    const auto records = sim::packContactRecords(seventeen);

    struct Row {
        std::int32_t count;
        bool null;
        std::size_t expected;
    };
    const std::vector<Row> rows = {
        {0, false, 0}, {-1, false, 0},  {17, false, 0}, {std::numeric_limits<std::int32_t>::min(), false, 0},
        {1, false, 1}, {16, false, 16}, {3, true, 0},
    };
    for (const auto& r : rows) {
        auto contacts = MultitouchRecords::contacts(r.null ? nullptr : records.data(), r.count);
        EXPECT_EQ(contacts.size(), r.expected) << "count " << r.count << (r.null ? " null" : "");
    }
    // Sixteen records come out in record order.
    auto sixteen = MultitouchRecords::contacts(records.data(), 16);
    for (std::size_t i = 0; i < sixteen.size(); ++i) EXPECT_EQ(sixteen[i].id, static_cast<std::int32_t>(i));
}

TEST(ContactRecords, OnlyTouchingStatesAreKeptInRecordOrder) {
    std::vector<RawContact> raw;
    for (std::int32_t state : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 4}) raw.push_back({state, 100 + state});
    const auto records = sim::packContactRecords(raw);
    auto contacts = MultitouchRecords::contacts(records.data(), static_cast<std::int32_t>(raw.size()));
    // States 3, 4 and the last 4 survive, in record order.
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[0].id, 103);
    EXPECT_EQ(contacts[0].phase, TouchPhase::makeTouch);
    EXPECT_EQ(contacts[1].id, 104);
    EXPECT_EQ(contacts[1].phase, TouchPhase::touching);
    EXPECT_EQ(contacts[2].id, 104);

    std::vector<RawContact> lifting;
    for (std::int32_t state : {1, 2, 5, 6, 7}) lifting.push_back({state, state});
    const auto none = sim::packContactRecords(lifting);
    EXPECT_TRUE(MultitouchRecords::contacts(none.data(), 5).empty());
}

TEST(ContactRecords, DecodedFramesFollowTheRulesOfPackedOnes) {
    auto contact = [](std::int32_t id, TouchPhase phase) { return TouchContact{.id = id, .x = 0.1, .phase = phase}; };
    std::vector<TouchContact> mixed = {contact(1, TouchPhase::makeTouch), contact(2, TouchPhase::breakTouch),
                                       contact(3, TouchPhase::touching), contact(4, TouchPhase::hoverInRange)};
    EXPECT_EQ(MultitouchRecords::contacts(mixed.data(), 4),
              (std::vector<TouchContact>{contact(1, TouchPhase::makeTouch), contact(3, TouchPhase::touching)}));
    std::vector<TouchContact> many(17, contact(5, TouchPhase::touching));
    struct Case {
        bool null;
        std::int32_t count;
        std::size_t expected;
    } cases[] = {{true, 4, 0}, {false, 0, 0}, {false, -1, 0}, {false, 17, 0}, {false, 16, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(MultitouchRecords::contacts(c.null ? nullptr : many.data(), c.count).size(), c.expected)
            << "null " << c.null << " count " << c.count;
    }
}

TEST(TouchPhase, RawValuesAndTouchingStates) {
    EXPECT_EQ(fromRawValue<TouchPhase>(std::int64_t{3}), TouchPhase::makeTouch);
    EXPECT_EQ(fromRawValue<TouchPhase>(std::int64_t{7}), TouchPhase::outOfRange);
    EXPECT_FALSE(fromRawValue<TouchPhase>(std::int64_t{8}).has_value());
    for (auto phase : allCases<TouchPhase>())
        EXPECT_EQ(isTouchingSurface(phase), phase == TouchPhase::makeTouch || phase == TouchPhase::touching);
    EXPECT_EQ(fromRawValue<TouchDeviceKind>(std::string_view("magicMouse")), TouchDeviceKind::magicMouse);
    EXPECT_FALSE(fromRawValue<TouchDeviceKind>(std::string_view("mouse")).has_value());
}

TEST(ContactRecords, DeviceKindRule) {
    struct Row {
        bool builtIn;
        std::int32_t family;
        SensorSurfaceDimensions surface;
        TouchDeviceKind expected;
    };
    using K = TouchDeviceKind;
    const std::vector<Row> rows = {
        {true, 113, {1600, 900}, K::magicMouse},  // the family decides even for a built-in device
        {false, 112, {0, 0}, K::magicMouse},
        {false, 0, {900, 1600}, K::magicMouse},  // external and taller than wide
        {true, 0, {900, 1600}, K::trackpad},     // built in: the shape does not count
        {false, 0, {1600, 900}, K::trackpad},
        {false, 0, {0, 1600}, K::trackpad},  // zero width
        {false, 0, {900, 900}, K::trackpad},
        {false, 114, {1600, 900}, K::trackpad},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(MultitouchRecords::deviceKind(r.builtIn, r.family, r.surface), r.expected)
            << r.builtIn << " " << r.family << " " << r.surface.width << "x" << r.surface.height;
    }
}

TEST(ContactRecords, FrameTimeIsRoundedToTheNanosecondAndAlwaysDefined) {
    EXPECT_EQ(MultitouchRecords::frameTime(1.5), 1500ms);
    EXPECT_EQ(MultitouchRecords::frameTime(0.29), 290ms);  // 0.29 s is a hair below in binary
    EXPECT_EQ(MultitouchRecords::frameTime(86400.123456789), 86400123456789ns);
    EXPECT_EQ(MultitouchRecords::frameTime(-2.0), -2s);
    EXPECT_EQ(MultitouchRecords::frameTime(std::nan("")), 0ns);
    EXPECT_EQ(MultitouchRecords::frameTime(std::numeric_limits<double>::infinity()), 0ns);
    EXPECT_GT(MultitouchRecords::frameTime(1e300), Duration(std::numeric_limits<Duration::rep>::max() / 2));
    EXPECT_LT(MultitouchRecords::frameTime(-1e300), Duration(std::numeric_limits<Duration::rep>::min() / 2));
}

// ---- The bridge on the simulated library ----

class MultitouchBridgeTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The process-wide receiver must not outlive the test.
        for (auto& bridge : bridges_) bridge->stop();
        sim_->flush();
    }

    std::shared_ptr<MultitouchBridge> makeBridge() {
        auto bridge = MultitouchBridge::create(sim_);
        bridges_.push_back(bridge);
        return bridge;
    }

    // A bridge whose frames land in `frames`.
    std::shared_ptr<MultitouchBridge> recordingBridge(const std::shared_ptr<Recorder<TouchFrame>>& frames) {
        auto bridge = makeBridge();
        bridge->setFrameHandler([frames](TouchFrame frame) { frames->add(std::move(frame)); });
        return bridge;
    }

    static RawFrame oneFinger(double timestamp, float x = 0.5f) { return RawFrame::of({{4, 1, x, 0.5f}}, timestamp); }

    std::shared_ptr<SimulatedMultitouchDevices> sim_ = std::make_shared<SimulatedMultitouchDevices>();
    std::vector<std::shared_ptr<MultitouchBridge>> bridges_;
};

TEST_F(MultitouchBridgeTest, StartsEveryListedDeviceAndDeliversItsFramesWithItsKindOnTheFrameThread) {
    auto trackpad = sim_->addDevice(SimulatedTouchDevice::builtInTrackpad());
    auto mouse = sim_->addDevice(SimulatedTouchDevice::magicMouse());
    auto frames = std::make_shared<Recorder<TouchFrame>>();
    std::atomic<bool> onFrameThread{true};
    const auto frameThread = sim_->frameThread();
    auto bridge = makeBridge();
    bridge->setFrameHandler([&, frames](TouchFrame frame) {
        if (std::this_thread::get_id() != frameThread) onFrameThread = false;
        frames->add(std::move(frame));
    });
    EXPECT_FALSE(bridge->isRunning());
    bridge->start();
    EXPECT_TRUE(bridge->isRunning());
    for (const auto& device : {trackpad, mouse}) {
        EXPECT_EQ(sim_->calls(device).registrations, 1);
        EXPECT_EQ(sim_->calls(device).starts, 1);
    }

    sim_->play(trackpad, RawFrame::of({{4, 1, 0.25f, 0.5f}, {3, 2, 0.75f, 0.5f}, {5, 3, 0.5f, 0.5f}}, 12.25));
    sim_->play(mouse, oneFinger(12.5));
    ASSERT_TRUE(frames->waitForCount(2));
    auto got = frames->values();
    EXPECT_EQ(got[0].deviceKind, TouchDeviceKind::trackpad);
    EXPECT_EQ(got[0].timestamp, 12250ms);
    ASSERT_EQ(got[0].contacts.size(), 2u);
    EXPECT_EQ(got[0].contacts[0].id, 1);
    EXPECT_EQ(got[0].contacts[1].phase, TouchPhase::makeTouch);
    EXPECT_EQ(got[1].deviceKind, TouchDeviceKind::magicMouse);
    EXPECT_TRUE(onFrameThread);
}

TEST_F(MultitouchBridgeTest, EmptyAndOversizedFramesAreDeliveredWithoutContacts) {
    auto device = sim_->addDevice(SimulatedTouchDevice::builtInTrackpad());
    auto frames = std::make_shared<Recorder<TouchFrame>>();
    recordingBridge(frames)->start();

    std::vector<RawContact> seventeen(17, RawContact{4, 1, 0.5f, 0.5f});
    sim_->play(device, RawFrame::of({}, 1.0));
    sim_->play(device, RawFrame::of(seventeen, 2.0));
    RawFrame nullRecords = oneFinger(3.0);
    nullRecords.nullRecords = true;
    sim_->play(device, nullRecords);
    ASSERT_TRUE(frames->waitForCount(3));
    for (const auto& frame : frames->values()) EXPECT_TRUE(frame.contacts.empty());
}

TEST_F(MultitouchBridgeTest, MissingOptionalFunctionsChangeOnlyTheKindDecision) {
    struct Row {
        std::string name;
        std::vector<MultitouchFunction> omitted;
        SimulatedTouchDevice device;
        TouchDeviceKind expected;
    };
    using F = MultitouchFunction;
    using K = TouchDeviceKind;
    const std::vector<Row> rows = {
        {"all present, external and tall", {}, {0, 0, {900, 1600}}, K::magicMouse},
        {"only bit 0 of the built-in flag counts", {}, {2, 0, {900, 1600}}, K::magicMouse},
        {"no built-in flag: every device is built in", {F::isBuiltIn}, {0, 0, {900, 1600}}, K::trackpad},
        {"no built-in flag: the family still decides", {F::isBuiltIn}, {0, 113, {1600, 900}}, K::magicMouse},
        {"no family", {F::familyId}, {0, 112, {1600, 900}}, K::trackpad},
        {"no dimensions", {F::sensorSurfaceDimensions}, {0, 0, {900, 1600}}, K::trackpad},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto sim = std::make_shared<SimulatedMultitouchDevices>();
        for (auto f : r.omitted) sim->omit(f);
        auto device = sim->addDevice(r.device);
        auto frames = std::make_shared<Recorder<TouchFrame>>();
        auto bridge = MultitouchBridge::create(sim);
        bridge->setFrameHandler([frames](TouchFrame frame) { frames->add(std::move(frame)); });
        bridge->start();
        ASSERT_TRUE(bridge->isRunning());
        sim->play(device, oneFinger(1.0));
        ASSERT_TRUE(frames->waitForCount(1));
        EXPECT_EQ(frames->values()[0].deviceKind, r.expected);
        bridge->stop();
    }
}

TEST_F(MultitouchBridgeTest, ANullDeviceOrOneNotListedAtStartIsATrackpad) {
    auto mouse = sim_->addDevice(SimulatedTouchDevice::magicMouse());
    sim_->setListHoldsNull(true);
    auto frames = std::make_shared<Recorder<TouchFrame>>();
    recordingBridge(frames)->start();
    auto late = sim_->addDevice(SimulatedTouchDevice::magicMouse());

    sim_->playAs(mouse.get(), oneFinger(1.0));
    sim_->playAs(late.get(), oneFinger(2.0));
    sim_->playAs(nullptr, oneFinger(3.0));
    ASSERT_TRUE(frames->waitForCount(3));
    auto got = frames->values();
    EXPECT_EQ(got[0].deviceKind, TouchDeviceKind::magicMouse);
    EXPECT_EQ(got[1].deviceKind, TouchDeviceKind::trackpad);
    EXPECT_EQ(got[2].deviceKind, TouchDeviceKind::trackpad);
    EXPECT_EQ(sim_->calls(late).starts, 0);
}

TEST_F(MultitouchBridgeTest, StartingTwiceStartsOnceAndARestartRegistersAgain) {
    auto device = sim_->addDevice(SimulatedTouchDevice::builtInTrackpad());
    auto bridge = makeBridge();
    bridge->start();
    bridge->start();
    EXPECT_EQ(sim_->calls(device).registrations, 1);
    EXPECT_EQ(sim_->calls(device).starts, 1);
    EXPECT_EQ(sim_->openCount(), 1);

    bridge->stop();
    EXPECT_FALSE(bridge->isRunning());
    EXPECT_EQ(sim_->calls(device).stops, 1);
    EXPECT_FALSE(sim_->calls(device).delivering);

    bridge->start();
    EXPECT_TRUE(bridge->isRunning());
    EXPECT_EQ(sim_->calls(device).registrations, 2);
    EXPECT_EQ(sim_->calls(device).starts, 2);
    EXPECT_TRUE(sim_->calls(device).delivering);
}

TEST_F(MultitouchBridgeTest, AStoppedBridgeReceivesNothing) {
    auto device = sim_->addDevice(SimulatedTouchDevice::builtInTrackpad());
    auto frames = std::make_shared<Recorder<TouchFrame>>();
    auto bridge = recordingBridge(frames);
    bridge->start();
    bridge->stop();
    sim_->play(device, oneFinger(1.0));          // the device itself is stopped
    sim_->playAs(device.get(), oneFinger(2.0));  // the callback still registered finds no bridge
    sim_->flush();
    EXPECT_EQ(frames->count(), 0u);
}

TEST_F(MultitouchBridgeTest, StoppingWithoutTheStopFunctionStillGivesUpTheFrames) {
    sim_->omit(MultitouchFunction::stopDevice);
    auto device = sim_->addDevice(SimulatedTouchDevice::builtInTrackpad());
    auto frames = std::make_shared<Recorder<TouchFrame>>();
    auto bridge = recordingBridge(frames);
    bridge->start();
    bridge->stop();
    EXPECT_FALSE(bridge->isRunning());
    EXPECT_EQ(sim_->calls(device).stops, 0);
    sim_->play(device, oneFinger(1.0));  // still delivering, to nobody
    sim_->flush();
    EXPECT_EQ(frames->count(), 0u);
}

TEST_F(MultitouchBridgeTest, AFailedStartLeavesTheBridgeStoppedAndTheCurrentReceiverInPlace) {
    auto device = sim_->addDevice(SimulatedTouchDevice::builtInTrackpad());
    auto firstFrames = std::make_shared<Recorder<TouchFrame>>();
    auto first = recordingBridge(firstFrames);
    first->start();

    struct Row {
        std::string name;
        std::function<void(SimulatedMultitouchDevices&)> arrange;
    };
    const std::vector<Row> rows = {
        {"library missing", [](SimulatedMultitouchDevices& s) { s.setAvailable(false); }},
        {"no device list function",
         [](SimulatedMultitouchDevices& s) { s.omit(MultitouchFunction::createDeviceList); }},
        {"no registration function",
         [](SimulatedMultitouchDevices& s) { s.omit(MultitouchFunction::registerContactFrameCallback); }},
        {"no start function", [](SimulatedMultitouchDevices& s) { s.omit(MultitouchFunction::startDevice); }},
        {"no device list", [](SimulatedMultitouchDevices& s) { s.setDeviceListMissing(true); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto other = std::make_shared<SimulatedMultitouchDevices>();
        auto otherDevice = other->addDevice(SimulatedTouchDevice::builtInTrackpad());
        r.arrange(*other);
        auto secondFrames = std::make_shared<Recorder<TouchFrame>>();
        auto second = MultitouchBridge::create(other);
        second->setFrameHandler([secondFrames](TouchFrame frame) { secondFrames->add(std::move(frame)); });
        second->start();
        EXPECT_FALSE(second->isRunning());
        EXPECT_EQ(other->calls(otherDevice).starts, 0);

        const auto before = firstFrames->count();
        sim_->play(device, oneFinger(1.0));
        ASSERT_TRUE(firstFrames->waitForCount(before + 1));
        EXPECT_EQ(secondFrames->count(), 0u);
    }
}

TEST_F(MultitouchBridgeTest, TheLastStartedBridgeReceivesAndStoppingAnotherLeavesItAlone) {
    auto firstFrames = std::make_shared<Recorder<TouchFrame>>();
    auto secondFrames = std::make_shared<Recorder<TouchFrame>>();
    auto first = recordingBridge(firstFrames);
    auto second = recordingBridge(secondFrames);
    auto early = sim_->addDevice(SimulatedTouchDevice::builtInTrackpad());
    first->start();
    sim_->removeDevice(early);
    auto later = sim_->addDevice(SimulatedTouchDevice::magicMouse());
    second->start();

    sim_->play(later, oneFinger(1.0));
    ASSERT_TRUE(secondFrames->waitForCount(1));

    first->stop();  // stops its own device only, and is not the current bridge
    EXPECT_EQ(sim_->calls(later).stops, 0);
    sim_->play(later, oneFinger(2.0));
    sim_->playAs(early.get(), oneFinger(3.0));  // a callback of the first bridge's device reaches the current one
    ASSERT_TRUE(secondFrames->waitForCount(3));
    auto got = secondFrames->values();
    EXPECT_EQ(got[1].deviceKind, TouchDeviceKind::magicMouse);
    EXPECT_EQ(got[2].deviceKind, TouchDeviceKind::trackpad);  // not among the second bridge's devices
    sim_->flush();
    EXPECT_EQ(firstFrames->count(), 0u);
}

TEST_F(MultitouchBridgeTest, FramesWithoutAHandlerAreDroppedUntilOneIsInstalled) {
    auto device = sim_->addDevice(SimulatedTouchDevice::builtInTrackpad());
    auto bridge = makeBridge();
    bridge->start();
    sim_->play(device, oneFinger(1.0));
    sim_->flush();

    auto frames = std::make_shared<Recorder<TouchFrame>>();
    bridge->setFrameHandler([frames](TouchFrame frame) { frames->add(std::move(frame)); });
    sim_->play(device, oneFinger(2.0));
    ASSERT_TRUE(frames->waitForCount(1));
    sim_->flush();
    EXPECT_EQ(frames->count(), 1u);
    EXPECT_EQ(frames->values()[0].timestamp, 2s);

    bridge->setFrameHandler(nullptr);
    sim_->play(device, oneFinger(3.0));
    sim_->flush();
    EXPECT_EQ(frames->count(), 1u);
}

TEST_F(MultitouchBridgeTest, AvailabilityOpensTheLibraryButStartsNothing) {
    auto device = sim_->addDevice(SimulatedTouchDevice::builtInTrackpad());
    auto bridge = makeBridge();
    EXPECT_TRUE(bridge->isAvailable());
    EXPECT_FALSE(bridge->isRunning());
    EXPECT_EQ(sim_->calls(device).starts, 0);
    sim_->setAvailable(false);
    EXPECT_FALSE(bridge->isAvailable());
}

TEST_F(MultitouchBridgeTest, StartedDevicesStayValidUntilStopped) {
    auto frames = std::make_shared<Recorder<TouchFrame>>();
    auto bridge = recordingBridge(frames);
    std::weak_ptr<MultitouchDevice> watched;
    {
        auto device = sim_->addDevice(SimulatedTouchDevice::magicMouse());
        watched = device;
        bridge->start();
        sim_->removeDevice(device);  // unplugged: the library lets go of it
    }
    // Only the bridge holds it now; a frame that names it still finds its kind.
    ASSERT_FALSE(watched.expired());
    sim_->playAs(watched.lock().get(), oneFinger(1.0));
    ASSERT_TRUE(frames->waitForCount(1));
    EXPECT_EQ(frames->values()[0].deviceKind, TouchDeviceKind::magicMouse);

    bridge->stop();
    EXPECT_TRUE(watched.expired());
}

TEST_F(MultitouchBridgeTest, HandlerCanBeReplacedWhileFramesFlow) {
    auto device = sim_->addDevice(SimulatedTouchDevice::builtInTrackpad());
    auto bridge = makeBridge();
    bridge->start();
    auto first = std::make_shared<Recorder<TouchFrame>>();
    auto second = std::make_shared<Recorder<TouchFrame>>();
    constexpr int kFrames = 300;
    for (int i = 0; i < kFrames; ++i) sim_->play(device, oneFinger(i));
    for (int i = 0; i < 100; ++i) {
        bridge->setFrameHandler([first](TouchFrame frame) { first->add(std::move(frame)); });
        bridge->setFrameHandler([second](TouchFrame frame) { second->add(std::move(frame)); });
    }
    sim_->flush();
    // Each frame went to one handler at most, and each handler saw its frames in order.
    EXPECT_LE(first->count() + second->count(), static_cast<std::size_t>(kFrames));
    for (const auto& recorder : {first, second}) {
        auto got = recorder->values();
        for (std::size_t i = 1; i < got.size(); ++i) EXPECT_LT(got[i - 1].timestamp, got[i].timestamp);
    }
    // Frames played after the last replacement all reach the last handler.
    const auto before = second->count();
    sim_->play(device, oneFinger(kFrames));
    ASSERT_TRUE(second->waitForCount(before + 1));
}

}  // namespace
}  // namespace cvn
