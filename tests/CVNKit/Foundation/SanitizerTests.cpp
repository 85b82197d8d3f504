#include <gtest/gtest.h>

#include <climits>

namespace {

// The test build turns every UndefinedBehaviorSanitizer report into a failure.
#if defined(CVN_UBSAN)
int addOne(int value) {
    volatile int input = value;
    return input + 1;
}

TEST(SanitizerDeathTest, UndefinedBehaviourReportEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(addOne(INT_MAX), "runtime error: signed integer overflow");
}
#endif

}  // namespace
