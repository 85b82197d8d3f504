#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

SnippetItem snippet(std::string trigger, std::string title = "", bool enabled = true) {
    SnippetItem item;
    item.id = Uuid::random();
    item.trigger = std::move(trigger);
    item.title = title.empty() ? item.trigger : std::move(title);
    item.expansion = "expanded";
    item.isEnabled = enabled;
    return item;
}

TriggerRule sequenceRule(std::string name, std::string sequence, AppContext context = AppContext::global(),
                         bool enabled = true) {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::move(name);
    rule.isEnabled = enabled;
    rule.trigger = TriggerKind::keySequence(std::move(sequence));
    rule.context = std::move(context);
    return rule;
}

AppContext onlyInApp(std::string bundleID) {
    AppContext context;
    context.scope = AppContext::Scope::specificApps;
    context.bundleIdentifiers = {std::move(bundleID)};
    return context;
}

ContextSnapshot frontmost(std::string bundleID) {
    ContextSnapshot snapshot;
    snapshot.activeBundleID = std::move(bundleID);
    return snapshot;
}

// Code points of UTF-8 text, each typed as its own keystroke (as a dead key or a combining mark arrives).
std::vector<std::string> codePoints(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

class KeySequenceDetectorTest : public ::testing::Test {
protected:
    KeySequenceDetector detector;
    Duration now = 10s;

    // Types each code point 100 ms after the last; the result of the last keystroke.
    std::optional<KeySequenceMatch> type(const std::string& text) {
        std::optional<KeySequenceMatch> last;
        for (const auto& c : codePoints(text)) last = key(c);
        return last;
    }
    // Every hit while typing, in order.
    std::vector<KeySequenceMatch> typeAll(const std::string& text) {
        std::vector<KeySequenceMatch> hits;
        for (const auto& c : codePoints(text))
            if (auto hit = key(c)) hits.push_back(*hit);
        return hits;
    }
    std::optional<KeySequenceMatch> key(const std::string& text, Duration pause = 100ms) {
        now += pause;
        return detector.appendCharacter(text, now);
    }
    std::optional<KeySequenceMatch> backspace() { return key("\x08"); }
};

TEST_F(KeySequenceDetectorTest, LongestSnippetTriggerWinsAndEqualLengthsKeepListOrder) {
    auto dt = snippet("dt");
    auto semicolonDt = snippet(";dt");
    auto firstAb = snippet("ab", "first");
    auto secondAb = snippet("ab", "second");
    detector.update({}, {dt, semicolonDt, firstAb, secondAb}, {});

    EXPECT_EQ(type(";dt"), KeySequenceMatch::snippet(semicolonDt));
    EXPECT_EQ(type("xdt"), KeySequenceMatch::snippet(dt));
    EXPECT_EQ(type("ab"), KeySequenceMatch::snippet(firstAb));
}

TEST_F(KeySequenceDetectorTest, ShorterSnippetFiresAsSoonAsItIsTypedAndEmptiesTheBuffer) {
    auto shortOne = snippet(";d");
    detector.update({}, {snippet(";date"), shortOne}, {});
    auto hits = typeAll(";date");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], KeySequenceMatch::snippet(shortOne));
    EXPECT_EQ(hits[0].triggerLength(), 2u);
    EXPECT_EQ(detector.buffer(), "ate");
}

TEST_F(KeySequenceDetectorTest, RuleHitReportsItsLengthOnceAndEmptiesTheBuffer) {
    auto go = sequenceRule("go", ";go");
    detector.update({go}, {}, {});
    auto hit = type("x;go");
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, KeySequenceMatch::rule(go));
    EXPECT_EQ(hit->triggerLength(), 3u);
    EXPECT_EQ(detector.buffer(), "");
    EXPECT_FALSE(key("o"));
}

