#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CVNKit/Models/HexColorCode.hpp"

namespace cvn {
namespace {

TEST(PrivacyFilter, HexColoursAreNormalisedAndEverythingElseIsNone) {
    struct Case {
        std::string text;
        std::optional<std::string> colour;
    };
    const Case cases[] = {
        {"#a1b2c3", "#A1B2C3"},
        {" #A1B2C3FF\n", "#A1B2C3FF"},
        {"\t#00ff00 ", "#00FF00"},
        {"\u00a0#abcdef\u2028", "#ABCDEF"},
        {"#abc", std::nullopt},
        {"#abcd", std::nullopt},
        {"a1b2c3", std::nullopt},
        {"# a1b2c3", std::nullopt},
        {"#1234567", std::nullopt},
        {"##a1b2c3", std::nullopt},
        {"#a1b2c3;", std::nullopt},
        {"#ggg000", std::nullopt},
        {"0xa1b2c3", std::nullopt},
        {"rgb(1,2,3)", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        // A full-width digit and a letter with a combining accent are not hex digits.
        {"#a1b2c\uff13", std::nullopt},
        {"#a1b2ce\u0301", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(extractHexColor(c.text), c.colour) << c.text;
}

}  // namespace
}  // namespace cvn
