#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Foundation/VirtualClock.hpp"
#include "CVNKit/Input/HyperKeyEngine.hpp"
#include "InputTestSupport.hpp"
#include "Platform/Simulated/SimulatedInput.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::keyEvent;
using test::kKeyA;
using test::kKeyCapsLock;
using test::kKeyEscape;
using test::kKeyF18;
using test::kKeyShift;

constexpr auto kDown = InputEventType::keyDown;
constexpr auto kUp = InputEventType::keyUp;
constexpr auto kFlags = InputEventType::flagsChanged;

HyperKeyConfig enabled(std::uint16_t source = kKeyCapsLock, bool escape = true) {
    return HyperKeyConfig{true, source, escape};
}

class HyperKeyEngineTest : public ::testing::Test {
protected:
    void SetUp() override { hyper.updateConfig(enabled()); }

    TapVerdict send(InputEventType type, std::uint16_t key, std::uint64_t flags = 0) {
        last = keyEvent(type, key, flags);
        return hyper.processEvent(last);
    }
    // The Escapes that reached the system: key down and up, each with its tag.
    std::vector<std::pair<InputEventType, std::int64_t>> escapes() {
        input.settle();
        std::vector<std::pair<InputEventType, std::int64_t>> out;
        for (const auto& e : input.systemEvents())
            if (e.keyCode == kKeyEscape) out.emplace_back(e.type, e.sourceUserData);
        return out;
    }

    VirtualClock clock;
    sim::SimulatedInput input;
    HyperKeyEngine hyper{input, clock};
    InputEvent last;
};

// The verdicts of one decision for each kind of press, with the source key and Escape settings.
struct HyperStep {
    InputEventType type;
    std::uint16_t key;
    Duration after;  // virtual time before this event
    HyperKeyVerdict verdict;
};
struct HyperScenario {
    const char* name;
    HyperKeyConfig config;
    std::vector<HyperStep> steps;
};

class HyperVerdicts : public HyperKeyEngineTest, public ::testing::WithParamInterface<HyperScenario> {};

TEST_P(HyperVerdicts, DecideEachEvent) {
    const HyperScenario& scenario = GetParam();
    hyper.updateConfig(scenario.config);
    for (const HyperStep& step : scenario.steps) {
        clock.advance(step.after);
        EXPECT_EQ(hyper.decide(step.type, step.key), step.verdict)
            << "event " << static_cast<int>(step.type) << " key " << step.key;
    }
    EXPECT_FALSE(hyper.isHyperActive());
}

constexpr auto kPass = HyperKeyVerdict::pass;
constexpr auto kSwallow = HyperKeyVerdict::swallow;
constexpr auto kAdd = HyperKeyVerdict::addHyperFlags;
constexpr auto kEscape = HyperKeyVerdict::sendEscape;