TEST_F(KeySequenceDetectorTest, SnippetsComeBeforeRulesAndRulesGoInListOrder) {
    auto same = snippet(";go");
    auto first = sequenceRule("first", ";go");
    auto second = sequenceRule("second", "go");
    detector.update({first, second}, {same}, {});
    EXPECT_EQ(type(";go"), KeySequenceMatch::snippet(same));

    // Without the snippet the first rule in the list wins, though the second's sequence also ends the buffer.
    detector.update({first, second}, {}, {});
    EXPECT_EQ(type(";go"), KeySequenceMatch::rule(first));
    detector.update({second, first}, {}, {});
    EXPECT_EQ(type(";go"), KeySequenceMatch::rule(second));
}

TEST_F(KeySequenceDetectorTest, RuleContextDecidesAndListOrderAloneBreaksTies) {
    auto scoped = sequenceRule("scoped", ";go", onlyInApp("org.gnome.Nautilus"));
    auto global = sequenceRule("global", ";go");
    detector.update({scoped, global}, {}, frontmost("org.gnome.Nautilus"));
    EXPECT_EQ(type(";go"), KeySequenceMatch::rule(scoped));
    detector.update({scoped, global}, {}, frontmost("firefox"));
    EXPECT_EQ(type(";go"), KeySequenceMatch::rule(global));
    // A global rule listed first wins even inside the scoped rule's application.
    detector.update({global, scoped}, {}, frontmost("org.gnome.Nautilus"));
    EXPECT_EQ(type(";go"), KeySequenceMatch::rule(global));
}

TEST(KeySequenceDetectorContext, InjectedMatcherDecidesAndRunsWithoutTheLock) {
    KeySequenceDetector* self = nullptr;
    std::vector<ContextSnapshot> asked;
    std::string bufferSeen;
    KeySequenceDetector detector([&](const AppContext&, const ContextSnapshot& snapshot) {
        asked.push_back(snapshot);
        bufferSeen = self->buffer();  // would deadlock if the detector held its lock here
        return snapshot.activeBundleID == std::optional<std::string>("allowed");
    });
    self = &detector;
    auto go = sequenceRule("go", ";go");
    // Snippets never ask the matcher: they fire in every application.
    auto sig = snippet(";sig");
    detector.update({go}, {sig}, frontmost("blocked"));

    EXPECT_EQ(detector.appendCharacter(";sig", 1s), KeySequenceMatch::snippet(sig));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(detector.appendCharacter(";go", 2s));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(bufferSeen, ";go");
    EXPECT_EQ(detector.buffer(), ";go");  // no hit, nothing emptied

    detector.update({go}, {}, frontmost("allowed"));
    EXPECT_EQ(detector.appendCharacter(";go", 3s), KeySequenceMatch::rule(go));
    EXPECT_EQ(asked.back(), frontmost("allowed"));
}

TEST_F(KeySequenceDetectorTest, PauseOfMoreThanThreeAndAHalfSecondsDiscardsTheBuffer) {
    struct Case {
        Duration pause;
        bool matches;
    };
    const std::vector<Case> cases = {
        {3600ms, false},
        {3500ms, true},
        {3500ms + 1ns, false},
        {3499ms, true},
    };
    auto go = sequenceRule("go", ";go");
    detector.update({go}, {}, {});
    for (const auto& c : cases) {
        detector.clear();
        type(";g");
        EXPECT_EQ(key("o", c.pause).has_value(), c.matches) << c.pause.count();
    }
}

TEST_F(KeySequenceDetectorTest, BackspaceRemovesOneWholeCharacterAndNeverMatches) {
    auto go = sequenceRule("go", ";go");
    auto thumbs = snippet("\U0001F44D\U0001F3FDok");
    detector.update({go}, {thumbs}, {});

    type(";gx");
    EXPECT_FALSE(backspace());
    EXPECT_EQ(detector.buffer(), ";g");
    EXPECT_EQ(key("o"), KeySequenceMatch::rule(go));

    // On an empty buffer a backspace does nothing.
    EXPECT_FALSE(backspace());
    EXPECT_EQ(detector.buffer(), "");

    // A thumb with a skin tone is one character: one backspace takes both code points.
    type("a\U0001F44D\U0001F3FD");
    backspace();
    EXPECT_EQ(detector.buffer(), "a");

    // A backspace that leaves a trigger at the end of the buffer does not fire it.
    detector.update({}, {}, {});
    detector.clear();
    type(";gox");
    detector.update({go}, {}, {});
    EXPECT_FALSE(backspace());
    EXPECT_EQ(detector.buffer(), ";go");
}

