/*
 * Pins the library's reported version to the exact text 1.0.
 */
#include "zorviacore/ZorviaCore.h"

#include <gtest/gtest.h>

TEST(ZorviaCoreTest, ReportsItsVersion)
{
    EXPECT_STREQ(zorvia::frameworkVersion(), "1.0");
}
