// The popover frame: frame and content rectangles for every position, the
// attachment points, the outline with its arrow, and resizing and moving by
// dragging the window.
#include "Views/ZVArrowPopover/ZVArrowPopoverWindow.h"
#include "Views/ZVArrowPopover/ZVArrowPopoverWindowFrame.h"
#include "component/Views/ControlsTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// Checks the popover frame's geometry by plain arithmetic: a content rectangle is turned into a
// frame rectangle, back into a content rectangle, and from there into the outline whose points are
// compared. The helper below moves a computed frame to the origin, because the tests work in the
// frame's own coordinates. In these y grows upwards, whereas the mouse positions in the drag tests
// are widget coordinates with y growing downwards. The position code decides which edge carries
// the arrow, and codes above 11 have none.
QRectF frameFor(const ZVArrowPopoverWindowFrame &frame, const QRectF &content)
{
    const QRectF f = frame.frameRectForContentRect(content);
    return QRectF(QPointF(0, 0), f.size());
}

} // namespace

TEST(ArrowPopoverFrame, BelowCentredWorkedNumbers)
{
    ZVArrowPopoverWindowFrame frame;
    frame.setPopoverPosition(1);
    // Border 2 and margin 2 add 4 on each side, and the arrow adds 16 to the height: 100 + 8 = 108
    // and 50 + 8 + 16 = 74.
    const QRectF f = frame.frameRectForContentRect(QRectF(0, 0, 100, 50));
    EXPECT_EQ(f.size(), QSizeF(108, 74));
    EXPECT_EQ(f.topLeft(), QPointF(-4, -4)); // the content sits at (4, 4) inside the frame

    const QRectF bounds(0, 0, 108, 74);
    const QRectF content = frame.contentRectForFrameRect(bounds);
    EXPECT_EQ(content, QRectF(4, 4, 100, 50));
    const QPainterPath outline = frame.popoverFramePathForContentRect(content);
    const QList<QPointF> points = pathPoints(outline);
    // The outline runs from (1, 1) to (107, 57); the arrow's base from (44, 57) to (64, 57), tip (54, 73).
    EXPECT_TRUE(containsRun(points, {QPointF(44, 57), QPointF(54, 73), QPointF(64, 57)}));
    // The outline runs half a border width inside the frame, hence 1 and 107. QRectF calls the
    // larger y its bottom, so 73 is the arrow's tip; the attachment point at 74 lies on the
    // frame's edge, one beyond it.
    const QRectF body = outline.boundingRect();
    EXPECT_DOUBLE_EQ(body.left(), 1);
    EXPECT_DOUBLE_EQ(body.right(), 107);
    EXPECT_DOUBLE_EQ(body.top(), 1);
    EXPECT_DOUBLE_EQ(body.bottom(), 73);
    EXPECT_EQ(frame.attachmentPointForRect(bounds), QPointF(54, 74));
}

TEST(ArrowPopoverFrame, CornerArrowTipAndAttachmentDiffer)
{
    ZVArrowPopoverWindowFrame frame;
    frame.setPopoverPosition(11);
    const QRectF bounds(0, 0, 108, 74);
    const QList<QPointF> points =
        pathPoints(frame.popoverFramePathForContentRect(frame.contentRectForFrameRect(bounds)));
    // The base starts at the outline's left edge and is 20 wide, which puts the tip at 11. The
    // attachment point is measured from the frame's corner instead and lies 20 in, so the two do
    // not share an x here as they do for a centred arrow.
    EXPECT_TRUE(containsRun(points, {QPointF(1, 57), QPointF(11, 73), QPointF(21, 57)}));
    EXPECT_EQ(frame.attachmentPointForRect(bounds), QPointF(20, 74));
}

TEST(ArrowPopoverFrame, ContentAndFrameRectanglesAreInversesForEveryCode)
{
    ZVArrowPopoverWindowFrame frame;
    // A distance other than zero makes sure that both directions take it into account; with zero,
    // a term missing in one of them would go unnoticed.
    frame.setDistance(3);
    const QRectF content(10, 20, 100, 50);
    for (ZVArrowPopoverPosition code = 0; code <= 12; ++code) {
        frame.setPopoverPosition(code);
        const QRectF back = frame.contentRectForFrameRect(frame.frameRectForContentRect(content));
        EXPECT_EQ(back, content) << "code " << code;
    }
}

