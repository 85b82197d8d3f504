#include <gtest/gtest.h>
#include "CVNKit/Models/UserPreferences.hpp"
TEST(Smoke, RoundTrip) {
    cvn::UserPreferences p;
    auto text = cvn::encodeJsonText(p);
    ASSERT_TRUE(text.ok());
    auto back = cvn::decodeJsonText<cvn::UserPreferences>(*text);
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(*back, p);
}
