/*
 * Checks that every level name the logger offers is eleven characters long.
 */
#include "Utils/ZVLogger.h"

#include <gtest/gtest.h>

TEST(LoggerLevelTest, LevelNamesAreElevenCharacters)
{
    for (const QString &name : ZVLogger::levelNames())
        EXPECT_EQ(name.size(), 11);
}
