/*
 * Exercises a last-in, first-out stack of variants and the knob that a slider paints. The stack
 * tests fill a fresh stack and read it back by pop, peek or an enumeration from the bottom up,
 * which shows that invalid values and bad indexes change nothing. The slider test calls the knob
 * drawing directly on a transparent image and reads single pixels.
 */
#include "common/ZVSliderCell.h"
#include "common/ZVStack.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// The navigation stack.

TEST(ZVStackTest, PushPopPeekKeepLastInFirstOut)
{
    ZVStack stack;
    EXPECT_FALSE(stack.pop().isValid());
    EXPECT_FALSE(stack.peek().isValid());
    EXPECT_EQ(stack.count(), 0);
    stack.push(QStringLiteral("a"));
    // An invalid variant is dropped, so three pushes give a count of 2.
    stack.push(QVariant());
    stack.push(QStringLiteral("b"));
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.peek(), QVariant(QStringLiteral("b")));
    EXPECT_EQ(stack.pop(), QVariant(QStringLiteral("b")));
    EXPECT_EQ(stack.pop(), QVariant(QStringLiteral("a")));
    EXPECT_EQ(stack.count(), 0);
    stack.push(1);
    stack.clear();
    EXPECT_EQ(stack.count(), 0);
}

TEST(ZVStackTest, ReplaceCountsFromTheBottomAndIgnoresBadArguments)
{
    ZVStack stack;
    for (int i = 0; i < 3; ++i)
        stack.push(i);
    stack.replaceObjectAtIndexWithObject(0, QStringLiteral("first"));
    // With three entries the last index is 2, so 3 is out of range and must not append.
    stack.replaceObjectAtIndexWithObject(3, QStringLiteral("beyond"));
    stack.replaceObjectAtIndexWithObject(1, QVariant());
    QVariantList seen;
    stack.enumerateObjectsUsingBlock([&](const QVariant &object, qsizetype, bool *) { seen << object; });
    EXPECT_EQ(seen, (QVariantList{QStringLiteral("first"), 1, 2}));
}

TEST(ZVStackTest, EnumerationStopsAfterTheCallThatSetsTheFlag)
{
    ZVStack stack;
    for (int i = 0; i < 3; ++i)
        stack.push(i * 10);
    QList<qsizetype> indexes;
    stack.enumerateObjectsUsingBlock([&](const QVariant &, qsizetype index, bool *stop) {
        indexes << index;
        *stop = index == 1;
    });
    EXPECT_EQ(indexes, (QList<qsizetype>{0, 1}));
}

// The two-tone slider knob.

TEST(ZVSliderCellTest, InnerDiscIsGreyAtRestAndBlackWhileDragged)
{
    ZVSliderCell slider;
    slider.resize(200, 30);
    slider.setRange(0, 100);
    slider.setValue(50);
    const QRectF knob(80, 0, 30, 30);
    const QPoint centre = knob.center().toPoint();
    for (const bool down : {false, true}) {
        slider.setSliderDown(down);
        QImage image(slider.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        slider.drawKnob(painter, knob);
        painter.end();
        const QColor inner = image.pixelColor(centre);
        // At rest the grey is 0.446 x 255 = 113.7, rounded to 114; while dragged it is 0.
        const int expected = down ? 0 : qRound(0.446 * 255);
        EXPECT_NEAR(inner.red(), expected, 2) << "down=" << down;
        // The white ring shows between the two discs (below the centre, as it is moved down).
        EXPECT_EQ(image.pixelColor(centre.x(), int(knob.bottom()) - 5), QColor(Qt::white)) << "down=" << down;
    }
}
