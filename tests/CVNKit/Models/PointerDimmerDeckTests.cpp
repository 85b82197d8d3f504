#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CVNKit/Models/CompanionDeckConfig.hpp"
#include "CVNKit/Models/FocusDimmerConfig.hpp"
#include "CVNKit/Models/LinearMouseConfig.hpp"
#include "ModelTestSupport.hpp"
#include "SectionTestSupport.hpp"

namespace cvn {
namespace {

using test::expectEveryKeyRequired;
using test::expectEveryKeyTolerant;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeJson;
using test::writeText;
using test::writtenKeys;

const Uuid kProfileId = *Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
const PerAppPointerProfile kBlender{kProfileId, "Blender", "org.blender.Blender", 0.5};

bool isSixDigitCode(const std::string& code) {
    if (code.size() != 6 || code[0] == '0') return false;
    for (char c : code)
        if (c < '0' || c > '9') return false;
    return true;
}

TEST(PointerDimmerDeckSections, EmptyObjectsReadTheDefaults) {
    auto mouse = readText<LinearMouseConfig>("{}");
    ASSERT_TRUE(mouse.ok()) << mouse.error().message();
    EXPECT_FALSE(mouse->disableAcceleration);
    EXPECT_FALSE(mouse->precisionModifierEnabled);
    EXPECT_EQ(mouse->precisionModifierFlags, CVNModifierFlags::control | CVNModifierFlags::shift);
    EXPECT_EQ(mouse->precisionModifierFlags.rawValue(), 12u);
    EXPECT_EQ(mouse->precisionScale, 0.45);
    EXPECT_EQ(mouse->perAppProfiles, LinearMouseConfig::defaultProfiles());
    EXPECT_EQ(*mouse, LinearMouseConfig{});

    auto dimmer = readText<FocusDimmerConfig>("{}");
    ASSERT_TRUE(dimmer.ok());
    EXPECT_EQ(*dimmer, (FocusDimmerConfig{false, 0.38, 12}));

    auto deck = readText<CompanionDeckConfig>("{}");
    ASSERT_TRUE(deck.ok());
    EXPECT_FALSE(deck->isEnabled);
    EXPECT_EQ(deck->port, 49490);
    EXPECT_TRUE(isSixDigitCode(deck->accessToken)) << deck->accessToken;
}

TEST(LinearMouseConfig, DefaultProfilesAreBuiltOnceWithFixedIds) {
    const auto& profiles = LinearMouseConfig::defaultProfiles();
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].appName, "Figma");
    EXPECT_EQ(profiles[0].bundleID, "com.figma.Desktop");
    EXPECT_EQ(profiles[0].speedMultiplier, 0.75);
    EXPECT_EQ(profiles[1].appName, "Photoshop");
    EXPECT_EQ(profiles[1].bundleID, "com.adobe.Photoshop");
    EXPECT_EQ(profiles[1].speedMultiplier, 0.7);
    EXPECT_NE(profiles[0].id, profiles[1].id);
    EXPECT_EQ(&LinearMouseConfig::defaultProfiles(), &profiles);
    EXPECT_EQ(LinearMouseConfig{}.perAppProfiles, profiles);
    EXPECT_EQ(readText<LinearMouseConfig>(R"({"perAppProfiles":null})")->perAppProfiles, profiles);

    test::expectSameObjectOnEveryThread(profiles, &LinearMouseConfig::defaultProfiles);
}

TEST(LinearMouseConfig, ProfilesAreStrictTheSectionTolerant) {
    expectEveryKeyRequired(kBlender);
    expectEveryKeyTolerant(LinearMouseConfig{true, true, CVNModifierFlags::hyper, 0.2, {kBlender}}, LinearMouseConfig{});

    auto none = readText<LinearMouseConfig>(R"({"perAppProfiles":[]})");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->perAppProfiles.empty());

    struct Failure {
        const char* text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {R"({"perAppProfiles":[{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","appName":"A","bundleID":"a"}]})",
         DecodingErrorKind::missingKey, "perAppProfiles[0].speedMultiplier"},
        {R"({"perAppProfiles":[{"id":"figma","appName":"A","bundleID":"a","speedMultiplier":1}]})",
         DecodingErrorKind::invalidUuid, "perAppProfiles[0].id"},
        {R"({"perAppProfiles":{}})", DecodingErrorKind::wrongKind, "perAppProfiles"},
        {R"({"precisionModifierFlags":-12})", DecodingErrorKind::invalidNumber, "precisionModifierFlags"},
        {R"({"precisionScale":"0.45"})", DecodingErrorKind::wrongKind, "precisionScale"},
    };
    for (const auto& f : failures) expectReadFailure<LinearMouseConfig>(f.text, f.kind, f.path);

    // The same profiles under other ids are other profiles.
    LinearMouseConfig renamed;
    for (auto& profile : renamed.perAppProfiles) profile.id = Uuid::random();
    EXPECT_NE(renamed, LinearMouseConfig{});
}

TEST(FocusDimmerConfig, TolerantKeysStrictValues) {
    expectEveryKeyTolerant(FocusDimmerConfig{true, 1, 0}, FocusDimmerConfig{});
    EXPECT_EQ(writeText(FocusDimmerConfig{}), R"({"cornerRadius":12.0,"dimOpacity":0.38,"isEnabled":false})");
    expectReadFailure<FocusDimmerConfig>(R"({"dimOpacity":"38%"})", DecodingErrorKind::wrongKind, "dimOpacity");
    for (const auto& other : std::vector<FocusDimmerConfig>{{true, 0.38, 12}, {false, 0.4, 12}, {false, 0.38, 0}})
        EXPECT_NE(FocusDimmerConfig{}, other) << writeText(other);
}

