#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CVNKit/Foundation/LocalCalendar.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"
#include "CVNKit/Models/SnippetItem.hpp"
#include "CVNKit/Platform/InputEvent.hpp"
#include "CVNKit/Services/Clipboard/SnippetExpander.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

// 2026-12-19 21:30:05 UTC: already the 20th in Istanbul (UTC+3).
const Date kEvening = Date(std::chrono::seconds(1797715805));

struct Expansion {
    LocalCalendar istanbul{"Europe/Istanbul"};
    int uuidCalls = 0;

    std::string operator()(std::string_view text, std::optional<std::string> locale = "en_US",
                           std::optional<std::string> clipboard = std::nullopt) {
        return SnippetExpander::expand(text, kEvening, clipboard, {.locale = locale, .calendar = &istanbul}, [this] {
            ++uuidCalls;
            return "UUID-" + std::to_string(uuidCalls);
        });
    }
};

TEST(SnippetExpander, PlaceholdersAreFilledInTheirOrderAndOthersStay) {
    struct Case {
        std::string text;
        std::optional<std::string> clipboard;
        std::string expected;
        int uuidCalls;
    };
    for (const auto& c : std::vector<Case>{
             {"plain text", std::nullopt, "plain text", 0},
             {"{{uuid}} and {{uuid}}", std::nullopt, "UUID-1 and UUID-1", 1},
             {"{{Date}} {{ date }} {{date}", std::nullopt, "{{Date}} {{ date }} {{date}", 0},
             {"[{{clipboard}}]", std::nullopt, "[]", 0},
             // Placeholders inside the clipboard text are not filled.
             {"{{clipboard}}!", "{{date}} {{uuid}}", "{{date}} {{uuid}}!", 0},
             {"{{isoDate}} {{time}}", std::nullopt, "2026-12-20 00:30", 0},
             {"{{date}}", std::nullopt, "Dec 20, 2026", 0},
         }) {
        SCOPED_TRACE(c.text);
        Expansion expand;
        EXPECT_EQ(expand(c.text, "en_US", c.clipboard), c.expected);
        EXPECT_EQ(expand.uuidCalls, c.uuidCalls);
    }
}

TEST(SnippetExpander, TheIsoDateIgnoresTheLocaleAndTheOthersFollowIt) {
    Expansion expand;
    EXPECT_EQ(expand("{{isoDate}}", "ar_EG"), "2026-12-20");
    EXPECT_EQ(expand("{{date}}", "tr-TR"), "20 Ara 2026");
    EXPECT_EQ(expand("{{time}}", "tr_TR"), "00:30");
    // Arabic digits in a locale that writes them.
    EXPECT_NE(expand("{{time}}", "ar_EG"), "00:30");
    // No locale: the neutral form.
    EXPECT_EQ(expand("{{date}}", std::nullopt), expand("{{date}}", "en_US_POSIX"));
}

TEST(SnippetExpander, TheDefaultProviderGivesAnUpperCaseUuid) {
    std::string text = SnippetExpander::expand("{{uuid}}", kEvening, std::nullopt, {.locale = "en_US"});
    auto parsed = Uuid::parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->string(), text);
}

struct Desk {
    ManualExecutor executor;
    sim::SimulatedDesktop desktop{executor};
    KeySequenceDetector detector;
    LocalCalendar utc{"Etc/UTC"};

    std::vector<InputEvent> posted() { return desktop.input().postedEvents(); }
    void expand(const SnippetItem& snippet) {
        SnippetExpander::performExpansion(snippet, detector, desktop.input(), desktop.pasteboard(),
                                          desktop.workspace(), executor, {.locale = "en_US", .calendar = &utc});
    }
    // Types the text character by character; the hit of the last one.
    std::optional<KeySequenceMatch> type(std::string_view text) {
        std::optional<KeySequenceMatch> hit;
        auto starts = unicode::graphemeStarts(text);
        for (std::size_t i = 0; i < starts.size(); ++i) {
            std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
            hit = detector.appendCharacter(text.substr(starts[i], end - starts[i]),
                                           executor.clock().now(ClockKind::monotonic));
        }
        return hit;
    }
};

TEST(SnippetExpander, ATriggerIsErasedByGraphemesAndTheExpansionPastedWithTheClipboardRestored) {
    Desk desk;
    SnippetItem snippet{Uuid::random(), "x😀é", "Greeting", "Hi {{clipboard}}", true};
    desk.detector.update({}, {snippet}, {});
    desk.desktop.pasteboard().copy({PasteboardItem::text("Ann")});

    ASSERT_TRUE(desk.type(snippet.trigger));
    desk.expand(snippet);

    auto events = desk.posted();
    ASSERT_EQ(events.size(), 8u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(events[i].keyCode, 51) << i;
        EXPECT_EQ(events[i].type, i % 2 ? InputEventType::keyUp : InputEventType::keyDown) << i;
    }
    EXPECT_EQ(events[6].keyCode, 9);
    EXPECT_EQ(events[6].flags(), EventFlags::command);
    EXPECT_EQ(desk.desktop.pasteboard().string(), "Hi Ann");

    // Typed again at once, and again just before the suppression ends: nothing; after it, the snippet.
    EXPECT_FALSE(desk.type(snippet.trigger));
    desk.executor.advance(180ms);
    EXPECT_EQ(desk.desktop.pasteboard().string(), "Ann");
    EXPECT_TRUE(desk.detector.isSuppressed());
    EXPECT_FALSE(desk.type(snippet.trigger));
    desk.executor.advance(70ms);
    EXPECT_FALSE(desk.detector.isSuppressed());
    EXPECT_TRUE(desk.type(snippet.trigger));
}

TEST(SnippetExpander, AThreeCharacterTriggerWithAnEmojiSendsThreeBackspaces) {
    Desk desk;
    desk.expand({Uuid::random(), ";👍🏽k", "Thumbs", "👍", true});
    std::size_t deletes = 0;
    for (const auto& e : desk.posted())
        if (e.keyCode == 51 && e.type == InputEventType::keyDown) ++deletes;
    EXPECT_EQ(deletes, 3u);
    // An empty pasteboard keeps the pasted text: there was nothing to restore.
    desk.executor.advance(1s);
    EXPECT_EQ(desk.desktop.pasteboard().string(), "👍");
}

}  // namespace
}  // namespace cvn
