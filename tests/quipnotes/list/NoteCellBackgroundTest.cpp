// The bubble behind a note cell: its shadow is a soft, blurred one that fades
// out below the card, and its glossy strip is drawn from the highlight
// pictures, the middle one stretched once per width and kind and shared.
#include "support/TestSupport.h"
#include "views/QNRightCellBgView.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The bubble drawn over white, as a row shows it.
QImage drawnOnWhite(QNRightCellBgView &bubble)
{
    QImage image(bubble.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    bubble.render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

std::unique_ptr<QNRightCellBgView> bubble(int width, int height, double marginTop, double marginBottom)
{
    auto view = std::make_unique<QNRightCellBgView>();
    view->setMarginTop(marginTop);
    view->setMarginBottom(marginBottom);
    view->resize(width, height);
    view->show();
    return view;
}

} // namespace

TEST(NoteCellBackgroundTest, TheCardCastsABlurredShadowThatFadesOutBelowIt)
{
    auto view = bubble(300, 80, 10, 16);
    const QImage image = drawnOnWhite(*view);
    const int x = 150;
    const int bottom = int(view->bgRect().bottom()); // the card's last row of pixels
    auto darkness = [&](int below) { return 255 - qGray(image.pixel(x, bottom + below)); };
    // Several points below the edge there is still some shadow, lighter the further away.
    EXPECT_GT(darkness(1), darkness(4));
    EXPECT_GT(darkness(4), 0) << "a blurred shadow reaches beyond its 2-point offset";
    EXPECT_GE(darkness(4), darkness(7));
    EXPECT_EQ(darkness(14), 0) << "and fades out within its blur";
    // The shadow also softens the card's sides, not only its bottom.
    const int right = int(view->bgRect().right());
    EXPECT_GT(255 - qGray(image.pixel(right + 3, 40)), 0);
}

TEST(NoteCellBackgroundTest, TheSelectionFrameCastsABlurredShadowToo)
{
    auto plain = bubble(300, 80, 12, 16);
    auto selected = bubble(300, 80, 12, 16);
    selected->setIsSelected(true);
    const QImage image = drawnOnWhite(*selected);
    const int bottom = int(selected->selectBgRect().bottom());
    EXPECT_GT(255 - qGray(image.pixel(150, bottom + 2)), 0);
    EXPECT_NE(image, drawnOnWhite(*plain));
}

TEST(NoteCellBackgroundTest, TheHighlightStripLiesTwoPointsBelowTheCardTopBetweenItsCaps)
{
    auto view = bubble(320, 70, 8, 4);
    view->setPopMarginSide(5);
    view->resize(320, 72);
    EXPECT_EQ(view->leftPopRect(), QRectF(15, 10, 9, 11));
    EXPECT_EQ(view->midPopRect(), QRectF(24, 10, 320 - 30 - 18, 11));
    EXPECT_EQ(view->rightPopRect(), QRectF(320 - 15 - 9, 10, 9, 11));
    EXPECT_EQ(view->midPopImage().size(), QSize(272, 11));
    // A new top margin moves the strip with the card.
    view->setMarginTop(20);
    EXPECT_EQ(view->midPopRect().top(), 22);
    EXPECT_FALSE(QNRightCellBgView::leftPopImage().isNull());
    EXPECT_EQ(QNRightCellBgView::leftPopImage().size(), QSize(9, 11));
    EXPECT_EQ(QNRightCellBgView::rightPopImage().size(), QSize(9, 11));
}

TEST(NoteCellBackgroundTest, RowsOfOneWidthAndKindShareOneStretchedMiddlePicture)
{
    auto first = bubble(401, 60, 0, 0);
    auto second = bubble(401, 60, 0, 0);
    auto wider = bubble(402, 60, 0, 0);
    EXPECT_EQ(first->midPopImage().cacheKey(), second->midPopImage().cacheKey());
    EXPECT_NE(first->midPopImage().cacheKey(), wider->midPopImage().cacheKey());
    const QRectF rect(0, 0, 381, 11);
    EXPECT_EQ(QNRightCellBgView::expandMidPopImageWithRect(rect).cacheKey(),
              QNRightCellBgView::expandMidPopImageWithRect(rect).cacheKey());
    // The collapsed and the expanded kinds keep pictures of their own.
    EXPECT_NE(QNRightCellBgView::collapseMidPopImageWithRect(rect).cacheKey(),
              QNRightCellBgView::expandMidPopImageWithRect(rect).cacheKey());
}

TEST(NoteCellBackgroundTest, TheMiddlePicturesKeptAreTheLastTenMade)
{
    for (int width = 100; width < 130; ++width)
        QNRightCellBgView::expandMidPopImageWithRect(QRectF(0, 0, width, 11));
    EXPECT_EQ(QNRightCellBgView::midPopImageCacheCount(), QNRightCellBgView::MidPopImageCacheSize);
    const qint64 recent = QNRightCellBgView::expandMidPopImageWithRect(QRectF(0, 0, 129, 11)).cacheKey();
    EXPECT_EQ(QNRightCellBgView::expandMidPopImageWithRect(QRectF(0, 0, 129, 11)).cacheKey(), recent);
    EXPECT_EQ(QNRightCellBgView::midPopImageCacheCount(), QNRightCellBgView::MidPopImageCacheSize);
}

TEST(NoteCellBackgroundTest, APictureOfEachColourShowsTheStripLighterThanTheFaceBelowIt)
{
    // Written to build/screenshots/ for a person to look at.
    const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage sheet(360, 5 * 70, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xf4, 0xf5, 0xf7));
    QPainter painter(&sheet);
    for (int tag = 1; tag <= 5; ++tag) {
        auto view = bubble(360, 70, 12, 12);
        view->setBorderRadius(22);
        view->setPopMarginSide(10);
        view->setColorTag(tag);
        view->setIsSelected(tag == 4);
        const QImage image = drawnOnWhite(*view);
        const QRectF strip = view->midPopRect();
        const int x = int(strip.center().x());
        EXPECT_GT(qGray(image.pixel(x, int(strip.top()) + 1)), qGray(image.pixel(x, int(strip.bottom()) + 4)))
            << "colour " << tag;
        view->render(&painter, QPoint(0, (tag - 1) * 70), QRegion(), QWidget::RenderFlags());
    }
    painter.end();
    EXPECT_TRUE(sheet.save(folder + QStringLiteral("/note-bubbles.png")));
}
