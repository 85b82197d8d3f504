// Whole numbers in a locale's form, both ways.
#include <gtest/gtest.h>

#include "CVNKit/Foundation/WholeNumbers.hpp"

namespace cvn {
namespace {

TEST(WholeNumbers, AreWrittenWithTheLocalesGrouping) {
    struct Case {
        std::int64_t value;
        std::string locale, text;
    };
    const std::vector<Case> cases = {
        {300, "en-US", "300"},   {300, "tr-TR", "300"},     {1000, "en-US", "1,000"}, {1000, "tr_TR", "1.000"},
        {0, "de-DE", "0"},       {1234567, "de-DE", "1.234.567"},
        {1000, "", "1,000"},  // the root locale groups by comma
    };
    for (const Case& c : cases) EXPECT_EQ(WholeNumbers::format(c.value, c.locale), c.text) << c.locale << " " << c.value;
}

TEST(WholeNumbers, AreReadWithOrWithoutTheGroupingAndNothingElseIsAWholeNumber) {
    struct Case {
        std::string text, locale;
        std::optional<std::int64_t> value;
    };
    const std::vector<Case> cases = {
        {"20", "en-US", 20},
        {" 300 ", "en-US", 300},
        {"1,000", "en-US", 1000},
        {"1000", "tr-TR", 1000},
        {"1.000", "tr-TR", 1000},
        {"0", "en-US", 0},
        {"", "en-US", std::nullopt},
        {"   ", "en-US", std::nullopt},
        {"abc", "en-US", std::nullopt},
        {"20s", "en-US", std::nullopt},
        {"1.5", "en-US", std::nullopt},
        {"1,5", "tr-TR", std::nullopt},
        {"-5", "en-US", std::nullopt},
        {"+5", "en-US", std::nullopt},
        {"1e3", "en-US", std::nullopt},
        {"99999999999999999999", "en-US", std::nullopt},
        {"9223372036854775807", "en-US", 9223372036854775807},
    };
    for (const Case& c : cases) EXPECT_EQ(WholeNumbers::parse(c.text, c.locale), c.value) << "'" << c.text << "' " << c.locale;
}

TEST(WholeNumbers, ReadBackWhatTheyWrite) {
    for (const char* locale : {"en-US", "tr-TR", "de-DE", "fr-FR", "hi-IN", ""})
        for (std::int64_t value : {0, 5, 300, 86400, 1000000})
            EXPECT_EQ(WholeNumbers::parse(WholeNumbers::format(value, locale), locale), value) << locale << " " << value;
}

}  // namespace
}  // namespace cvn