TEST_F(KeySequenceDetectorTest, AKeystrokeThatJoinsThePreviousCharacterBecomesPartOfIt) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::string held;  // composed
        std::string afterBackspace;
    };
    const std::vector<Case> cases = {
        {"letters", {"x", "a", "b"}, "xab", "xa"},
        {"accent after a letter", {"x", "e", "\u0301"}, "x\u00e9", "x"},
        {"line feed after a carriage return", {"x", "\r", "\n"}, "x\r\n", "x"},
        {"digit after a number sign", {"x", "\u0600", "1"}, "x\u06001", "x"},
        {"letter after an accented one", {"x", "\u00e9", "a"}, "x\u00e9a", "x\u00e9"},
        {"several letters at once", {"x", "ab", "cd"}, "xabcd", "xabc"},
    };
    for (const auto& c : cases) {
        detector.clear();
        for (const auto& k : c.keys) key(k);
        EXPECT_EQ(detector.buffer(), c.held) << c.name;
        backspace();
        EXPECT_EQ(detector.buffer(), c.afterBackspace) << c.name;
    }

    // A trigger that ends in such a character matches only once it is whole.
    auto numbered = sequenceRule("number", ";\u06001");
    auto crlf = snippet("ok\r\n");
    detector.update({numbered}, {crlf}, {});
    detector.clear();
    EXPECT_FALSE(key(";"));
    EXPECT_FALSE(key("\u0600"));
    EXPECT_EQ(key("1"), KeySequenceMatch::rule(numbered));
    EXPECT_FALSE(type("ok\r"));
    EXPECT_EQ(key("\n"), KeySequenceMatch::snippet(crlf));
}

TEST_F(KeySequenceDetectorTest, ASharedRuleSetServesWithoutACopy) {
    auto go = sequenceRule("go", ";go", onlyInApp("a"));
    auto other = sequenceRule("other", ";go");
    const RuleSet rules({go, other});
    detector.updateRuleSet(rules, {}, frontmost("b"));
    EXPECT_EQ(type(";go"), KeySequenceMatch::rule(other));
    detector.updateRuleSet(rules, {}, frontmost("a"));
    EXPECT_EQ(type(";go"), KeySequenceMatch::rule(go));
}

TEST_F(KeySequenceDetectorTest, BufferKeepsTheLastFortyEightCharacters) {
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += static_cast<char>('a' + i % 26);
    type(sixty);
    EXPECT_EQ(detector.buffer(), sixty.substr(12));

    // Measured in user-perceived characters, not bytes or code points.
    detector.clear();
    std::string thumbs;
    for (int i = 0; i < 50; ++i) thumbs += "\U0001F44D\U0001F3FD";
    type(thumbs);
    EXPECT_EQ(unicode::graphemeCount(detector.buffer()), 48u);

    // A sequence of 48 characters can still match; one of 49 never can.
    std::string fortyEight(48, 'q');
    std::string fortyNine(49, 'w');
    auto longest = sequenceRule("48", fortyEight);
    auto tooLong = sequenceRule("49", fortyNine);
    detector.update({longest, tooLong}, {}, {});
    detector.clear();
    EXPECT_EQ(type("x" + fortyEight), KeySequenceMatch::rule(longest));
    EXPECT_FALSE(type("x" + fortyNine));
    // Typed in one piece, the text is cut to its end before matching too.
    EXPECT_FALSE(key(fortyNine));
}

