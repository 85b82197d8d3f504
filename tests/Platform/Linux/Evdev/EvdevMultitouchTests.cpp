#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Input/GestureRecognizer.hpp"
#include "CVNKit/Input/MultitouchBridge.hpp"
#include "Platform/Linux/Evdev/EvdevMultitouch.hpp"
#include "Platform/Linux/Evdev/EvdevTouchpadDirectory.hpp"
#include "Platform/Simulated/SimulatedMultitouch.hpp"
#include "TouchpadStreams.hpp"
#include "support/TestSupport.hpp"
#include "support/ThreadProbe.hpp"

namespace cvn {

void PrintTo(const RecognizedGesture& gesture, std::ostream* os) {
    *os << gesture.description();
}

namespace linux_backend {
namespace {

using namespace std::chrono_literals;
using cvn::test::Recorder;
using test::FakeTouchpadDirectory;
using test::TouchStream;

TouchpadDescription touchMouseDescription() {
    auto d = test::touchpadDescription("Fixture Touch Mouse", BUS_BLUETOOTH);
    d.vendor = TouchpadRules::kTouchMouseVendor;
    d.product = 0x030d;
    d.pointerProperty = false;
    d.buttonpadProperty = false;
    d.fingerTool = false;
    d.uniq = "aa:bb:cc:dd:ee:01";
    return d;
}

TouchpadDescription touchScreenDescription() {
    auto d = test::touchpadDescription("Fixture Touch Screen");
    d.directProperty = true;
    d.pointerProperty = false;
    d.buttonpadProperty = false;
    d.fingerTool = false;
    return d;
}

std::set<std::int32_t> idsOf(const TouchFrame& frame) {
    std::set<std::int32_t> ids;
    for (const auto& c : frame.contacts) ids.insert(c.id);
    return ids;
}

std::vector<RecognizedGesture> recognise(const std::vector<TouchFrame>& frames) {
    GestureRecognizer recognizer;
    std::vector<RecognizedGesture> gestures;
    for (const auto& frame : frames) {
        if (auto g = recognizer.processFrame(frame)) gestures.push_back(*g);
    }
    return gestures;
}

// Three fingers land side by side at a height of 0.3 (raw y 420 of 600, y growing downwards) and move up by 0.02
// per 10 ms frame for `steps` frames.
void threeFingersUp(TouchStream& s, int firstId, int steps, bool lift = true) {
    int y = 420;
    s.slot(0).track(firstId).at(300, y).slot(1).track(firstId + 1).at(500, y).slot(2).track(firstId + 2).at(700, y);
    s.key(BTN_TOUCH, 1).key(BTN_TOOL_TRIPLETAP, 1).report();
    for (int i = 0; i < steps; ++i) {
        y -= 12;
        s.slot(0).y(y).slot(1).y(y).slot(2).y(y).report();
    }
    if (lift) s.slot(0).lift().slot(1).lift().slot(2).lift().key(BTN_TOUCH, 0).key(BTN_TOOL_TRIPLETAP, 0).report();
}

class EvdevMultitouchTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The process-wide receiver must not outlive the test.
        for (auto& bridge : bridges_) bridge->stop();
        touch_->flush();
    }

    std::shared_ptr<MultitouchBridge> recordingBridge() {
        auto bridge = MultitouchBridge::create(touch_);
        bridge->setFrameHandler([frames = frames_](TouchFrame frame) { frames->add(std::move(frame)); });
        bridges_.push_back(bridge);
        return bridge;
    }

