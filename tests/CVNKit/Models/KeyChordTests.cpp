#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Models/ActionKind.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "CVNKit/Models/TriggerKind.hpp"
#include "ModelTestSupport.hpp"

namespace cvn {
namespace {

using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeText;

constexpr auto kCommand = CVNModifierFlags::command;
constexpr auto kOption = CVNModifierFlags::option;
constexpr auto kControl = CVNModifierFlags::control;
constexpr auto kShift = CVNModifierFlags::shift;
constexpr auto kFunction = CVNModifierFlags::function;

TEST(ModifierFlags, FromEventFlagsKeepsOnlyTheFiveModifiers) {
    struct Case {
        const char* name;
        std::uint64_t eventFlags;
        CVNModifierFlags expected;
    };
    const std::vector<Case> cases = {
        {"caps lock and command", EventFlags::capsLock | EventFlags::command, kCommand},
        {"fn and shift", EventFlags::function | EventFlags::shift, kFunction | kShift},
        {"none", 0, CVNModifierFlags()},
        {"numeric pad, help and device bits only", EventFlags::numericPad | EventFlags::help | 0xFF,
         CVNModifierFlags()},
        {"every mask", 0xFFFFFFFFFFFFFFFFull, CVNModifierFlags::hyper | kFunction},
        {"option and control", EventFlags::option | EventFlags::control, kOption | kControl},
    };
    for (const auto& c : cases) EXPECT_EQ(CVNModifierFlags::fromCGEventFlags(c.eventFlags), c.expected) << c.name;
}

TEST(ModifierFlags, ToEventFlags) {
    struct Case {
        CVNModifierFlags flags;
        std::uint64_t expected;
    };
    const std::vector<Case> cases = {
        {CVNModifierFlags::hyper, 0x1E0000},         {kFunction, 0x800000},   {CVNModifierFlags(32), 0},
        {CVNModifierFlags(32) | kCommand, 0x100000}, {CVNModifierFlags(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.flags.cgEventFlags(), c.expected) << c.flags.rawValue();
    // There and back keeps exactly the named bits.
    CVNModifierFlags wide(0xFFFF);
    EXPECT_EQ(CVNModifierFlags::fromCGEventFlags(wide.cgEventFlags()).rawValue(), 0x1Fu);
}

TEST(ModifierFlags, DisplayOrderIsFixedAndNamesAreLinuxOnes) {
    struct Case {
        CVNModifierFlags flags;
        std::string expected;
        std::vector<std::string_view> tokens;
    };
    const std::vector<Case> cases = {
        {kOption | kShift, "Alt+Shift+", {"⌥", "⇧"}},
        {CVNModifierFlags::hyper, "Super+Ctrl+Alt+Shift+", {"⌃", "⌥", "⇧", "⌘"}},
        {CVNModifierFlags::hyper | kFunction, "Super+Ctrl+Alt+Shift+", {"⌃", "⌥", "⇧", "⌘", "fn"}},
        {kFunction | kShift, "Shift+", {"⇧", "fn"}},
        {kFunction, "", {"fn"}},
        {CVNModifierFlags(), "", {}},
        {CVNModifierFlags(32), "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.flags.displayString(), c.expected) << c.flags.rawValue();
        EXPECT_EQ(c.flags.symbolTokens(), c.tokens) << c.flags.rawValue();
    }

    CVNModifierFlags built;
    built.insert(kCommand);
    built.insert(kControl);
    EXPECT_EQ(built.displayString(), "Super+Ctrl+");
}

TEST(ModifierFlags, SetOperations) {
    EXPECT_EQ(CVNModifierFlags::hyper.rawValue(), 15u);
    EXPECT_TRUE(CVNModifierFlags::hyper.contains(kCommand | kShift));
    EXPECT_FALSE(CVNModifierFlags::hyper.contains(kFunction));
    EXPECT_EQ(CVNModifierFlags::hyper - kCommand, kOption | kControl | kShift);
    EXPECT_EQ((kCommand | kShift) & (kShift | kFunction), kShift);
    EXPECT_TRUE((kCommand | kShift).intersects(kShift | kFunction));

    CVNModifierFlags flags(32);
    flags.insert(kOption);
    flags.remove(kOption);
    EXPECT_EQ(flags, CVNModifierFlags(32));  // unnamed bits stay and count for equality
    EXPECT_NE(flags, CVNModifierFlags());
}

TEST(ModifierFlags, JsonIsTheBareInteger) {
    struct Case {
        const char* text;
        std::uint64_t expected;
    };
    const std::vector<Case> reads = {
        {"32", 32}, {"10", 10}, {"0", 0}, {"18446744073709551615", 0xFFFFFFFFFFFFFFFFull}, {"4.0", 4},
    };
    for (const auto& c : reads) {
        auto flags = readText<CVNModifierFlags>(c.text);
        ASSERT_TRUE(flags.ok()) << c.text << ": " << flags.error().message();
        EXPECT_EQ(flags->rawValue(), c.expected) << c.text;
    }
    EXPECT_EQ(writeText(CVNModifierFlags(32)), "32");
    EXPECT_EQ(writeText(CVNModifierFlags::hyper), "15");

    struct Failure {
        const char* text;
        DecodingErrorKind kind;
    };
    const std::vector<Failure> failures = {
        {"-1", DecodingErrorKind::invalidNumber},
        {"1.5", DecodingErrorKind::invalidNumber},
        {"\"1\"", DecodingErrorKind::wrongKind},
        {"null", DecodingErrorKind::valueMissing},
    };
    for (const auto& f : failures) expectReadFailure<CVNModifierFlags>(f.text, f.kind, "(root)");
}

TEST(KeyboardShortcutSpec, DisplayString) {
    struct Case {
        KeyboardShortcutSpec spec;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{15, kOption | kShift, "R", KeyPressMode::singlePress}, "Alt+Shift+R"},
        {{15, kOption | kShift, "R", KeyPressMode::longPress}, "Alt+Shift+R (Hold)"},
        {{49, kCommand, "Space", KeyPressMode::doubleTap}, "Ctrl+Space ×2"},
        {{9, kControl, "V", KeyPressMode::longPress}, "Super+V (Hold)"},
        {{96, CVNModifierFlags(), "F5", KeyPressMode::singlePress}, "F5"},
        {{15, CVNModifierFlags(32), "R", KeyPressMode::singlePress}, "R"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.spec.displayString(), c.expected);
}

// Chords are stored in the configuration's own modifiers and labels and shown with the Linux names of the keys.
TEST(ChordDisplay, StoredChordsReadWithLinuxNames) {
    struct Case {
        KeyboardShortcutSpec spec;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{40, kOption | kCommand, "K", KeyPressMode::singlePress}, "Ctrl+Alt+K"},
        {{123, kControl | kOption, "←", KeyPressMode::singlePress}, "Super+Alt+←"},
        {{53, CVNModifierFlags::hyper, "⎋", KeyPressMode::singlePress}, "Super+Ctrl+Alt+Shift+Esc"},
        {{96, kFunction | kCommand, "F5", KeyPressMode::singlePress}, "Ctrl+F5"},
        {{49, CVNModifierFlags(), "Space", KeyPressMode::doubleTap}, "Space ×2"},
        {{36, kCommand, "⏎", KeyPressMode::longPress}, "Ctrl+Enter (Hold)"},
        {{200, CVNModifierFlags(), "Key(200)", KeyPressMode::singlePress}, "Key(200)"},
        {{48, kOption, "⇥", KeyPressMode::singlePress}, "Alt+Tab"},
        {{51, kShift, "⌫", KeyPressMode::doubleTap}, "Shift+Backspace ×2"},
        {{126, kCommand | kShift, "↑", KeyPressMode::singlePress}, "Ctrl+Shift+↑"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.spec.displayString(), c.shown) << c.spec.keyLabel;
        // The same words wherever a chord is summed up.
        EXPECT_EQ(TriggerKind::keyboardShortcut(c.spec).summaryTitle(), c.shown);
        EXPECT_EQ(ActionKind::sendShortcut(c.spec).summaryTitle(), "Shortcut: " + c.shown);
    }
    EXPECT_EQ(TriggerKind::mouseButton(MouseButtonType::middle, kShift).summaryTitle(),
              "Shift+Middle Click (Button 3)");
    EXPECT_EQ(TriggerKind::mouseButton(MouseButtonType::button4, kFunction).summaryTitle(), "Mouse Button 4 (Back)");
}

TEST(ChordDisplay, OnlyWhatIsShownChangesNeverWhatIsStored) {
    // Written as the configuration holds them: glyph labels and the stored modifier bits come back byte for byte.
    const char* stored[] = {
        R"({"keyCode":53,"keyLabel":"⎋","modifiers":15,"pressMode":"singlePress"})",
        R"({"keyCode":36,"keyLabel":"⏎","modifiers":1,"pressMode":"longPress"})",
        R"({"keyCode":40,"keyLabel":"K","modifiers":3,"pressMode":"singlePress"})",
        R"({"keyCode":51,"keyLabel":"⌫","modifiers":24,"pressMode":"doubleTap"})",
    };
    for (const char* text : stored) {
        auto spec = readText<KeyboardShortcutSpec>(text);
        ASSERT_TRUE(spec.ok()) << spec.error().message();
        EXPECT_NE(spec->displayString(), spec->keyLabel);
        EXPECT_EQ(writeText(*spec), text);
    }
    const KeyboardShortcutSpec escape{53, CVNModifierFlags::hyper, "⎋", KeyPressMode::singlePress};
    EXPECT_EQ(escape.shownKeyLabel(), "Esc");
    EXPECT_EQ(escape.keyLabel, "⎋");
    EXPECT_EQ(escape.modifiers.symbolTokens(), (std::vector<std::string_view>{"⌃", "⌥", "⇧", "⌘"}));
}

TEST(KeyboardShortcutSpec, EqualityAndHashCoverAllFourFields) {
    const KeyboardShortcutSpec base{15, kOption | kShift, "R", KeyPressMode::singlePress};
    EXPECT_EQ(base, (KeyboardShortcutSpec{15, kOption | kShift, "R", KeyPressMode::singlePress}));
    EXPECT_EQ(std::hash<KeyboardShortcutSpec>{}(base), std::hash<KeyboardShortcutSpec>{}(KeyboardShortcutSpec{
                                                           15, kOption | kShift, "R", KeyPressMode::singlePress}));

    const std::vector<KeyboardShortcutSpec> different = {
        {16, kOption | kShift, "R", KeyPressMode::singlePress},
        {15, kOption, "R", KeyPressMode::singlePress},
        {15, kOption | kShift, "r", KeyPressMode::singlePress},
        {15, kOption | kShift, "R", KeyPressMode::doubleTap},
    };
    for (const auto& other : different) EXPECT_NE(base, other) << other.displayString();
}

TEST(KeyboardShortcutSpec, Json) {
    const KeyboardShortcutSpec spec{15, kOption | kShift, "R", KeyPressMode::singlePress};
    EXPECT_EQ(writeText(spec), R"({"keyCode":15,"keyLabel":"R","modifiers":10,"pressMode":"singlePress"})");
    for (auto mode : allCases<KeyPressMode>())
        expectRoundTrip(KeyboardShortcutSpec{65535, CVNModifierFlags(48), "⌫", mode});

    auto withExtra = readText<KeyboardShortcutSpec>(
        R"({"keyCode":9,"keyLabel":"V","modifiers":4,"pressMode":"longPress","comment":"x"})");
    ASSERT_TRUE(withExtra.ok()) << withExtra.error().message();
    EXPECT_EQ(*withExtra, (KeyboardShortcutSpec{9, kControl, "V", KeyPressMode::longPress}));

    struct Failure {
        const char* text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {R"({"keyCode":70000,"keyLabel":"R","modifiers":0,"pressMode":"singlePress"})",
         DecodingErrorKind::invalidNumber, "keyCode"},
        {R"({"keyCode":-1,"keyLabel":"R","modifiers":0,"pressMode":"singlePress"})", DecodingErrorKind::invalidNumber,
         "keyCode"},
        {R"({"keyCode":1.5,"keyLabel":"R","modifiers":0,"pressMode":"singlePress"})", DecodingErrorKind::invalidNumber,
         "keyCode"},
        {R"({"keyCode":15,"modifiers":0,"pressMode":"singlePress"})", DecodingErrorKind::missingKey, "keyLabel"},
        {R"({"keyCode":15,"keyLabel":"R","modifiers":0,"pressMode":null})", DecodingErrorKind::valueMissing,
         "pressMode"},
        {R"({"keyCode":15,"keyLabel":"R","modifiers":0,"pressMode":"triplePress"})", DecodingErrorKind::unknownRawValue,
         "pressMode"},
        {R"({"keyCode":15,"keyLabel":"R","modifiers":-2,"pressMode":"singlePress"})", DecodingErrorKind::invalidNumber,
         "modifiers"},
        {R"([15,"R",0,"singlePress"])", DecodingErrorKind::wrongKind, "(root)"},
    };
    for (const auto& f : failures) expectReadFailure<KeyboardShortcutSpec>(f.text, f.kind, f.path);
}

TEST(KeyPressMode, CasesInOrder) {
    const auto cases = allCases<KeyPressMode>();
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(rawValue(cases[0]), "singlePress");
    EXPECT_EQ(rawValue(cases[1]), "doubleTap");
    EXPECT_EQ(rawValue(cases[2]), "longPress");
}

}  // namespace
}  // namespace cvn