TEST_F(KeySequenceDetectorTest, SuppressedKeystrokesAreNeitherBufferedMatchedNorTimed) {
    auto go = sequenceRule("go", ";go");
    detector.update({go}, {}, {});
    EXPECT_FALSE(detector.appendCharacter(";g", 10s));
    detector.setSuppressed(true);
    EXPECT_TRUE(detector.isSuppressed());
    EXPECT_FALSE(detector.appendCharacter("o", 11s));
    EXPECT_EQ(detector.buffer(), ";g");
    detector.setSuppressed(false);
    // Had the suppressed keystroke at 11 s counted, this one at 14 s would be within the pause.
    EXPECT_FALSE(detector.appendCharacter("o", 14s));
    EXPECT_EQ(detector.buffer(), "o");
}

TEST_F(KeySequenceDetectorTest, SecureInputHoldsOnItsOwnBesideTheSuppression) {
    auto go = sequenceRule("go", ";go");
    detector.update({go}, {}, {});
    EXPECT_FALSE(detector.appendCharacter(";g", 10s));
    detector.setSecureInputActive(true);
    EXPECT_TRUE(detector.isSecureInputActive());
    EXPECT_FALSE(detector.isSuppressed());
    EXPECT_FALSE(detector.appendCharacter("o", 10s));
    EXPECT_EQ(detector.buffer(), ";g");

    // An expansion's suppression ending while the password field still has the keys does not lift the hold.
    detector.setSuppressed(true);
    detector.setSuppressed(false);
    EXPECT_TRUE(detector.isSecureInputActive());
    EXPECT_FALSE(detector.appendCharacter("o", 11s));
    EXPECT_EQ(detector.buffer(), ";g");

    // Nor does the hold's end lift a suppression still on.
    detector.setSuppressed(true);
    detector.setSecureInputActive(false);
    EXPECT_FALSE(detector.appendCharacter("o", 11s));
    detector.setSuppressed(false);

    // Nothing typed while held counted, so the pause is measured from the last keystroke before it.
    EXPECT_EQ(detector.appendCharacter("o", 12s), KeySequenceMatch::rule(go));
}

TEST_F(KeySequenceDetectorTest, TheProgramsOwnTextFieldHoldsOnItsOwnBesideThePasswordHold) {
    auto go = sequenceRule("go", ";;go");
    auto sig = snippet(";sig", "Best");
    detector.update({go}, {sig}, {});
    detector.setOwnTextFieldActive(true);
    EXPECT_TRUE(detector.isOwnTextFieldActive());
    for (const char* typed : {";", ";", "g", "o"}) EXPECT_FALSE(detector.appendCharacter(typed, 10s));
    for (const char* typed : {";", "s", "i", "g"}) EXPECT_FALSE(detector.appendCharacter(typed, 10s));
    EXPECT_EQ(detector.buffer(), "");

    // The password hold ending does not lift it, nor does it lift the password hold.
    detector.setSecureInputActive(true);
    detector.setSecureInputActive(false);
    EXPECT_FALSE(detector.appendCharacter(";", 10s));
    detector.setSecureInputActive(true);
    detector.setOwnTextFieldActive(false);
    EXPECT_FALSE(detector.appendCharacter(";", 10s));
    detector.setSecureInputActive(false);

    for (const char* typed : {";", ";", "g"}) EXPECT_FALSE(detector.appendCharacter(typed, 11s));
    EXPECT_EQ(detector.appendCharacter("o", 11s), KeySequenceMatch::rule(go));
}

TEST_F(KeySequenceDetectorTest, CanonicallyEquivalentSpellingsMatchButCaseMatters) {
    struct Case {
        std::string trigger;
        std::string typed;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"caf\u00e9", "cafe\u0301", true},  // precomposed trigger, accent typed as a combining mark
        {"cafe\u0301", "caf\u00e9", true},  // decomposed trigger, precomposed letter typed
        {"caf\u00e9", "caf\u00e9", true},  {"caf\u00e9", "CAF\u00c9", false},
        {"e", "e\u0301", false},           // the last character is é, not e
        {"\uac00", "\u1100\u1161", true},  // a Hangul syllable typed as its jamo
    };
    for (const auto& c : cases) {
        auto item = snippet(c.trigger);
        detector.update({}, {item}, {});
        detector.clear();
        auto hit = type("x" + c.typed);
        EXPECT_EQ(hit.has_value(), c.matches) << c.trigger;
        if (hit) {
            EXPECT_EQ(hit->triggerLength(), unicode::graphemeCount(c.trigger));
        }
    }
    // The same holds for rule sequences.
    auto rule = sequenceRule("accent", ";\u00e9");
    detector.update({rule}, {}, {});
    EXPECT_EQ(type(";e\u0301"), KeySequenceMatch::rule(rule));
}