INSTANTIATE_TEST_SUITE_P(
    Scenarios, HyperVerdicts,
    ::testing::Values(
        HyperScenario{"TapSendsEscape",
                      enabled(),
                      {{kFlags, kKeyCapsLock, 0ms, kSwallow}, {kFlags, kKeyCapsLock, 100ms, kEscape}}},
        HyperScenario{"TapJustBelowTheLimit",
                      enabled(),
                      {{kFlags, kKeyCapsLock, 0ms, kSwallow}, {kFlags, kKeyCapsLock, 249ms, kEscape}}},
        HyperScenario{"ReleaseAtTheLimitIsAHold",
                      enabled(),
                      {{kFlags, kKeyCapsLock, 0ms, kSwallow}, {kFlags, kKeyCapsLock, 250ms, kSwallow}}},
        HyperScenario{"TapWithoutEscape",
                      enabled(kKeyCapsLock, false),
                      {{kFlags, kKeyCapsLock, 0ms, kSwallow}, {kFlags, kKeyCapsLock, 100ms, kSwallow}}},
        HyperScenario{
            "HoldAlone", enabled(), {{kFlags, kKeyCapsLock, 0ms, kSwallow}, {kFlags, kKeyCapsLock, 300ms, kSwallow}}},
        HyperScenario{"ChordAddsFlagsAndCancelsTheTap",
                      enabled(),
                      {{kFlags, kKeyCapsLock, 0ms, kSwallow},
                       {kDown, kKeyA, 20ms, kAdd},
                       {kUp, kKeyA, 20ms, kAdd},
                       {kFlags, kKeyCapsLock, 20ms, kSwallow}}},
        HyperScenario{"OtherModifiersAreNoChord",
                      enabled(),
                      {{kFlags, kKeyCapsLock, 0ms, kSwallow},
                       {kFlags, kKeyShift, 20ms, kPass},
                       {kFlags, kKeyShift, 20ms, kPass},
                       {kFlags, kKeyCapsLock, 20ms, kEscape}}},
        HyperScenario{"KeysWhileNotHeldPass", enabled(), {{kDown, kKeyA, 0ms, kPass}, {kUp, kKeyA, 0ms, kPass}}},
        HyperScenario{"AnotherSourceKeyWithKeyDownAndUp",
                      enabled(kKeyF18),
                      {{kDown, kKeyF18, 0ms, kSwallow},
                       {kDown, kKeyF18, 50ms, kSwallow},
                       {kUp, kKeyF18, 50ms, kEscape},
                       {kFlags, kKeyCapsLock, 10ms, kPass}}},
        HyperScenario{"AnotherSourceKeyHeldWithAChord",
                      enabled(kKeyF18, true),
                      {{kDown, kKeyF18, 0ms, kSwallow}, {kDown, kKeyA, 50ms, kAdd}, {kUp, kKeyF18, 50ms, kSwallow}}},
        HyperScenario{
            "Disabled", HyperKeyConfig{}, {{kFlags, kKeyCapsLock, 0ms, kPass}, {kFlags, kKeyCapsLock, 50ms, kPass}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HyperKeyEngineTest, ATapPostsOneEscapeDownAndUpTaggedAndSwallowsTheSourceKey) {
    EXPECT_EQ(send(kFlags, kKeyCapsLock, EventFlags::capsLock), TapVerdict::swallow);
    EXPECT_TRUE(hyper.isHyperActive());
    clock.advance(100ms);
    EXPECT_EQ(send(kFlags, kKeyCapsLock, EventFlags::capsLock), TapVerdict::swallow);
    const std::vector<std::pair<InputEventType, std::int64_t>> expected = {{kDown, EventTags::hyperKey},
                                                                           {kUp, EventTags::hyperKey}};
    EXPECT_EQ(escapes(), expected);
    EXPECT_EQ(EventTags::hyperKey, 0x43564E48);
}

TEST_F(HyperKeyEngineTest, WithoutEscapeOnTapNothingIsPosted) {
    hyper.updateConfig(enabled(kKeyCapsLock, false));
    EXPECT_EQ(send(kFlags, kKeyCapsLock), TapVerdict::swallow);
    EXPECT_EQ(send(kFlags, kKeyCapsLock), TapVerdict::swallow);
    EXPECT_TRUE(escapes().empty());
    EXPECT_TRUE(input.postedEvents().empty());
}

TEST_F(HyperKeyEngineTest, KeysPressedWhileHeldCarryTheFourModifiers) {
    send(kFlags, kKeyCapsLock);
    EXPECT_EQ(send(kDown, kKeyA, EventFlags::shift), TapVerdict::passChanged);
    EXPECT_EQ(last.flags(), EventFlags::shift | HyperKeyEngine::kHyperFlags);
    EXPECT_EQ(CVNModifierFlags::fromCGEventFlags(last.flags()), CVNModifierFlags::hyper | CVNModifierFlags::shift);
    EXPECT_EQ(send(kUp, kKeyA), TapVerdict::passChanged);
    EXPECT_EQ(last.flags(), 0x1E0000u);
    EXPECT_EQ(send(kFlags, kKeyCapsLock), TapVerdict::swallow);
    EXPECT_TRUE(escapes().empty());
    // Released, other keys are left alone.
    EXPECT_EQ(send(kDown, kKeyA), TapVerdict::pass);
    EXPECT_EQ(last.flags(), 0u);
}

TEST_F(HyperKeyEngineTest, TheProgramsOwnTaggedEventsAndNonKeyEventsPassUntouched) {
    send(kFlags, kKeyCapsLock);
    InputEvent own = keyEvent(kDown, kKeyEscape);
    own.sourceUserData = EventTags::hyperKey;
    EXPECT_EQ(hyper.processEvent(own), TapVerdict::pass);
    EXPECT_EQ(own.flags(), 0u);
    InputEvent click;
    click.type = InputEventType::leftMouseDown;
    EXPECT_EQ(hyper.processEvent(click), TapVerdict::pass);
    // Neither counted as a chord: the release is still a tap.
    EXPECT_EQ(send(kFlags, kKeyCapsLock), TapVerdict::swallow);
    EXPECT_EQ(escapes().size(), 2u);
}

TEST_F(HyperKeyEngineTest, DisablingEndsAHoldAndDisabledEventsPass) {
    send(kFlags, kKeyCapsLock);
    ASSERT_TRUE(hyper.isHyperActive());
    hyper.updateConfig(HyperKeyConfig{});
    EXPECT_FALSE(hyper.isHyperActive());
    EXPECT_EQ(send(kDown, kKeyA), TapVerdict::pass);
    EXPECT_EQ(send(kFlags, kKeyCapsLock, EventFlags::capsLock), TapVerdict::pass);
    EXPECT_EQ(last.flags(), EventFlags::capsLock);
    EXPECT_TRUE(hyper.interest().empty());
    hyper.updateConfig(enabled(kKeyF18));
    EXPECT_EQ(hyper.interest(), std::vector<InterestItem>{InterestItem::key(kKeyF18)});
}

TEST_F(HyperKeyEngineTest, AMissedReleaseEndsAtTheSourceKeysNextEvent) {
    send(kFlags, kKeyCapsLock);
    clock.advance(10s);
    EXPECT_EQ(send(kDown, kKeyA), TapVerdict::passChanged);
    EXPECT_EQ(send(kFlags, kKeyCapsLock), TapVerdict::swallow);
    EXPECT_FALSE(hyper.isHyperActive());
}

// On a desktop that cannot change events in flight, keys pressed while the Hyper key is held are swallowed and
// posted again with the modifiers, tagged; the tagged copy then passes the Hyper step untouched.
class HyperKeyOnX11 : public ::testing::Test {
protected:
    void start(bool sourceKeyTaken) {
        hyper.updateConfig(enabled());
        if (!sourceKeyTaken) input.holdForOtherProgram(InterestItem::key(kKeyCapsLock));
        auto created = input.createTap(kEveryInputEvent, [this](InputEvent& e) { return hyper.processEvent(e); });
        ASSERT_TRUE(created.ok());
        tap = std::move(*created);
        auto answers = tap->setInterest(hyper.interest());
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].granted, sourceKeyTaken);
    }
    std::vector<InputEvent> keysReachingTheSystem() {
        std::vector<InputEvent> keys;
        for (const auto& e : input.systemEvents())
            if (e.type != kFlags) keys.push_back(e);
        return keys;
    }

    VirtualClock clock;
    sim::SimulatedInput input{sim::SimulatedTapMode::x11};
    HyperKeyEngine hyper{input, clock};
    std::unique_ptr<ActiveTap> tap;
};

TEST_F(HyperKeyOnX11, HeldChordsArePostedAgainWithTheModifiers) {
    start(true);
    input.keyDown(kKeyCapsLock);
    input.typeKey(kKeyA);
    input.keyUp(kKeyCapsLock);
    auto keys = keysReachingTheSystem();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].type, kDown);
    // Caps lock's own state comes along: the source key toggled it as it went down.
    EXPECT_EQ(keys[0].flags(), EventFlags::capsLock | HyperKeyEngine::kHyperFlags);
    EXPECT_TRUE(keys[0].hasTag(EventTags::hyperKey));
    EXPECT_EQ(keys[1].type, kUp);
    EXPECT_EQ(keys[1].flags(), EventFlags::capsLock | HyperKeyEngine::kHyperFlags);
    EXPECT_EQ(input.refusedSwallowCount(), 0u);
    EXPECT_EQ(input.refusedChangeCount(), 0u);
}