TEST(CompanionDeckConfig, TheCodeIsReadButNeverWritten) {
    CompanionDeckConfig deck{true, 8080, "654321"};
    const std::string text = writeText(deck);
    EXPECT_EQ(text, R"({"isEnabled":true,"port":8080})");
    EXPECT_EQ(text.find("654321"), std::string::npos);
    EXPECT_EQ(text.find("accessToken"), std::string::npos);
    EXPECT_EQ(writtenKeys(CompanionDeckConfig{}), (std::vector<std::string>{"isEnabled", "port"}));

    auto older = readText<CompanionDeckConfig>(R"({"isEnabled":true,"accessToken":"654321"})");
    ASSERT_TRUE(older.ok()) << older.error().message();
    EXPECT_EQ(older->accessToken, "654321");
    EXPECT_EQ(older->port, 49490);

    // Read back, the code is a newly made one until the store puts the kept one back.
    auto back = readText<CompanionDeckConfig>(text);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(isSixDigitCode(back->accessToken));
    back->accessToken = deck.accessToken;
    EXPECT_EQ(*back, deck);

    // Each read that falls back makes its own code.
    std::set<std::string> codes;
    for (int i = 0; i < 20; ++i) codes.insert(readText<CompanionDeckConfig>(R"({"accessToken":null})")->accessToken);
    EXPECT_GT(codes.size(), 1u);
}

TEST(CompanionDeckConfig, PortAndKinds) {
    expectEveryKeyTolerant(CompanionDeckConfig{true, 1}, CompanionDeckConfig{});
    struct Case {
        const char* text;
        bool ok;
        std::uint16_t port;
    };
    for (const auto& c : std::vector<Case>{{R"({"port":0})", true, 0},
                                           {R"({"port":65535})", true, 65535},
                                           {R"({"port":70000})", false, 0},
                                           {R"({"port":-1})", false, 0},
                                           {R"({"port":"49490"})", false, 0}}) {
        auto deck = readText<CompanionDeckConfig>(c.text);
        ASSERT_EQ(deck.ok(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(deck->port, c.port);
            EXPECT_EQ(writeJson(*deck)["port"], c.port);
        } else {
            EXPECT_EQ(renderCodingPath(deck.error().path), "port") << c.text;
        }
    }
    expectReadFailure<CompanionDeckConfig>(R"({"accessToken":123456})", DecodingErrorKind::wrongKind, "accessToken");
}

TEST(CompanionDeckConfig, GeneratedCodesHaveSixDigits) {
    EXPECT_EQ(detail::deckTokenForDraw(0), "100000");
    EXPECT_EQ(detail::deckTokenForDraw(899999), "999999");
    EXPECT_EQ(detail::deckTokenForDraw(12345), "112345");
    std::set<std::string> codes;
    for (int i = 0; i < 2000; ++i) {
        std::string code = CompanionDeckConfig::generateToken();
        ASSERT_TRUE(isSixDigitCode(code)) << code;
        codes.insert(code);
    }
    EXPECT_GT(codes.size(), 1900u);  // 2000 draws of 900000 values rarely repeat more than a few
}

TEST(PointerDimmerDeckSections, WrittenValuesReadBackEqual) {
    expectRoundTrip(kBlender);
    expectRoundTrip(LinearMouseConfig{});
    expectRoundTrip(LinearMouseConfig{true, false, CVNModifierFlags(32), 1.25, {}});
    expectRoundTrip(FocusDimmerConfig{true, 0.9, 24.5});
    EXPECT_EQ(writeJson(LinearMouseConfig{})["precisionModifierFlags"], 12);

    const PerAppPointerProfile base = kBlender;
    for (const auto& other : std::vector<PerAppPointerProfile>{
             {Uuid::random(), "Blender", "org.blender.Blender", 0.5},
             {kProfileId, "blender", "org.blender.Blender", 0.5},
             {kProfileId, "Blender", "org.Blender.Blender", 0.5},
             {kProfileId, "Blender", "org.blender.Blender", 0.55},
         })
        EXPECT_NE(base, other) << writeText(other);
    const LinearMouseConfig mouse;
    for (const auto& other : std::vector<LinearMouseConfig>{
             {true, false, mouse.precisionModifierFlags, 0.45, mouse.perAppProfiles},
             {false, true, mouse.precisionModifierFlags, 0.45, mouse.perAppProfiles},
             {false, false, CVNModifierFlags::control, 0.45, mouse.perAppProfiles},
             {false, false, mouse.precisionModifierFlags, 0.5, mouse.perAppProfiles},
             {false, false, mouse.precisionModifierFlags, 0.45, {}},
         })
        EXPECT_NE(mouse, other) << writeText(other);
    const CompanionDeckConfig deck{false, 49490, "111111"};
    for (const auto& other : std::vector<CompanionDeckConfig>{
             {true, 49490, "111111"}, {false, 49491, "111111"}, {false, 49490, "111112"}})
        EXPECT_NE(deck, other);
}

}  // namespace
}  // namespace cvn
