/*
 * Pins the version string reported by the network library to "1.0".
 */
#include "ZorviaNetwork.h"

#include <gtest/gtest.h>

TEST(ZorviaNetworkTest, ReportsItsVersion)
{
    EXPECT_STREQ(zorvianetwork::libraryVersion(), "1.0");
}