TEST(ArrowPopoverFrame, ArrowBandLiesOnTheArrowEdge)
{
    struct Case
    {
        ZVArrowPopoverPosition code;
        QRectF content; // of a 100 x 50 client in a frame at the origin
    };
    // k = 16, border 2, margin 2.
    const Case cases[] = {
        {0, QRectF(4, 4, 100, 50)},  {4, QRectF(4, 4, 100, 50)},  {1, QRectF(4, 4, 100, 50)},
        {10, QRectF(4, 4, 100, 50)}, {2, QRectF(20, 4, 100, 50)}, {7, QRectF(20, 4, 100, 50)},
        {3, QRectF(4, 20, 100, 50)}, {8, QRectF(4, 20, 100, 50)},
    };
    // The band of 16 moves the content only when it lies on the side of the origin: 4 + 16 = 20 in
    // x for codes 2 and 7, in y for 3 and 8. For the other codes it lies on the far side and the
    // content stays at (4, 4).
    for (const Case &c : cases) {
        ZVArrowPopoverWindowFrame frame;
        frame.setPopoverPosition(c.code);
        const QRectF f = frameFor(frame, QRectF(0, 0, 100, 50));
        EXPECT_EQ(frame.contentRectForFrameRect(f), c.content) << "code " << c.code;
    }
}

TEST(ArrowPopoverFrame, AttachmentPointsOfEveryCode)
{
    ZVArrowPopoverWindowFrame frame; // m = 16/2 + 2*2 + 8 = 20
    const QRectF r(0, 0, 200, 100);
    // Indexed by code. The first four are the middles of the edges; the rest lie 20 from a corner,
    // for example code 5 at 100 - 20 = 80 and code 8 at 200 - 20 = 180.
    const QPointF expected[] = {{200, 50}, {100, 100}, {0, 50},  {100, 0}, {200, 20},  {200, 80},
                                {0, 20},   {0, 80},    {180, 0}, {20, 0},  {180, 100}, {20, 100}};
    for (ZVArrowPopoverPosition code = 0; code < 12; ++code) {
        frame.setPopoverPosition(code);
        EXPECT_EQ(frame.attachmentPointForRect(r), expected[code]) << "code " << code;
    }
    // The first code without an arrow has no edge to attach to and gives the origin.
    frame.setPopoverPosition(12);
    EXPECT_EQ(frame.attachmentPointForRect(r), QPointF(0, 0));
    frame.setPopoverPosition(8);
    // A square corner takes the 8 for the rounding out of the sum, so the point moves outwards to
    // 200 - 12 = 188.
    frame.setDrawRoundCornerBesideArrow(false); // m = 12
    EXPECT_EQ(frame.attachmentPointForRect(r), QPointF(188, 0));
}

TEST(ArrowPopoverFrame, SquareCornerBesideCornerArrowStillLeavesTheRadius)
{
    ZVArrowPopoverWindowFrame frame;
    frame.setPopoverPosition(8);
    frame.setDrawRoundCornerBesideArrow(false);
    const QRectF bounds = frameFor(frame, QRectF(0, 0, 100, 50));
    const QPainterPath outline = frame.popoverFramePathForContentRect(frame.contentRectForFrameRect(bounds));
    const QList<QPointF> points = pathPoints(outline);
    // Outline P = (1, 17) to (107, 73): the bottom-right corner is the square point (107, 17),
    // and the arrow starts r + am = 8 left of maxX.
    EXPECT_TRUE(containsRun(points, {QPointF(107, 17), QPointF(99, 17), QPointF(89, 1), QPointF(79, 17)}));
}

TEST(ArrowPopoverFrame, LeftDownwardArrowSpansBelowTheRoundedCorner)
{
    ZVArrowPopoverWindowFrame frame;
    frame.setPopoverPosition(7);
    const QRectF bounds = frameFor(frame, QRectF(0, 0, 100, 50));
    const QRectF content = frame.contentRectForFrameRect(bounds);
    const QList<QPointF> points = pathPoints(frame.popoverFramePathForContentRect(content));
    // With the content at (20, 4) this gives maxY = 4 + 50 + 3 = 57 and minX = 20 - 3 = 17, so the
    // arrow runs from (17, 29) over its tip (1, 39) to (17, 49) and stops 8 short of the corner.
    const qreal maxY = content.y() + content.height() + 3; // margin 2 + border / 2
    const qreal minX = content.x() - 3;
    EXPECT_TRUE(
        containsRun(points, {QPointF(minX, maxY - 28), QPointF(minX - 16, maxY - 18), QPointF(minX, maxY - 8)}));
}

TEST(ArrowPopoverFrame, WithoutArrowTheOutlineIsARoundedRectangleBesideAnEmptyBand)
{
    ZVArrowPopoverWindowFrame frame;
    frame.setDrawsArrow(false);
    const QRectF bounds = frameFor(frame, QRectF(0, 0, 100, 50));
    // Switching the arrow off keeps its room: the height is still 74, while the outline ends at
    // 57. The frame therefore keeps its size when the arrow is switched.
    EXPECT_EQ(bounds.size(), QSizeF(108, 74));
    const QPainterPath outline = frame.popoverFramePathForContentRect(frame.contentRectForFrameRect(bounds));
    EXPECT_EQ(outline.boundingRect(), QRectF(1, 1, 106, 56));
    EXPECT_EQ(curveCount(outline), 4);
}