TEST_F(HyperKeyOnX11, ATapStillSendsEscape) {
    start(true);
    input.keyDown(kKeyCapsLock);
    clock.advance(50ms);
    input.keyUp(kKeyCapsLock);
    auto keys = keysReachingTheSystem();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].keyCode, kKeyEscape);
    EXPECT_EQ(input.systemEvents().size(), 2u);  // caps lock itself was held back
}

TEST_F(HyperKeyOnX11, ASourceKeyAnotherProgramHoldsStillWorksForRulesButTheKeysGoThroughPlain) {
    start(false);
    input.keyDown(kKeyCapsLock);
    EXPECT_TRUE(hyper.isHyperActive());  // rules still see Hyper chords
    input.typeKey(kKeyA);
    input.keyUp(kKeyCapsLock);
    auto keys = keysReachingTheSystem();
    ASSERT_EQ(keys.size(), 2u);  // A down and up, plain
    EXPECT_EQ(keys[0].flags() & HyperKeyEngine::kHyperFlags, 0u);
    EXPECT_FALSE(keys[0].hasTag(EventTags::hyperKey));
    // Caps lock reached the system too: it toggles there.
    EXPECT_EQ(input.refusedSwallowCount(), 2u);
}

// A poster whose key-up posts fail as often as the test says; it keeps every attempt.
class FlakyPoster final : public InputTap {
public:
    struct Attempt {
        std::uint16_t keyCode;
        bool isKeyDown;
        bool ok;
        bool operator==(const Attempt&) const = default;
    };