    std::shared_ptr<FakeTouchpadDirectory> folder_ = std::make_shared<FakeTouchpadDirectory>();
    std::shared_ptr<EvdevMultitouch> touch_ = std::make_shared<EvdevMultitouch>(folder_);
    std::shared_ptr<Recorder<TouchFrame>> frames_ = std::make_shared<Recorder<TouchFrame>>();
    std::vector<std::shared_ptr<MultitouchBridge>> bridges_;
};

TEST_F(EvdevMultitouchTest, ListsTheTouchSurfacesInNodeOrderAndAnswersForEach) {
    folder_->plug("/dev/input/event0", test::keyboardDescription());
    folder_->plug("/dev/input/event1", test::touchpadDescription());
    folder_->plug("/dev/input/event2", touchMouseDescription());
    folder_->plug("/dev/input/event3", touchScreenDescription());
    auto library = touch_->open();
    ASSERT_NE(library, nullptr);
    for (auto f : {MultitouchFunction::createDeviceList, MultitouchFunction::registerContactFrameCallback,
                   MultitouchFunction::startDevice, MultitouchFunction::isBuiltIn, MultitouchFunction::familyId,
                   MultitouchFunction::sensorSurfaceDimensions, MultitouchFunction::stopDevice})
        EXPECT_TRUE(library->provides(f));

    auto list = library->createDeviceList();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2u);
    auto& pad = *(*list)[0];
    auto& mouse = *(*list)[1];
    EXPECT_EQ(library->isBuiltIn(pad), 1u);
    EXPECT_EQ(library->familyId(pad), 0);
    EXPECT_EQ(library->sensorSurfaceDimensions(pad), (SensorSurfaceDimensions{10000, 6000}));
    EXPECT_EQ(library->isBuiltIn(mouse), 0u);
    EXPECT_EQ(library->familyId(mouse), 112);

    // The same devices keep their handles, through this library and another one.
    EXPECT_EQ(library->createDeviceList(), list);
    EXPECT_EQ(touch_->open()->createDeviceList(), list);

    // A device of another library is left alone and answers zeros.
    sim::SimulatedMultitouchDevices other;
    auto stranger = other.addDevice(sim::SimulatedTouchDevice::builtInTrackpad());
    EXPECT_EQ(library->isBuiltIn(*stranger), 0u);
    EXPECT_EQ(library->sensorSurfaceDimensions(*stranger), SensorSurfaceDimensions{});
    library->startDevice(*stranger);
}

TEST_F(EvdevMultitouchTest, NoReadableInputDeviceMeansNoLibrary) {
    folder_->plug("/dev/input/event1", test::touchpadDescription());
    folder_->setAccessible(false);
    EXPECT_EQ(touch_->open(), nullptr);
    EXPECT_FALSE(MultitouchBridge::create(touch_)->isAvailable());

    // This machine's own folder is missing altogether.
    cvn::test::TemporaryFolder folder;
    auto real = std::make_shared<EvdevMultitouch>(std::make_shared<EvdevTouchpadDirectory>(folder / "input"));
    EXPECT_EQ(real->open(), nullptr);
    auto bridge = MultitouchBridge::create(real);
    bridge->start();
    EXPECT_FALSE(bridge->isRunning());
}

TEST_F(EvdevMultitouchTest, FramesFlowOnTheReaderThreadOnlyWhileTheDeviceIsStarted) {
    auto line = folder_->plug("/dev/input/event1", test::touchpadDescription());
    const auto readerThread = touch_->frameThread();
    std::atomic<bool> onReaderThread{true};
    auto bridge = MultitouchBridge::create(touch_);
    bridges_.push_back(bridge);
    bridge->setFrameHandler([&onReaderThread, readerThread, frames = frames_](TouchFrame frame) {
        if (std::this_thread::get_id() != readerThread) onReaderThread = false;
        frames->add(std::move(frame));
    });
    bridge->start();
    ASSERT_TRUE(bridge->isRunning());

    TouchStream s(2000s);
    s.slot(0).track(7).at(250, 450).report(8ms).x(350).report(8ms).lift().report();
    line->play(s.take());
    ASSERT_TRUE(frames_->waitForCount(3));
    auto frames = frames_->values();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].deviceKind, TouchDeviceKind::trackpad);
    ASSERT_EQ(frames[0].contacts.size(), 1u);
    EXPECT_EQ(frames[0].contacts[0].id, 7);
    EXPECT_EQ(frames[0].contacts[0].phase, TouchPhase::makeTouch);
    EXPECT_FLOAT_EQ(static_cast<float>(frames[0].contacts[0].x), 0.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(frames[0].contacts[0].y), 0.25f);
    EXPECT_EQ(frames[1].contacts[0].phase, TouchPhase::touching);
    EXPECT_FLOAT_EQ(static_cast<float>(frames[1].contacts[0].velocityX), 12.5f);  // 0.1 in 8 ms
    EXPECT_TRUE(frames[2].contacts.empty());                                      // lifted
    EXPECT_EQ(frames[0].timestamp, 2000s);
    EXPECT_EQ(frames[2].timestamp - frames[0].timestamp, 16ms);
    EXPECT_TRUE(onReaderThread);

    // Stopped: the device is still read, but nothing is delivered.
    bridge->stop();
    line->play(s.slot(0).track(8).at(1, 1).report().lift().report().take());
    touch_->flush();
    touch_->flush();
    EXPECT_EQ(frames_->count(), 3u);

    // Started again: registered once more, still one frame per report.
    bridge->start();
    line->play(s.slot(0).track(9).at(1, 1).report().lift().report().take());
    ASSERT_TRUE(frames_->waitForCount(5));
    touch_->flush();
    frames = frames_->values();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(idsOf(frames[3]), std::set<std::int32_t>{9});
    EXPECT_TRUE(frames[4].contacts.empty());
}