TEST(ArrowPopoverFrame, CodeAboveElevenHasNoArrowNoBandAndRoundCorners)
{
    ZVArrowPopoverWindowFrame frame;
    frame.setPopoverPosition(20);
    const QRectF bounds = frameFor(frame, QRectF(0, 0, 100, 50));
    // Unlike an arrow that is merely switched off, a code without an edge reserves no band: 50 + 8
    // = 58.
    EXPECT_EQ(bounds.size(), QSizeF(108, 58));
    const QPainterPath outline = frame.popoverFramePathForContentRect(frame.contentRectForFrameRect(bounds));
    EXPECT_EQ(outline.boundingRect(), QRectF(1, 1, 106, 56));
    EXPECT_EQ(curveCount(outline), 4);
    EXPECT_EQ(frame.attachmentPoint(), QPointF(0, 0));
}

TEST(ArrowPopoverFrame, ZeroBorderWidthStillStrokesTheOutline)
{
    auto *client = new QWidget;
    client->resize(60, 30);
    ZVArrowPopoverWindow window(QRectF(0, 0, 60, 30));
    window.setContentView(client);
    window.setBorderWidth(0);
    window.setBorderColor(Qt::red);
    window.setPopoverBackgroundColor(Qt::white);
    // The window is not shown in this test, so the frame is given its size by hand before it is
    // rendered.
    window.popoverWindowFrame()->resize(window.size());
    const QImage image = render(*window.popoverWindowFrame());
    // The left edge of the body runs at x = 0 (border 0, half-width 0): a stroked line shows red there.
    const QColor edge = pixelBL(image, 0, 20);
    // White has full red as well, so it is the low green value that tells the line from the
    // background. The limits are loose to allow for a line blended with what lies around it.
    EXPECT_GT(edge.red(), 100);
    EXPECT_LT(edge.green(), 160);
}

TEST(ArrowPopoverFrame, ResizeDragKeepsTheTopLeftCornerAndHonoursTheMinimum)
{
    auto *client = new QWidget;
    client->resize(100, 50);
    ZVArrowPopoverWindow window(QRectF(0, 0, 100, 50));
    window.setContentView(client);
    window.setResizable(true);
    window.setFrameOrigin(QPointF(200, 200));
    window.show();
    ZVArrowPopoverWindowFrame *frame = window.popoverWindowFrame();
    const QRectF before = window.frame();
    // Window frames have their origin at the bottom left, so the top edge is y plus height. To
    // keep it in place while the height grows by 20, the resize must lower y by 20.
    const qreal top = before.y() + before.height();

    // The right border band (inside the outline, outside the content).
    const QPoint band(105, 40);
    QTest::mousePress(frame, Qt::LeftButton, {}, band);
    QTest::mouseMove(frame, band + QPoint(30, 20));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, band + QPoint(30, 20));
    QRectF after = window.frame();
    EXPECT_DOUBLE_EQ(after.width(), before.width() + 30);
    EXPECT_DOUBLE_EQ(after.height(), before.height() + 20);
    EXPECT_DOUBLE_EQ(after.x(), before.x());
    EXPECT_DOUBLE_EQ(after.y() + after.height(), top);
    // The client takes up the whole change, as border, margin and arrow keep their size.
    EXPECT_EQ(client->size(), QSize(130, 70));

    // Shrinking below the client's first size stops at that size.
    window.setMinSize(QSizeF(100, 50));
    // The frame is 138 wide and 94 high by now, so the grip is found from its current width. The
    // drag asks for 58 by 34, but a content of at least 100 x 50 needs 108 by 74, the size it had
    // at first.
    const QPoint band2(frame->width() - 3, 40);
    QTest::mousePress(frame, Qt::LeftButton, {}, band2);
    QTest::mouseMove(frame, band2 - QPoint(80, 60));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, band2 - QPoint(80, 60));
    after = window.frame();
    EXPECT_DOUBLE_EQ(after.width(), before.width());
    EXPECT_DOUBLE_EQ(after.height(), before.height());
    EXPECT_DOUBLE_EQ(after.y() + after.height(), top);
}

TEST(ArrowPopoverFrame, DragNeedsTheMatchingPermission)
{
    auto *client = new QWidget;
    client->resize(100, 50);
    ZVArrowPopoverWindow window(QRectF(0, 0, 100, 50));
    window.setContentView(client);
    window.setFrameOrigin(QPointF(200, 200));
    window.show();
    ZVArrowPopoverWindowFrame *frame = window.popoverWindowFrame();
    const QRectF before = window.frame();
    // Inside the client area: a move, which needs movable.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(4, 60));
    // The events go straight to the frame, so the client widget does not get to take them.
    QTest::mouseMove(frame, QPoint(24, 70));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(24, 70));
    EXPECT_EQ(window.frame(), before);

    // The same drag is repeated on the same window, so the permission is the one thing that
    // differs.
    window.setMovable(true);
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(4, 60));
    QTest::mouseMove(frame, QPoint(24, 70));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(24, 70));
    // The pointer moves 20 right and 10 down; down is a smaller y for the window, hence -10.
    EXPECT_EQ(window.frame(), before.translated(20, -10));
}