TEST_F(KeySequenceDetectorTest, DisabledAndOtherTriggersAreDroppedAndUpdatesKeepTheBuffer) {
    auto disabledRule = sequenceRule("off", ";off", AppContext::global(), false);
    auto disabledSnippet = snippet(";nope", "", false);
    auto emptySnippet = snippet("");
    TriggerRule shortcut = sequenceRule("chord", "");
    shortcut.trigger = TriggerKind::keyboardShortcut({15, CVNModifierFlags::command, "R", KeyPressMode::singlePress});
    auto emptySequence = sequenceRule("empty", "");
    detector.update({disabledRule, shortcut, emptySequence}, {disabledSnippet, emptySnippet}, {});
    EXPECT_FALSE(type(";off"));
    EXPECT_FALSE(type(";nope"));

    auto go = sequenceRule("go", ";go");
    auto gz = sequenceRule("gz", ";gz");
    detector.clear();
    detector.update({go}, {}, {});
    type(";g");
    detector.update({gz}, {}, {});  // takes effect at the next keystroke, the typed ";g" kept
    EXPECT_EQ(detector.buffer(), ";g");
    EXPECT_EQ(key("z"), KeySequenceMatch::rule(gz));
    EXPECT_FALSE(type(";go"));
}

TEST(KeySequenceMatchLength, RuleOfAnotherKindHasNoLength) {
    TriggerRule rule = sequenceRule("chord", "");
    rule.trigger = TriggerKind::keyboardShortcut({15, CVNModifierFlags::command, "R", KeyPressMode::singlePress});
    EXPECT_EQ(KeySequenceMatch::rule(rule).triggerLength(), 0u);
    EXPECT_EQ(KeySequenceMatch::rule(sequenceRule("g", "\u00e7a\u0301")).triggerLength(), 2u);
}

// A stress for the thread checker: the main thread's updates and suppression may win every race, so only what holds
// under any interleaving is asserted. That a hit gets through between them is the next test's.
TEST(KeySequenceDetectorThreads, TapThreadTypesWhileTheMainThreadUpdatesAndSuppresses) {
    KeySequenceDetector detector;
    auto go = sequenceRule("go", ";go");
    auto sig = snippet(";sig");
    detector.update({go}, {sig}, {});

    std::atomic<bool> typing{true};
    std::atomic<int> strayHits{0};
    std::atomic<int> hits{0};
    std::thread tap([&] {
        Duration t = 1s;
        for (int round = 0; round < 2000; ++round) {
            for (const char* piece : {";", "g", "o", "x", "\x08", ";sig"}) {
                t += 1ms;
                auto hit = detector.appendCharacter(piece, t);
                if (!hit) continue;
                hits.fetch_add(1);
                // Only the piece that completes a trigger can be a hit, and only of that trigger.
                const bool expected = (std::string_view(piece) == "o" && *hit == KeySequenceMatch::rule(go)) ||
                                      (std::string_view(piece) == ";sig" && *hit == KeySequenceMatch::snippet(sig));
                if (!expected) strayHits.fetch_add(1);
            }
            if (round % 50 == 0) detector.clear();
        }
        typing = false;
    });
    int updates = 0;
    while (typing) {
        detector.update({go}, {sig}, frontmost(updates % 2 ? "a" : "b"));
        detector.setSuppressed(updates % 3 == 0);
        ++updates;
    }
    tap.join();
    EXPECT_EQ(strayHits.load(), 0);
    EXPECT_LE(hits.load(), 2 * 2000);  // at most one rule and one snippet hit per round
    EXPECT_LE(unicode::graphemeCount(detector.buffer()), KeySequenceDetector::kMaxBufferLength);

    // Once the main thread is done, the detector answers as if nothing had happened meanwhile.
    detector.setSuppressed(false);
    detector.clear();
    EXPECT_FALSE(detector.appendCharacter(";g", 100s));
    EXPECT_EQ(detector.appendCharacter("o", 100s), KeySequenceMatch::rule(go));
    EXPECT_EQ(detector.appendCharacter(";sig", 100s), KeySequenceMatch::snippet(sig));
}