TEST_F(EvdevMultitouchTest, AThreeFingerSwipeUpThroughTheBridgeAndTheRecogniser) {
    auto line = folder_->plug("/dev/input/event1", test::touchpadDescription());
    recordingBridge()->start();
    TouchStream s;
    threeFingersUp(s, 1, 10);
    line->play(s.take());
    ASSERT_TRUE(frames_->waitForCount(12));  // landing, ten moves, lift-off
    touch_->flush();
    auto frames = frames_->values();
    ASSERT_EQ(frames.size(), 12u);
    EXPECT_EQ(frames[1].contacts.size(), 3u);
    EXPECT_GT(frames[1].contacts[0].velocityY, 0);
    EXPECT_EQ(recognise(frames), std::vector{RecognizedGesture::trackpad(TrackpadGestureType::threeFingerSwipeUp)});
}

TEST_F(EvdevMultitouchTest, ASyncDroppedMidGestureRecoversWithoutAPhantomTouch) {
    struct Case {
        std::string what;
        bool newFingersDuringTheLoss;  // else the surface is empty when read back
        bool asPlainEvent;             // the loss comes as a SYN_DROPPED event rather than reported
    };
    for (const auto& c : std::vector<Case>{{"all fingers lifted unseen", false, false},
                                           {"lifted and three new fingers landed unseen", true, false},
                                           {"a loss passed on as a plain event", false, true}}) {
        SCOPED_TRACE(c.what);
        folder_->unplug("/dev/input/event1");
        auto line = folder_->plug("/dev/input/event1", test::touchpadDescription());
        auto frames = std::make_shared<Recorder<TouchFrame>>();
        auto bridge = MultitouchBridge::create(touch_);
        bridges_.push_back(bridge);
        bridge->setFrameHandler([frames](TouchFrame frame) { frames->add(std::move(frame)); });
        bridge->start();

        // Three fingers start upwards, not yet far enough; half a frame moves one of them away, then events are lost.
        TouchStream s;
        threeFingersUp(s, 1, 3, false);
        s.slot(0).x(950).y(10);
        if (!c.asPlainEvent) line->play(s.take());
        SlotSnapshot now;
        now.slots.resize(5);
        if (c.newFingersDuringTheLoss) {
            now.slots[0] = {4, 300, 420};
            now.slots[1] = {5, 500, 420};
            now.slots[2] = {6, 700, 420};
            now.currentSlot = 2;
        }
        if (c.asPlainEvent) {
            line->setSlots(now);
            s.dropped();
        } else {
            line->drop(s.now(), now);
        }
        s.wait(10ms);
        if (c.newFingersDuringTheLoss) {
            for (int y = 420 - 12; y >= 420 - 120; y -= 12) s.slot(0).y(y).slot(1).y(y).slot(2).y(y).report();
            s.slot(0).lift().slot(1).lift().slot(2).lift().report();
        } else {
            threeFingersUp(s, 4, 10);
        }
        line->play(s.take());

        // 4 frames before the loss; an empty one after it (and the new landing); 10 moves and the lift-off.
        const std::size_t expected = c.newFingersDuringTheLoss ? 4 + 2 + 10 + 1 : 4 + 1 + 12;
        ASSERT_TRUE(frames->waitForCount(expected));
        touch_->flush();
        auto all = frames->values();
        ASSERT_EQ(all.size(), expected);
        EXPECT_EQ(idsOf(all[3]), (std::set<std::int32_t>{1, 2, 3}));
        EXPECT_TRUE(all[4].contacts.empty());
        for (std::size_t i = 4; i < all.size(); ++i) {
            for (const auto& contact : all[i].contacts) EXPECT_GE(contact.id, 4) << "frame " << i;
        }
        EXPECT_EQ(recognise(all), std::vector{RecognizedGesture::trackpad(TrackpadGestureType::threeFingerSwipeUp)});
        bridge->stop();
    }
}

