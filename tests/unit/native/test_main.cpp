#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The application under test runs worker threads; a forked child must not inherit them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