    InputTapCapabilities capabilities() const override { return {}; }
    Result<std::unique_ptr<ActiveTap>> createTap(InputEventMask, TapCallback) override {
        return fail(kInputTapErrorDomain, static_cast<std::int64_t>(InputTapErrorCode::unavailable), "no tap");
    }
    Status postKeyboard(const KeyboardPost& post) override {
        const bool ok = post.isKeyDown || failingUps == 0;
        if (!post.isKeyDown && failingUps > 0) --failingUps;
        attempts.push_back({post.keyCode, post.isKeyDown, ok});
        EXPECT_EQ(post.tag, EventTags::hyperKey);
        if (ok) return {};
        return fail(kInputTapErrorDomain, static_cast<std::int64_t>(InputTapErrorCode::unavailable), "output lost");
    }
    Status postMouse(const MousePost&) override { return {}; }
    Status postScroll(const ScrollPost&) override { return {}; }

    int failingUps = 0;
    std::vector<Attempt> attempts;
};

TEST(HyperKeyEscapeRelease, AFailedKeyUpIsTriedOnceMoreThenReportedAndEverythingHeldIsReleased) {
    using A = FlakyPoster::Attempt;
    struct Case {
        const char* name;
        int failingUps;
        bool holdACopy;  // a chord copy the engine posted down before the tap
        bool sent;
        bool reported;
        std::vector<A> attempts;
    };
    const Case cases[] = {
        {"the up goes through", 0, false, true, false, {{kKeyEscape, true, true}, {kKeyEscape, false, true}}},
        {"the retry goes through",
         1,
         false,
         true,
         false,
         {{kKeyEscape, true, true}, {kKeyEscape, false, false}, {kKeyEscape, false, true}}},
        {"both fail: everything held is let go",
         2,
         true,
         false,
         true,
         {{kKeyA, true, true},
          {kKeyEscape, true, true},
          {kKeyEscape, false, false},
          {kKeyEscape, false, false},
          {kKeyEscape, false, true},
          {kKeyA, false, true}}},
        {"nothing can be released",
         10,
         false,
         false,
         true,
         {{kKeyEscape, true, true},
          {kKeyEscape, false, false},
          {kKeyEscape, false, false},
          {kKeyEscape, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        FlakyPoster poster;
        HyperKeyEngine hyper(poster, clock);
        hyper.updateConfig(enabled());
        std::vector<Error> reports;
        hyper.setFailureReporter([&](const Error& e) { reports.push_back(e); });
        if (c.holdACopy) {
            // On a desktop that cannot change events in flight, a chord key goes again as a posted copy.
            InputEvent a = keyEvent(kDown, kKeyA);
            a.canChange = false;
            EXPECT_EQ(hyper.apply(HyperKeyVerdict::addHyperFlags, a), TapVerdict::swallow);
        }
        poster.failingUps = c.failingUps;
        EXPECT_EQ(hyper.postEscape(), c.sent);
        EXPECT_EQ(poster.attempts, c.attempts);
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(reports[0].domain, kHyperKeyErrorDomain);
            EXPECT_NE(reports[0].description.find("Escape"), std::string::npos);
        }
        if (c.failingUps < 3) {
            EXPECT_TRUE(hyper.keysHeldDown().empty());
        }
    }
}

TEST(HyperKeyEscapeRelease, ATapWhoseEscapeCannotBeReleasedStillSwallowsTheSourceKey) {
    VirtualClock clock;
    FlakyPoster poster;
    HyperKeyEngine hyper(poster, clock);
    hyper.updateConfig(enabled());
    int reports = 0;
    hyper.setFailureReporter([&](const Error&) { ++reports; });
    poster.failingUps = 2;
    InputEvent caps = keyEvent(kFlags, kKeyCapsLock);
    EXPECT_EQ(hyper.processEvent(caps), TapVerdict::swallow);
    clock.advance(50ms);
    EXPECT_EQ(hyper.processEvent(caps), TapVerdict::swallow);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(hyper.keysHeldDown().empty());
    EXPECT_FALSE(hyper.isHyperActive());
}

}  // namespace
}  // namespace cvn