TEST_F(EvdevMultitouchTest, DevicesComingAndGoing) {
    auto line = folder_->plug("/dev/input/event1", test::touchpadDescription());
    auto library = touch_->open();
    ASSERT_NE(library, nullptr);
    auto held = library->createDeviceList()->at(0);
    recordingBridge()->start();

    // Unplugged with two fingers down: they are lifted, and the device is no longer listed.
    TouchStream s;
    s.slot(0).track(1).at(100, 100).slot(1).track(2).at(200, 100).report();
    line->play(s.take());
    ASSERT_TRUE(frames_->waitForCount(1));
    folder_->unplug("/dev/input/event1");
    ASSERT_TRUE(frames_->waitForCount(2));
    EXPECT_EQ(frames_->values()[0].contacts.size(), 2u);
    EXPECT_TRUE(frames_->values()[1].contacts.empty());
    EXPECT_TRUE(library->createDeviceList()->empty());
    EXPECT_EQ(library->isBuiltIn(*held), 1u);  // the handle stays valid

    // Back again (a resume re-creates the node): it resumes on its handle without a new start.
    auto again = folder_->plug("/dev/input/event4", test::touchpadDescription());
    ASSERT_TRUE(again->waitUntilOpened());
    again->play(s.slot(0).track(30).at(500, 300).report().lift().report().take());
    ASSERT_TRUE(frames_->waitForCount(4));
    EXPECT_EQ(idsOf(frames_->values()[2]), std::set<std::int32_t>{30});
    EXPECT_EQ(library->createDeviceList(), std::vector<MultitouchDeviceHandle>{held});

    // A device never listed before is not even opened until it is listed.
    auto mouse = folder_->plug("/dev/input/event5", touchMouseDescription());
    touch_->flush();
    touch_->flush();
    EXPECT_FALSE(mouse->isOpen());
    EXPECT_EQ(frames_->count(), 4u);
    bridges_[0]->stop();
    bridges_[0]->start();
    mouse->play(s.slot(0).track(41).at(500, 300).report().lift().report().take());
    ASSERT_TRUE(frames_->waitForCount(6));
    touch_->flush();
    auto frames = frames_->values();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(idsOf(frames[4]), std::set<std::int32_t>{41});
    EXPECT_EQ(frames[4].deviceKind, TouchDeviceKind::magicMouse);
}

std::atomic<int> framesSeen{0};
std::int32_t countFrame(MultitouchDevice*, const std::byte*, std::int32_t, double, std::int32_t) {
    ++framesSeen;
    return 0;
}

Recorder<std::vector<test::Record>> packedFrames;
Recorder<std::vector<TouchContact>> decodedFrames;
std::int32_t recordPacked(MultitouchDevice*, const std::byte* records, std::int32_t count, double, std::int32_t) {
    packedFrames.add(test::records(records, count));
    return 0;
}
std::int32_t recordDecoded(MultitouchDevice*, const TouchContact* contacts, std::int32_t count, double, std::int32_t) {
    decodedFrames.add(std::vector<TouchContact>(contacts, contacts + count));
    return 0;
}

