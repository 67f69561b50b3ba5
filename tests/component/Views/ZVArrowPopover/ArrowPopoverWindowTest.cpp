// The popover window: wrapping the client view, and keeping the arrow edge
// (or the attachment point) in place on the screen while its geometry
// settings change.
#include "Views/ZVArrowPopover/ZVArrowPopoverWindow.h"
#include "component/Views/ControlsTestSupport.h"

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

struct WindowFixture : ::testing::Test
{
    WindowFixture() : client(new QWidget), window(QRectF(0, 0, 100, 50))
    {
        client->resize(100, 50);
        window.setContentView(client);
        window.setFrameOrigin(QPointF(300, 200));
    }
    // The client's frame inside the window, bottom-left.
    QRectF clientFrame() const
    {
        return QRectF(client->x(), window.frame().height() - client->y() - client->height(), client->width(),
                      client->height());
    }
    QPointF attachmentOnScreen() const
    {
        return window.frame().topLeft() + window.popoverWindowFrame()->attachmentPoint();
    }
    QWidget *client;
    ZVArrowPopoverWindow window;
};

} // namespace

TEST_F(WindowFixture, WrapsTheClientViewAndAnswersIt)
{
    EXPECT_EQ(window.contentView(), client);
    ASSERT_NE(window.popoverWindowFrame(), nullptr);
    EXPECT_NE(static_cast<QWidget *>(window.popoverWindowFrame()), client);
    EXPECT_EQ(window.frame().size(), QSizeF(108, 74));
    EXPECT_EQ(clientFrame(), QRectF(4, 4, 100, 50));
    EXPECT_FALSE(window.canBecomeMainWindow());
    window.setCanBecomeKey(false);
    EXPECT_FALSE(window.canBecomeMainWindow());
    EXPECT_FALSE(window.canBecomeKeyWindow());
}

TEST(ArrowPopoverWindow, HasNoFrameViewBeforeItsFirstClient)
{
    ZVArrowPopoverWindow window(QRectF(0, 0, 10, 10));
    EXPECT_EQ(window.popoverWindowFrame(), nullptr);
    EXPECT_EQ(window.contentRectForFrameRect(QRectF(0, 0, 50, 50)), QRectF());
}

TEST_F(WindowFixture, SettingCurrentValuesChangesNothing)
{
    const QRectF frame = window.frame();
    const QRectF inside = clientFrame();
    PaintCounter paints(window.popoverWindowFrame());
    window.show();
    paints.settle();
    window.setDistance(window.distance());
    window.setArrowHeight(window.arrowHeight());
    window.setBorderWidth(window.borderWidth());
    window.setViewMargin(window.viewMargin());
    window.setArrowMargin(window.arrowMargin());
    window.setPopoverPosition(window.popoverPosition());
    EXPECT_EQ(paints.settle(), 0);
    EXPECT_EQ(window.frame(), frame);
    EXPECT_EQ(clientFrame(), inside);
}

TEST_F(WindowFixture, PositionChangeKeepsTheAttachmentPointAndKeyStatus)
{
    window.show();
    window.activateWindow();
    testsupport::waitFor([&] { return window.isActiveWindow(); }, 2000);
    const bool wasKey = window.isKeyWindow();
    const QSizeF size = window.frame().size();
    const QPointF anchor = attachmentOnScreen();
    const qreal k = window.arrowHeight() + window.distance();
    window.setPopoverPosition(2);
    EXPECT_EQ(window.frame().size(), QSizeF(size.width() + k, size.height() - k));
    EXPECT_EQ(attachmentOnScreen(), anchor);
    EXPECT_EQ(clientFrame(), QRectF(20, 4, 100, 50));
    EXPECT_TRUE(window.isVisible());
    if (wasKey) {
        EXPECT_TRUE(testsupport::waitFor([&] { return window.isKeyWindow(); }, 2000));
    }
}

TEST_F(WindowFixture, ArrowBandChangeKeepsTheArrowEdge)
{
    // Arrow on top: the top edge stays, the bottom edge moves down by the change.
    const QRectF before = window.frame();
    const QRectF inside = clientFrame();
    window.setDistance(5);
    const QRectF after = window.frame();
    EXPECT_DOUBLE_EQ(after.y() + after.height(), before.y() + before.height());
    EXPECT_DOUBLE_EQ(after.y(), before.y() - 5);
    EXPECT_EQ(clientFrame(), inside); // same place relative to the bottom edge

    // Arrow on the left: the left edge stays, the client shifts right with the band.
    window.setPopoverPosition(2);
    const QRectF left = window.frame();
    const QRectF leftInside = clientFrame();
    window.setArrowHeight(20);
    EXPECT_DOUBLE_EQ(window.frame().x(), left.x());
    EXPECT_DOUBLE_EQ(window.frame().width(), left.width() + 4);
    EXPECT_EQ(clientFrame(), leftInside.translated(4, 0));
}

TEST_F(WindowFixture, OutlineChangeKeepsTheArrowEdge)
{
    window.setPopoverPosition(2);
    const QRectF before = window.frame();
    window.setBorderWidth(3);
    const QRectF after = window.frame();
    EXPECT_DOUBLE_EQ(after.x(), before.x());
    EXPECT_DOUBLE_EQ(after.x() + after.width(), before.x() + before.width() + 2);
    EXPECT_DOUBLE_EQ(after.y(), before.y() - 1);
    EXPECT_DOUBLE_EQ(after.y() + after.height(), before.y() + before.height() + 1);
    EXPECT_EQ(clientFrame().size(), QSizeF(100, 50));
}

TEST_F(WindowFixture, ArrowMarginChangeKeepsTheFrame)
{
    const QRectF before = window.frame();
    window.setArrowMargin(12);
    EXPECT_EQ(window.frame(), before);
    EXPECT_EQ(window.arrowMargin(), 12);
}

TEST_F(WindowFixture, ContentSizeMovesTheWindowToTheOrigin)
{
    window.setContentSize(QSizeF(200, 80));
    EXPECT_EQ(window.frame(), QRectF(0, 0, 208, 104));
}

TEST_F(WindowFixture, FrameChangeLaysTheClientOut)
{
    window.setFrameDisplayAnimate(QRectF(10, 10, 208, 124), true, false);
    EXPECT_EQ(clientFrame(), QRectF(4, 4, 200, 100));
}
