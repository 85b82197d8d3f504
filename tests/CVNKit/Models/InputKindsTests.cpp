#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CVNKit/Models/InputKinds.hpp"
#include "ModelTestSupport.hpp"

namespace cvn {
namespace {

using test::expectReadFailure;
using test::readText;
using test::writeText;

TEST(TrackpadGestureType, NamesSymbolsAndFingers) {
    const auto cases = allCases<TrackpadGestureType>();
    ASSERT_EQ(cases.size(), 26u);
    EXPECT_EQ(cases.front(), TrackpadGestureType::twoFingerSwipeLeft);
    EXPECT_EQ(cases.back(), TrackpadGestureType::cornerTapTopRight);

    struct Row {
        TrackpadGestureType gesture;
        std::string_view raw;
        int fingers;
        std::string_view symbol, english, turkish;
    };
    const std::vector<Row> rows = {
        {TrackpadGestureType::twoFingerSwipeLeft, "twoFingerSwipeLeft", 2, "arrow.left.circle", "2-Finger Swipe Left",
         "2 Parmak Sola Kaydırıldı"},
        {TrackpadGestureType::threeFingerSwipeUp, "threeFingerSwipeUp", 3, "arrow.up.circle", "3-Finger Swipe Up",
         "3 Parmak Yukarı Kaydırıldı"},
        {TrackpadGestureType::fiveFingerTap, "fiveFingerTap", 5, "hand.tap", "5-Finger Tap", "5 Parmakla Dokunuldu"},
        {TrackpadGestureType::tipTapRight, "tipTapRight", 3, "hand.point.up.left", "TipTap Right",
         "TipTap Sağ Dokunuş"},
        {TrackpadGestureType::pinchIn, "pinchIn", 2, "arrow.down.right.and.arrow.up.left", "Pinch In",
         "İki Parmak Kapatıldı (Pinch In)"},
        {TrackpadGestureType::rotateCounterClockwise, "rotateCounterClockwise", 2, "arrow.counterclockwise",
         "Rotate Counter-Clockwise", "Saat Yönü Tersine Döndürüldü"},
        {TrackpadGestureType::cornerTapTopRight, "cornerTapTopRight", 1, "square.dashed", "Corner Tap Top-Right",
         "Sağ Üst Köşeye Dokunuldu"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(rawValue(r.gesture), r.raw);
        EXPECT_EQ(id(r.gesture), r.raw);
        EXPECT_EQ(fingerCount(r.gesture), r.fingers) << r.raw;
        EXPECT_EQ(sfSymbol(r.gesture), r.symbol) << r.raw;
        EXPECT_EQ(displayName(r.gesture), r.english) << r.raw;
        EXPECT_EQ(localizedName(r.gesture, AppLanguage::tr), r.turkish) << r.raw;
    }
}

TEST(MagicMouseGestureType, Names) {
    const auto cases = allCases<MagicMouseGestureType>();
    ASSERT_EQ(cases.size(), 9u);
    EXPECT_EQ(cases.front(), MagicMouseGestureType::singleFingerTapCenter);
    EXPECT_EQ(cases.back(), MagicMouseGestureType::tipTapRight);
    EXPECT_EQ(displayName(MagicMouseGestureType::threeFingerTap), "Magic Mouse 3-Finger Middle Click");
    EXPECT_EQ(localizedName(MagicMouseGestureType::threeFingerTap, AppLanguage::tr), "Magic Mouse · 3 Parmak Orta Tık");
    EXPECT_EQ(displayName(MagicMouseGestureType::tipTapLeft), "Magic Mouse TipTap Left");
    EXPECT_EQ(localizedName(MagicMouseGestureType::singleFingerTapCenter, AppLanguage::tr),
              "Magic Mouse · Tek Parmak Dokunuldu");
}

TEST(GestureTypes, EnglishLocalisationIsTheDisplayNameAndNamesAreDistinct) {
    std::set<std::string_view> english, turkish;
    for (auto g : allCases<TrackpadGestureType>()) {
        EXPECT_EQ(localizedName(g, AppLanguage::en), displayName(g)) << rawValue(g);
        english.insert(displayName(g));
        turkish.insert(localizedName(g, AppLanguage::tr));
    }
    EXPECT_EQ(english.size(), 26u);
    EXPECT_EQ(turkish.size(), 26u);
    english.clear();
    turkish.clear();
    for (auto g : allCases<MagicMouseGestureType>()) {
        EXPECT_EQ(localizedName(g, AppLanguage::en), displayName(g)) << rawValue(g);
        english.insert(displayName(g));
        turkish.insert(localizedName(g, AppLanguage::tr));
    }
    EXPECT_EQ(english.size(), 9u);
    EXPECT_EQ(turkish.size(), 9u);
}

TEST(MouseButtonType, IntegerRawValues) {
    const auto cases = allCases<MouseButtonType>();
    ASSERT_EQ(cases.size(), 7u);
    EXPECT_EQ(cases[5], MouseButtonType::tiltLeft);
    EXPECT_EQ(cases[6], MouseButtonType::tiltRight);
    EXPECT_EQ(displayName(MouseButtonType::button4), "Mouse Button 4 (Back)");
    EXPECT_EQ(displayName(MouseButtonType::middle), "Middle Click (Button 3)");
    EXPECT_EQ(displayName(MouseButtonType::tiltRight), "Wheel Tilt Right");
    EXPECT_EQ(id(MouseButtonType::button7), 6);

    struct Read {
        const char* text;
        std::optional<MouseButtonType> expected;
    };
    const std::vector<Read> reads = {
        {"2", MouseButtonType::middle},
        {"3", MouseButtonType::button4},
        {"6", MouseButtonType::button7},
        {"100", MouseButtonType::tiltLeft},
        {"101", MouseButtonType::tiltRight},
        {"0", std::nullopt},
        {"1", std::nullopt},
        {"7", std::nullopt},
        {"99", std::nullopt},
        {"102", std::nullopt},
        {"-2", std::nullopt},
    };
    for (const auto& r : reads) {
        auto result = readText<MouseButtonType>(r.text);
        if (r.expected) {
            ASSERT_TRUE(result.ok()) << r.text << ": " << result.error().message();
            EXPECT_EQ(*result, *r.expected) << r.text;
            EXPECT_EQ(writeText(*result), r.text);
        } else {
            ASSERT_FALSE(result.ok()) << r.text;
            EXPECT_EQ(result.error().kind, DecodingErrorKind::unknownRawValue) << r.text;
        }
    }
    expectReadFailure<MouseButtonType>("\"middle\"", DecodingErrorKind::wrongKind, "(root)");
    expectReadFailure<MouseButtonType>("2.5", DecodingErrorKind::invalidNumber, "(root)");
}

TEST(AutomationEventType, NamesAndRawValues) {
    struct Row {
        AutomationEventType event;
        std::string_view raw, name;
    };
    const std::vector<Row> rows = {
        {AutomationEventType::appLaunched, "appLaunched", "App Launched"},
        {AutomationEventType::appActivated, "appActivated", "App Focused"},
        {AutomationEventType::displayConfigurationChanged, "displayConfigurationChanged", "Monitors Changed"},
        {AutomationEventType::powerSourceAC, "powerSourceAC", "Switched to Power Adapter"},
        {AutomationEventType::powerSourceBattery, "powerSourceBattery", "Switched to Battery"},
        {AutomationEventType::systemWake, "systemWake", "System Woke Up"},
        {AutomationEventType::periodicTimer, "periodicTimer", "Periodic Timer"},
    };
    const auto cases = allCases<AutomationEventType>();
    ASSERT_EQ(cases.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(cases[i], rows[i].event);
        EXPECT_EQ(rawValue(rows[i].event), rows[i].raw);
        EXPECT_EQ(displayName(rows[i].event), rows[i].name);
        auto back = readText<AutomationEventType>(writeText(rows[i].event));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, rows[i].event);
    }
    expectReadFailure<AutomationEventType>("\"appQuit\"", DecodingErrorKind::unknownRawValue, "(root)");
}

}  // namespace
}  // namespace cvn