TEST_F(EvdevMultitouchTest, EachFrameGoesDecodedAndPackedWithTheSameContactsAndTheBridgeTakesItDecoded) {
    auto line = folder_->plug("/dev/input/event1", test::touchpadDescription());
    auto library = touch_->open();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->deliversDecodedFrames());
    auto device = library->createDeviceList()->at(0);
    library->registerContactFrameCallback(*device, &recordPacked);
    library->registerTouchFrameCallback(*device, &recordDecoded);
    library->registerTouchFrameCallback(*device, &recordDecoded);  // once is enough
    library->startDevice(*device);
    auto bridge = recordingBridge();
    bridge->start();

    TouchStream s;
    s.slot(0).track(3).at(250, 450).slot(1).track(4).at(600, 300).report(10ms).slot(0).x(300).slot(1).lift().report();
    line->play(s.take());
    ASSERT_TRUE(decodedFrames.waitForCount(2));
    ASSERT_TRUE(packedFrames.waitForCount(2));
    ASSERT_TRUE(frames_->waitForCount(2));
    touch_->flush();
    auto decoded = decodedFrames.values();
    auto packed = packedFrames.values();
    ASSERT_EQ(decoded.size(), 2u);
    ASSERT_EQ(packed.size(), 2u);
    for (std::size_t f = 0; f < 2; ++f) {
        ASSERT_EQ(decoded[f].size(), packed[f].size()) << "frame " << f;
        for (std::size_t i = 0; i < decoded[f].size(); ++i) {
            const TouchContact& d = decoded[f][i];
            const test::Record& p = packed[f][i];
            EXPECT_EQ(d.id, p.id);
            EXPECT_EQ(static_cast<std::int32_t>(rawValue(d.phase)), p.state);
            EXPECT_EQ(static_cast<float>(d.x), p.x);
            EXPECT_EQ(static_cast<float>(d.y), p.y);
            EXPECT_EQ(static_cast<float>(d.velocityX), p.velocityX);
            EXPECT_EQ(static_cast<float>(d.size), p.size);
        }
    }
    // The ended contact is in the decoded frame too; the bridge leaves it out, as it does reading records.
    EXPECT_EQ(decoded[1].back().phase, TouchPhase::breakTouch);
    EXPECT_EQ(idsOf(frames_->values()[1]), std::set<std::int32_t>{3});
    EXPECT_EQ(frames_->count(), 2u);  // one frame per report: the bridge did not take both forms
}

TEST(EvdevMultitouchLifetime, LettingGoOfEverythingWhileFramesFlowIsSafeInAnyOrder) {
    // Handles, libraries and the backend each keep what they need; whichever goes last takes the reader with it.
    for (int order = 0; order < 3; ++order) {
        auto folder = std::make_shared<FakeTouchpadDirectory>();
        auto line = folder->plug("/dev/input/event1", test::touchpadDescription());
        auto touch = std::make_shared<EvdevMultitouch>(folder);
        auto library = touch->open();
        ASSERT_NE(library, nullptr);
        auto device = library->createDeviceList()->at(0);
        library->registerContactFrameCallback(*device, &countFrame);
        library->startDevice(*device);
        const int before = framesSeen.load();
        TouchStream s;
        s.slot(0).track(1).at(1, 1).report();
        line->play(s.take());
        std::thread player([line, s]() mutable {
            for (int i = 0; i < 200; ++i) line->play(s.x(i % 1000).report(1ms).take());
        });
        cvn::test::eventually([&] { return framesSeen.load() != before; }, cvn::test::kRealTimeout);
        EXPECT_GT(framesSeen.load(), before);
        switch (order) {
            case 0:
                touch.reset(), library.reset(), device.reset();
                break;
            case 1:
                device.reset(), library.reset(), touch.reset();
                break;
            default:
                library.reset(), touch.reset(), device.reset();
                break;
        }
        player.join();
    }
}

}  // namespace
}  // namespace linux_backend
}  // namespace cvn