// The interleavings the stress may or may not meet, one by one: an update or a suppression between keystrokes lets
// a hit through once it is over, and a keystroke or clear that comes while a hit's context is tested wins over it.
TEST(KeySequenceDetectorThreads, HitsGetThroughBetweenTheMainThreadsChanges) {
    auto go = sequenceRule("go", ";go", onlyInApp("a"));
    std::function<void()> whileTesting;
    KeySequenceDetector detector([&](const AppContext& context, const ContextSnapshot& snapshot) {
        if (whileTesting) std::exchange(whileTesting, nullptr)();
        return defaultContextMatch(context, snapshot);
    });
    detector.update({go}, {}, frontmost("a"));

    // An update between the keystrokes keeps the typed text.
    EXPECT_FALSE(detector.appendCharacter(";g", 1s));
    detector.update({go}, {}, frontmost("a"));
    EXPECT_EQ(detector.appendCharacter("o", 1s), KeySequenceMatch::rule(go));

    // A suppression between them drops only the keystroke made while it held.
    EXPECT_FALSE(detector.appendCharacter(";g", 2s));
    detector.setSuppressed(true);
    EXPECT_FALSE(detector.appendCharacter("o", 2s));
    detector.setSuppressed(false);
    EXPECT_EQ(detector.appendCharacter("o", 2s), KeySequenceMatch::rule(go));

    // A context update that leaves the rule's application makes it miss; going back makes it hit.
    detector.update({go}, {}, frontmost("b"));
    EXPECT_FALSE(detector.appendCharacter(";go", 3s));
    detector.update({go}, {}, frontmost("a"));
    EXPECT_EQ(detector.appendCharacter(";go", 3s), KeySequenceMatch::rule(go));

    // A keystroke, or a clear, made while the context is tested owns the buffer: the stale hit is dropped and the
    // later keystroke is kept.
    whileTesting = [&] { EXPECT_FALSE(detector.appendCharacter("z", 4s)); };
    EXPECT_FALSE(detector.appendCharacter(";go", 4s));
    EXPECT_EQ(detector.buffer(), ";goz");
    detector.clear();
    whileTesting = [&] { detector.clear(); };
    EXPECT_FALSE(detector.appendCharacter(";go", 5s));
    EXPECT_EQ(detector.buffer(), "");
    // With nothing in between, the same keystrokes hit.
    EXPECT_EQ(detector.appendCharacter(";go", 6s), KeySequenceMatch::rule(go));
}

}  // namespace
}  // namespace cvn

namespace cvn {
namespace {

// The detector's default context test is the input layer's matcher, title patterns included.
TEST(KeySequenceDetectorDefaults, WindowTitlePatternsAreEvaluated) {
    KeySequenceDetector detector;
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = "in reports only";
    rule.trigger = TriggerKind::keySequence("xq");
    rule.context.windowTitleRegex = "^Report";
    ContextSnapshot snapshot;
    snapshot.windowTitle = "Report 2026";
    detector.update({rule}, {}, snapshot);
    detector.appendCharacter("x", std::chrono::seconds(1));
    EXPECT_TRUE(detector.appendCharacter("q", std::chrono::seconds(1)).has_value());
    snapshot.windowTitle = "Notes";
    detector.update({rule}, {}, snapshot);
    detector.appendCharacter("x", std::chrono::seconds(2));
    EXPECT_FALSE(detector.appendCharacter("q", std::chrono::seconds(2)).has_value());
}

}  // namespace
}  // namespace cvn
