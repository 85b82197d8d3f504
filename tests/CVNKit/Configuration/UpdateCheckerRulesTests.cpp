#include <gtest/gtest.h>

#include "CVNKit/Configuration/UpdateChecker.hpp"

namespace cvn {
namespace {

TEST(SemanticVersion, ParsesLenientlyAndComparesNumerically) {
    struct Case {
        const char* text;
        std::optional<SemanticVersion> expected;
    };
    for (const auto& c : std::vector<Case>{
             {"v1.2", SemanticVersion{1, 2, 0}},
             {"  V2\n", SemanticVersion{2, 0, 0}},
             {"1.2.3.4", SemanticVersion{1, 2, 3}},
             {"1..2", SemanticVersion{1, 2, 0}},
             {"1.2.3-beta", SemanticVersion{1, 2, 0}},
             {"rc1.4", SemanticVersion{4, 0, 0}},
             {"+1.-2", SemanticVersion{1, -2, 0}},
             {"beta", std::nullopt},
             {"", std::nullopt},
             {"1234567890123456789012345.1", SemanticVersion{1, 0, 0}},
             {"1234567890123456789012345", std::nullopt},
         })
        EXPECT_EQ(SemanticVersion::parse(c.text), c.expected) << c.text;
    EXPECT_LT(*SemanticVersion::parse("1.9.9"), *SemanticVersion::parse("1.10.0"));
    EXPECT_LT(*SemanticVersion::parse("1.9.0"), *SemanticVersion::parse("1.10.0"));
}

TEST(UpdateCheckerRules, EvaluateManifestComparesVersionsAndChecksTheLink) {
    auto manifest = [](const char* version, const char* url = "https://example.invalid/Corvane.tar.gz") {
        return std::string(R"({"version":")") + version + R"(","downloadURL":")" + url + R"(","notesTR":null})";
    };
    struct Case {
        std::string data;
        const char* current;
        std::optional<UpdateCheckerStatus> expected;  // nothing: the evaluation fails
    };
    ReleaseManifest two{"2.0", "https://example.invalid/Corvane.tar.gz", std::nullopt, std::nullopt};
    ReleaseManifest nine{"9.0", "", std::nullopt, std::nullopt};
    for (const auto& c : std::vector<Case>{
             {manifest("2.0"), "1.9.9", UpdateCheckerStatus::updateAvailable(two)},
             {manifest("2.0.0"), "2.0", UpdateCheckerStatus::upToDate("2.0")},
             {manifest("2.0.9"), "2.1", UpdateCheckerStatus::upToDate("2.1")},
             {manifest("beta"), "1.0", UpdateCheckerStatus::upToDate("1.0")},
             {manifest("2.0"), "dev", UpdateCheckerStatus::upToDate("dev")},
             {R"({"version":"2.0"})", "1.0", std::nullopt},
             {"not json", "1.0", std::nullopt},
             // A link that is not https is not offered; the update still is.
             {manifest("9.0", "http://example.invalid/x"), "1.0", UpdateCheckerStatus::updateAvailable(nine)},
             {manifest("9.0", "javascript:alert(1)"), "1.0", UpdateCheckerStatus::updateAvailable(nine)},
             {manifest("9.0", "http://example.invalid/x"), "9.0", UpdateCheckerStatus::upToDate("9.0")},
         }) {
        auto result = UpdateCheckerRules::evaluateManifest(c.data, c.current);
        ASSERT_EQ(result.ok(), c.expected.has_value()) << c.data;
        if (c.expected) {
            EXPECT_EQ(*result, *c.expected) << c.data;
        }
    }
}

TEST(ReleaseManifest, NotesAreOptionalAndUnknownKeysIgnored) {
    auto m = decodeJsonText<ReleaseManifest>(
        R"({"version":"1","downloadURL":"https://x.invalid","notesEN":"Fixes","extra":1})");
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m->notesEN, "Fixes");
    EXPECT_FALSE(m->notesTR);
    EXPECT_EQ(*encodeJsonText(*m), R"({"downloadURL":"https://x.invalid","notesEN":"Fixes","version":"1"})");
}

}  // namespace
}  // namespace cvn
