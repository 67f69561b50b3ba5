// Bytes a long-lived table keeps in blocks of its own: they read back as
// given and stay where they are however much is kept after them, and the
// table is told when most of them are of dropped entries.

#include "platform/ByteBlocks.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QByteArray bytesOf(int i, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype at = 0; at < size; ++at)
        bytes[at] = char('a' + (i + at) % 26);
    return bytes;
}

TEST(ByteBlocksTest, KeptBytesReadBackAndStayWhereTheyAre)
{
    platform::ByteBlocks blocks;
    std::vector<QByteArray> kept;
    std::vector<const char *> places;
    // Several blocks' worth, with one run longer than a block among them.
    for (int i = 0; i < 20000; ++i) {
        const qsizetype size = i == 5000 ? platform::ByteBlocks::BlockBytes + 10 : 20 + i % 90;
        kept.push_back(blocks.keep(bytesOf(i, size)));
        places.push_back(kept.back().constData());
    }
    const QByteArray empty = blocks.keep(QByteArrayView());
    EXPECT_TRUE(empty.isEmpty());
    for (int i = 0; i < 20000; ++i) {
        const qsizetype size = i == 5000 ? platform::ByteBlocks::BlockBytes + 10 : 20 + i % 90;
        ASSERT_EQ(kept[size_t(i)], bytesOf(i, size)) << i;
        EXPECT_EQ(kept[size_t(i)].constData(), places[size_t(i)]) << i;
    }
}

struct ForgottenCase
{
    const char *name;
    qsizetype kept;
    qsizetype forgotten;
    bool mostlyForgotten;
};

class ByteBlocksForgottenTest : public ::testing::TestWithParam<ForgottenCase>
{
};

TEST_P(ByteBlocksForgottenTest, TellsWhenMostOfWhatItHoldsWasForgotten)
{
    platform::ByteBlocks blocks;
    for (qsizetype left = GetParam().kept; left > 0; left -= 1000)
        blocks.reserve(std::min<qsizetype>(left, 1000));
    blocks.forget(GetParam().forgotten);
    EXPECT_EQ(blocks.isMostlyForgotten(), GetParam().mostlyForgotten);
    blocks.clear();
    EXPECT_FALSE(blocks.isMostlyForgotten());
}

constexpr qsizetype Block = platform::ByteBlocks::BlockBytes;

INSTANTIATE_TEST_SUITE_P(Cases, ByteBlocksForgottenTest,
                         ::testing::Values(ForgottenCase{"nothing_forgotten", 4 * Block, 0, false},
                                           ForgottenCase{"less_than_half", 4 * Block, 2 * Block - 1, false},
                                           ForgottenCase{"half", 4 * Block, 2 * Block, true},
                                           ForgottenCase{"all_of_much", 4 * Block, 4 * Block, true},
                                           // Too little to be worth copying the rest anew.
                                           ForgottenCase{"all_of_little", Block / 2, Block / 2, false}),
                         testsupport::CaseName());

} // namespace
