#include "connect/ZVQRCodeRenderer.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// A 3 x 3 matrix with its dark modules on the diagonal.
ZVQRCodeMatrix diagonal()
{
    return ZVQRCodeMatrix::fromRows({"100", "010", "001"});
}

constexpr quint32 kWhite = 0xFFFFFFFF;
constexpr quint32 kBlack = 0xFF000000;

struct MarginCase
{
    const char *name;
    int dimension;
    int module;
    int lead;
    int trail;
};

class QRCodeRendererMarginTest : public ::testing::TestWithParam<MarginCase>
{
};

TEST_P(QRCodeRendererMarginTest, ModulesAreWholePixelsAndTheRemainderIsATransparentMarginSplitLeftAndRight)
{
    const MarginCase c = GetParam();
    const QImage image = ZVQRCodeRenderer::renderDataMatrixImageDimensionWithBgColorWithCodeColor(
        diagonal(), c.dimension, kWhite, kBlack);
    ASSERT_EQ(image.size(), QSize(c.dimension, c.dimension));
    const auto transparent = [&](int x, int y) { return qAlpha(image.pixel(x, y)) == 0; };
    for (int i = 0; i < c.lead; ++i) {
        EXPECT_TRUE(transparent(i, c.dimension / 2)) << "left margin column " << i;
        EXPECT_TRUE(transparent(c.dimension / 2, i)) << "top margin row " << i;
    }
    for (int i = 0; i < c.trail; ++i) {
        EXPECT_TRUE(transparent(c.dimension - 1 - i, c.dimension / 2)) << "right margin column " << i;
        EXPECT_TRUE(transparent(c.dimension / 2, c.dimension - 1 - i)) << "bottom margin row " << i;
    }
    // Module (0, 0) is dark and spans exactly `module` pixels each way.
    EXPECT_EQ(image.pixel(c.lead, c.lead), qRgba(0, 0, 0, 255));
    EXPECT_EQ(image.pixel(c.lead + c.module - 1, c.lead + c.module - 1), qRgba(0, 0, 0, 255));
    EXPECT_EQ(image.pixel(c.lead + c.module, c.lead), qRgba(255, 255, 255, 255));
    EXPECT_EQ(image.pixel(c.lead, c.lead + c.module), qRgba(255, 255, 255, 255));
    // The last module, dark too, ends where the right and bottom margins begin.
    const int end = c.lead + 3 * c.module - 1;
    EXPECT_EQ(image.pixel(end, end), qRgba(0, 0, 0, 255));
}

INSTANTIATE_TEST_SUITE_P(Sizes, QRCodeRendererMarginTest,
                         ::testing::Values(MarginCase{"exact fit", 30, 10, 0, 0}, MarginCase{"one over", 31, 10, 0, 1},
                                           MarginCase{"two over", 32, 10, 1, 1}, MarginCase{"five over", 35, 11, 1, 1}),
                         testsupport::CaseName());

TEST(QRCodeRendererTest, ColoursAreReadAsRedGreenBlueAlphaBytes)
{
    // 0x80 alpha, blue 0x30, green 0x20, red 0x10.
    const QImage image =
        ZVQRCodeRenderer::renderDataMatrixImageDimensionWithBgColorWithCodeColor(diagonal(), 3, 0xFF0000FF, 0x80302010);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(image.pixel(1, 0), qRgba(0xFF, 0, 0, 0xFF));
}

TEST(QRCodeRendererTest, AnIconSitsInAWhiteSquareOfAThirdOfTheModulesInTheMiddle)
{
    // 9 modules of 10 pixels, 2 pixels over: a one-pixel margin on each side.
    QList<QByteArray> rows(9, QByteArray(9, '1'));
    const ZVQRCodeMatrix matrix = ZVQRCodeMatrix::fromRows(rows);
    QImage icon(50, 50, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const QImage image = ZVQRCodeRenderer::renderDataMatrixImageDimensionWithBgColorWithCodeColorWithIcon(
        matrix, 92, kWhite, kBlack, icon);
    // n = 3 modules, offset trunc(3 x 0.5) = 3 modules: the square covers
    // modules 3 to 5, pixels 31 to 60; the icon is inset by one module, to
    // pixels 41 to 50.
    EXPECT_EQ(image.pixel(30, 45), qRgba(0, 0, 0, 255)) << "module 2 stays code";
    EXPECT_EQ(image.pixel(40, 45), qRgba(255, 255, 255, 255)) << "white ring";
    EXPECT_EQ(image.pixel(41, 41), qRgba(255, 0, 0, 255)) << "the icon";
    EXPECT_EQ(image.pixel(50, 50), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(51, 50), qRgba(255, 255, 255, 255)) << "white ring";
    EXPECT_EQ(image.pixel(61, 45), qRgba(0, 0, 0, 255)) << "module 6 stays code";
}

TEST(QRCodeRendererTest, TheEncoderChoosesTheSmallestVersionAndHigherLevelsNeedMoreModules)
{
    const auto low = ZVQRCodeMatrix::encode(QStringLiteral("10.0.0.2:5012"), ZVQRCodeMatrix::Level::L);
    const auto high = ZVQRCodeMatrix::encode(QStringLiteral("10.0.0.2:5012"), ZVQRCodeMatrix::Level::H);
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->moduleCount(), 21) << "version 1";
    EXPECT_GT(high->moduleCount(), low->moduleCount());
    // Finder pattern: the top-left corner module is dark, the one beside the
    // pattern's ring light.
    EXPECT_TRUE(high->isDark(0, 0));
    EXPECT_FALSE(high->isDark(1, 1));
    EXPECT_FALSE(ZVQRCodeMatrix::encode(QString(5000, QLatin1Char('x')), ZVQRCodeMatrix::Level::H).has_value());
}

TEST(QRCodeRendererTest, TooSmallADimensionGivesATransparentImageAndNoneGivesNothing)
{
    const QImage tiny =
        ZVQRCodeRenderer::renderDataMatrixImageDimensionWithBgColorWithCodeColor(diagonal(), 2, kWhite, kBlack);
    ASSERT_EQ(tiny.size(), QSize(2, 2));
    EXPECT_EQ(qAlpha(tiny.pixel(0, 0)), 0);
    EXPECT_TRUE(ZVQRCodeRenderer::renderDataMatrixImageDimensionWithBgColorWithCodeColor(diagonal(), 0, kWhite, kBlack)
                    .isNull());
}

} // namespace
