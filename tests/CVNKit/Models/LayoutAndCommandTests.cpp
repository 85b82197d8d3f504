#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CVNKit/Models/SnapLayout.hpp"
#include "CVNKit/Models/SystemCommand.hpp"
#include "ModelTestSupport.hpp"

namespace cvn {
namespace {

using test::expectReadFailure;
using test::readText;
using test::writeText;

TEST(SnapLayout, CasesNamesAndSymbols) {
    const auto cases = allCases<SnapLayout>();
    ASSERT_EQ(cases.size(), 19u);
    EXPECT_EQ(cases.front(), SnapLayout::leftHalf);
    EXPECT_EQ(cases.back(), SnapLayout::restorePrevious);

    struct Row {
        SnapLayout layout;
        std::string_view raw, name, symbol;
    };
    const std::vector<Row> rows = {
        {SnapLayout::leftHalf, "leftHalf", "Left Half", "rectangle.lefthalf.filled"},
        {SnapLayout::topLeftQuarter, "topLeftQuarter", "Top-Left Quarter", "rectangle.inset.topleft.filled"},
        {SnapLayout::leftTwoThirds, "leftTwoThirds", "Left Two-Thirds", "rectangle.split.3x1"},
        {SnapLayout::center70, "center70", "Center Focus (70%)", "rectangle.center.inset.filled"},
        {SnapLayout::nextDisplay, "nextDisplay", "Move to Next Display", "display.2"},
        {SnapLayout::restorePrevious, "restorePrevious", "Restore Window Size", "arrow.uturn.backward.square"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(rawValue(r.layout), r.raw);
        EXPECT_EQ(id(r.layout), r.raw);
        EXPECT_EQ(displayName(r.layout), r.name) << r.raw;
        EXPECT_EQ(sfSymbol(r.layout), r.symbol) << r.raw;
    }

    // Shared symbols: the five thirds, the two maximises, the two display moves.
    for (auto l : {SnapLayout::centerThird, SnapLayout::rightThird, SnapLayout::leftThird, SnapLayout::rightTwoThirds})
        EXPECT_EQ(sfSymbol(l), sfSymbol(SnapLayout::leftTwoThirds));
    EXPECT_EQ(sfSymbol(SnapLayout::maximize), sfSymbol(SnapLayout::almostMaximize));
    EXPECT_EQ(sfSymbol(SnapLayout::previousDisplay), sfSymbol(SnapLayout::nextDisplay));

    std::set<std::string_view> names;
    for (auto l : cases) names.insert(displayName(l));
    EXPECT_EQ(names.size(), cases.size());
}

TEST(SystemCommand, CasesNamesAndSymbols) {
    const auto cases = allCases<SystemCommand>();
    ASSERT_EQ(cases.size(), 23u);
    EXPECT_EQ(cases.front(), SystemCommand::volumeUp);
    EXPECT_EQ(cases.back(), SystemCommand::toggleVoiceCommand);

    struct Row {
        SystemCommand command;
        std::string_view raw, name, symbol;
        bool application;
    };
    const std::vector<Row> rows = {
        {SystemCommand::volumeMute, "volumeMute", "Mute / Unmute", "speaker.slash.fill", false},
        {SystemCommand::toggleDarkMode, "toggleDarkMode", "Toggle Dark Mode", "circle.lefthalf.filled", false},
        {SystemCommand::appExpose, "appExpose", "App Exposé", "macwindow.on.rectangle", false},
        {SystemCommand::screenshotOCR, "screenshotOCR", "Capture & Copy Text (OCR)", "text.viewfinder", false},
        {SystemCommand::openQuickPalette, "openQuickPalette", "Open Quick Palette", "command", true},
        {SystemCommand::toggleFocusDimmer, "toggleFocusDimmer", "Toggle Focus Dimmer",
         "circle.lefthalf.filled.righthalf.striped.horizontal", true},
        {SystemCommand::toggleVoiceCommand, "toggleVoiceCommand", "Voice Command / Dictation", "mic.fill", true},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(rawValue(r.command), r.raw);
        EXPECT_EQ(id(r.command), r.raw);
        EXPECT_EQ(displayName(r.command), r.name) << r.raw;
        EXPECT_EQ(sfSymbol(r.command), r.symbol) << r.raw;
        EXPECT_EQ(isHandledByApplication(r.command), r.application) << r.raw;
    }
    int handledByApplication = 0;
    for (auto c : cases) handledByApplication += isHandledByApplication(c) ? 1 : 0;
    EXPECT_EQ(handledByApplication, 7);
}

TEST(LayoutAndCommand, JsonIsTheCaseSensitiveRawValue) {
    for (auto l : allCases<SnapLayout>()) {
        auto back = readText<SnapLayout>(writeText(l));
        ASSERT_TRUE(back.ok()) << rawValue(l);
        EXPECT_EQ(*back, l);
    }
    for (auto c : allCases<SystemCommand>()) {
        auto back = readText<SystemCommand>(writeText(c));
        ASSERT_TRUE(back.ok()) << rawValue(c);
        EXPECT_EQ(*back, c);
    }
    EXPECT_EQ(writeText(SnapLayout::center70), "\"center70\"");
    EXPECT_FALSE(fromRawValue<SnapLayout>(std::string_view("Center70")));
    EXPECT_FALSE(fromRawValue<SystemCommand>(std::string_view("")));

    expectReadFailure<SnapLayout>("\"Center70\"", DecodingErrorKind::unknownRawValue, "(root)");
    expectReadFailure<SnapLayout>("14", DecodingErrorKind::wrongKind, "(root)");
    expectReadFailure<SystemCommand>("\"toggledarkmode\"", DecodingErrorKind::unknownRawValue, "(root)");
}

}  // namespace
}  // namespace cvn
