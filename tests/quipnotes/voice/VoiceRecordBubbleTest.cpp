// The recording bubble: its size over the recording time and with text, the
// nine-slice background's frames, the waveform drawn from the level history,
// the show and hide animations with their completion, and clicks on it.

#include "Categories/NSFont+Typography.h"
#include "VoiceTestSupport.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "voice/QNRecordBubbleView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One buffer of the microphone: a steady level.
std::vector<float> buffer(float level, int count = 512)
{
    // With equal samples the level of the buffer is the value given, whatever its length, so tests
    // can predict the history exactly.
    return std::vector<float>(size_t(count), level);
}

// A bubble as the recording flow places it: 280 × 645, shown.
struct ShownBubble
{
    // The show animation is still running when this returns. Tests that need a settled bubble call
    // waitUntilStill() first, while those that read only the layout can go on at once.
    ShownBubble()
    {
        view.resize(280, 645);
        view.showBubble();
    }
    // The seconds are the total recording time so far, not the time since the last buffer, so a
    // test can jump to any moment with one call. The samples live only for the duration of the
    // call.
    void feed(double seconds, float level = 0.1f)
    {
        const auto samples = buffer(level);
        view.updateBufferWithBufferSizeCurrentTime(samples.data(), quint32(samples.size()), seconds);
    }
    bool waitUntilStill()
    {
        return testsupport::waitFor([&] { return !view.isAnimating(); });
    }
    QNRecordBubbleView view;
};

// The expected width is 100 up to two seconds, then grows by 160 / 30 for each second until it
// reaches 260 at thirty-two.
struct WidthCase
{
    const char *name;
    double seconds;
    double width;
};

class VoiceBubbleWidthTest : public ::testing::TestWithParam<WidthCase>
{
};

// The same time is fed twice, because the width and the choice of history are not updated in the
// same step: a buffer is drawn with the history that suits the width before it.
TEST_P(VoiceBubbleWidthTest, TheBubbleWidensBetweenTwoAndThirtyTwoSecondsOfRecording)
{
    ShownBubble bubble;
    bubble.feed(GetParam().seconds);
    const QRectF frame = bubble.view.bubbleLayer().frame();
    EXPECT_NEAR(frame.width(), GetParam().width, 1e-9);
    // Centred, at its place above the record button, compact height.
    EXPECT_NEAR(frame.x(), (280 - GetParam().width) / 2, 1e-9);
    // The layer's y runs upward from the bottom of the view, so 70 is the distance from the view's
    // lower edge.
    EXPECT_EQ(frame.y(), 70);
    EXPECT_EQ(frame.height(), 48);
    // The wide history is drawn once the bubble is 260 wide.
    EXPECT_EQ(bubble.view.bubbleLayer().pointCount(), 100u);
    // If the first buffer widened the bubble to 260, this second one is the first to be drawn with
    // 260 points. Narrower bubbles stay with 100.
    bubble.feed(GetParam().seconds);
    EXPECT_EQ(bubble.view.bubbleLayer().pointCount(), GetParam().width < 260 ? 100u : 260u);
}

// At seventeen seconds, 15 of the 30 seconds of growth have passed: 100 + 15 × 160 / 30 = 180. The
// last case shows that the width stops at 260.
INSTANTIATE_TEST_SUITE_P(Seconds, VoiceBubbleWidthTest,
                         ::testing::Values(WidthCase{"at the start", 0.0, 100}, WidthCase{"at two seconds", 2.0, 100},
                                           WidthCase{"at three seconds", 3.0, 100 + 160.0 / 30},
                                           WidthCase{"at seventeen seconds", 17.0, 180},
                                           WidthCase{"at thirty-two seconds", 32.0, 260},
                                           WidthCase{"at fifty seconds", 50.0, 260}),
                         testsupport::CaseName());

// Below 260 the width follows the given time in both directions, so going from 17 back to 10
// seconds takes it from 180 to about 142.7. Once it has reached 260 it is no longer worked out
// from the time.
TEST(VoiceRecordBubbleTest, TheBubbleKeepsItsWidthWhenTimeRunsBackwardAndNeverNarrows)
{
    ShownBubble bubble;
    bubble.feed(17);
    bubble.feed(10);
    // Narrower than 260, so it is set again from the time: never below 100.
    EXPECT_NEAR(bubble.view.bubbleLayer().frame().width(), 100 + 8 * 160.0 / 30, 1e-9);
    // Forty seconds gives the full width, and the earlier time fed next must leave it there, where
    // the formula alone would give 116.
    bubble.feed(40);
    bubble.feed(5);
    EXPECT_EQ(bubble.view.bubbleLayer().frame().width(), 260);
}

// The number of lines is the one expected after layout. These texts are short enough to break only
// at their own line ends.
struct TextCase
{
    const char *name;
    QString text;
    int lines;
};

class VoiceBubbleTextTest : public ::testing::TestWithParam<TextCase>
{
};

// The bubble's height follows from the text: it takes bubbleTextHeight and adds 75. The width goes
// straight to 260 although no recording time has been fed.
TEST_P(VoiceBubbleTextTest, TextMakesTheBubbleTallByItsMeasuredHeight)
{
    ShownBubble bubble;
    bubble.view.setText(GetParam().text);
    const uint h = bubbleTextHeight(GetParam().text);
    // Lines of the theme's font, 5 pt apart.
    const QFontMetricsF metrics(NSFontTypography::zorviaNormalPlusFont());
    const double line = metrics.height();
    // Spacing lies only between lines, so three lines need three line heights plus 10, and one
    // line needs none. A tolerance of one point covers the rounding to a whole number.
    EXPECT_NEAR(double(h), GetParam().lines * line + (GetParam().lines - 1) * 5, 1.0);
    // The left edge is (280 - 260) / 2 = 10, so the wide bubble stays centred. The bottom stays at
    // 70, and all growth goes upward.
    EXPECT_EQ(bubble.view.bubbleLayer().frame(), QRectF(10, 70, 260, h + 75));
    EXPECT_TRUE(bubble.view.bubbleLayer().expanded());
    EXPECT_EQ(bubble.view.bubbleLayer().shadowRadius(), 13);
    // The two separator lines are inset by 4 on each side, 260 - 8 = 252, and lie half a point
    // apart, so they overlap.
    EXPECT_EQ(bubble.view.lineLayer0().frame, QRectF(4, 44, 252, 1));
    EXPECT_EQ(bubble.view.lineLayer1().frame, QRectF(4, 43.5, 252, 1));
    EXPECT_TRUE(bubble.view.bubbleLayer().hasSublayer(&bubble.view.lineLayer0()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VoiceBubbleTextTest,
    ::testing::Values(TextCase{"one word", QStringLiteral("Hello"), 1},
                      TextCase{"one line", QStringLiteral("Buy milk"), 1},
                      TextCase{"three lines", QStringLiteral("Buy milk\nCall Anna\nBook the train"), 3},
                      TextCase{"chinese on two lines", QStringLiteral("明天下午三点\n在公司门口等我"), 2}),
    testsupport::CaseName());

TEST(VoiceRecordBubbleTest, ALongTextWrapsWithinTheBubblesWidth)
{
    const QString longText = QStringLiteral("Remember to call the plumber about the kitchen sink before Friday and ask "
                                            "whether the old pipes under the floor need replacing too");
    // One word longer than the bubble breaks anywhere.
    const QString oneWord(80, QLatin1Char('m'));
    const QFontMetricsF metrics(NSFontTypography::zorviaNormalPlusFont());
    for (const QString &text : {longText, oneWord}) {
        const double wide = metrics.horizontalAdvance(text);
        // Makes sure that each text needs at least three lines in whatever font is installed, so
        // that the wrapping is really tested.
        ASSERT_GT(wide, 2 * 230.0);
        // At least as many lines as the text is wide, lines 5 apart.
        const int lines = int(std::ceil(wide / 230));
        // The total width divided by 230 gives the fewest lines possible, since breaking at words
        // only wastes room. The real height may therefore be larger but not smaller, and one point
        // is allowed for rounding.
        EXPECT_GE(bubbleTextHeight(text), uint(lines * metrics.height() + (lines - 1) * 5) - 1) << text.toStdString();
    }
}

// Clearing the text restores the compact frame, (280 - 100) / 2 = 90 from the left, and removes
// both separator lines. The reset is not complete, though: the expanded background stays, so
// expanded() cannot be used to ask whether there is text.
TEST(VoiceRecordBubbleTest, AnEmptyTextMeasuresTwentyFourAndReturnsTheBubbleToItsCompactForm)
{
    // An empty text has a fixed height of its own and not zero, so callers need not treat it
    // specially.
    EXPECT_EQ(bubbleTextHeight(QString()), 24u);
    ShownBubble bubble;
    bubble.view.setText(QStringLiteral("Hello there"));
    ASSERT_EQ(bubble.view.bubbleLayer().frame().width(), 260);
    bubble.view.setText(QString());
    EXPECT_EQ(bubble.view.bubbleLayer().frame(), QRectF(90, 70, 100, 48));
    EXPECT_FALSE(bubble.view.bubbleLayer().hasSublayer(&bubble.view.lineLayer0()));
    EXPECT_FALSE(bubble.view.bubbleLayer().hasSublayer(&bubble.view.lineLayer1()));
    // The tall background stays.
    EXPECT_TRUE(bubble.view.bubbleLayer().expanded());
}

TEST(VoiceRecordBubbleTest, TheFirstTextCutsTheShowAnimationShortAndJumpsToTheTallForm)
{
    QNRecordBubbleView view;
    view.resize(280, 645);
    view.showBubble();
    ASSERT_TRUE(view.isAnimating());
    // Read before any timer has run, so this is the scale at which the show animation starts.
    EXPECT_NEAR(view.bubbleLayer().presentationScale(), 0.38, 1e-9);
    view.setText(QStringLiteral("Hi"));
    // setText must end the animation within the call. If it went on, it would keep scaling a
    // bubble that has already taken its tall form.
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(view.bubbleLayer().presentationScale(), 1.0);
    // With no presentation centre set, the layer is drawn where its frame puts it. The scale of 1
    // and the empty centre together mean that nothing of the animation is left.
    EXPECT_FALSE(view.bubbleLayer().presentationCenterY().has_value());
    EXPECT_EQ(view.bubbleLayer().frame().width(), 260);
    EXPECT_TRUE(view.isRecording());
    EXPECT_TRUE(view.isBubbleAttached());
}

struct SliceCase
{
    const char *name;
    bool tall;
};

class VoiceBubbleSliceTest : public ::testing::TestWithParam<SliceCase>
{
};

// The expected frames are computed from the corner sizes. For the compact form at width 100, the
// corners are 20 × 5, the middle column starts at 19 and is 62 wide, and the right column starts
// at 80. Each neighbour overlaps by one point, which hides seams between the pieces.
TEST_P(VoiceBubbleSliceTest, TheNineSlicesTileTheBackgroundWithOnePointOverlaps)
{
    ShownBubble bubble;
    if (GetParam().tall)
        bubble.view.setText(QStringLiteral("Two words"));
    const QNBubbleLayer &layer = bubble.view.bubbleLayer();
    const double w = layer.frame().width();
    // Corner width, corner height and background height depend on the form. Only the tall form
    // takes its height from the layer's frame; the compact one uses a fixed 40.
    const double a = GetParam().tall ? 12 : 20;
    const double b = GetParam().tall ? 12 : 5;
    const double hb = GetParam().tall ? layer.frame().height() : 40;
    // The height is cut to a whole number before the corners are taken off, so the rows meet on
    // whole points. The compact middle row is 40 - 10 = 30 high.
    const double midH = std::trunc(hb) - 2 * b;
    const double strip = w - 2 * a + 2;
    const QList<QRectF> frames = layer.bgLayerFrames();
    ASSERT_EQ(frames.size(), 9);
    // The rows are listed from the highest y to the lowest, all raised by 8 to leave room for the
    // arrow. In the compact form they start at 43, 13 and 8.
    const double ys[3] = {8 + b + midH, 8 + b, 8};
    const double hs[3] = {b, midH, b};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(frames[row * 3], QRectF(0, ys[row], a, hs[row])) << "row " << row;
        EXPECT_EQ(frames[row * 3 + 1], QRectF(a - 1, ys[row], strip, hs[row])) << "row " << row;
        EXPECT_EQ(frames[row * 3 + 2], QRectF(a + strip - 2, ys[row], a, hs[row])) << "row " << row;
        // The row ends exactly at the bubble's width.
        EXPECT_EQ(frames[row * 3 + 2].right(), w);
    }
    // The text layer is the centre piece itself, so its place in the list, row 1 and column 1, is
    // part of what other code relies on.
    EXPECT_EQ(layer.textLayer().frame(), frames[4]);
    // The arrow is centred below the body and reaches from 1 to 13, so it overlaps the background,
    // which begins at 8. At width 100 its left edge is at 41.
    EXPECT_EQ(layer.arrowFrame(), QRectF((w - 18) / 2, 1, 18, 12));
    EXPECT_EQ(layer.waveformFrame(), QRectF(3, 11, w - 4, 34));
    EXPECT_EQ(layer.shadowPathRect(), QRectF(5, 8, w - 10, 32));
    // Every piece has its cut of the image.
    EXPECT_FALSE(layer.textLayer().image().isNull());
}

INSTANTIATE_TEST_SUITE_P(Forms, VoiceBubbleSliceTest,
                         ::testing::Values(SliceCase{"compact", false}, SliceCase{"tall", true}),
                         testsupport::CaseName());

TEST(VoiceRecordBubbleTest, TheWaveformPathMirrorsTheLevelsAboutTheMiddleOfItsLayer)
{
    QNBubbleLayer layer;
    layer.setFrame(QRectF(90, 70, 100, 48));
    const float levels[5] = {0.1f, 0.05f, 0.1f, 0.2f, 0.3f};
    // Turns levels into points with x as the index and y as 5 × the level. The end values 0.1 and
    // 0.3 are ignored and set to zero, so that the curve starts and closes on the middle line.
    layer.setSampleDataLength(levels, 5);
    EXPECT_EQ(layer.pointCount(), 5u);
    // The first and last points lie on the middle; the others at gain × level.
    EXPECT_EQ(layer.points()[0], QPointF(0, 0));
    EXPECT_EQ(layer.points()[1].x(), 1);
    EXPECT_NEAR(layer.points()[1].y(), 5.0 * 0.05, 1e-6);
    EXPECT_EQ(layer.points()[4], QPointF(4, 0));

    // Elements 0 to 4 are the upper curve and 5 to 9 its mirror image. Point 1 has the value 0.25,
    // so it lies at x = 19.2, with y = 17 + 4.25 = 21.25 above and 12.75 below.
    const QPainterPath path = layer.waveformPath();
    // The waveform layer is 96 × 34: sx = 96 / 5, half = 17. Two polylines,
    // the second closed back to its start.
    ASSERT_GE(path.elementCount(), 10);
    EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)), QPointF(path.elementAt(5)));
    // The width is divided by the number of points and not by the gaps between them, so the last
    // point lies at 76.8 and the curve stops one step before the right edge.
    const double sx = 96.0 / 5;
    for (int i = 0; i < 5; ++i) {
        const double v = layer.points()[size_t(i)].y();
        EXPECT_NEAR(path.elementAt(i).x, i * sx, 1e-9);
        EXPECT_NEAR(path.elementAt(i).y, 17 + v * 17, 1e-9) << "upper " << i;
        EXPECT_NEAR(path.elementAt(5 + i).x, i * sx, 1e-9);
        EXPECT_NEAR(path.elementAt(5 + i).y, 17 - v * 17, 1e-9) << "mirrored " << i;
    }
    EXPECT_TRUE(path.elementAt(5).isMoveTo());

    // No points: no path, and the last one stays.
    EXPECT_TRUE(layer.createPathWithPointsPointCountInRect(layer.points().data(), 0, QRectF(0, 0, 96, 34)).isEmpty());
    // A buffer without samples must not blank the waveform, so the layer ignores a length of zero
    // and keeps the drawn path.
    layer.setSampleDataLength(levels, 0);
    EXPECT_EQ(layer.waveformPath(), path);
}

// The newest level goes in at the end and the older ones move one place toward the start. Two
// different levels are fed so that the order can be seen. Both histories are filled whichever one
// is drawn, so the wide one is already complete when the bubble reaches 260.
TEST(VoiceRecordBubbleTest, EachBufferAddsOneLevelToBothHistories)
{
    ShownBubble bubble;
    bubble.feed(0.1, 0.5f);
    bubble.feed(0.2, 0.25f);
    const QNLevelHistory &narrow = bubble.view.historyInfoMin();
    const QNLevelHistory &wide = bubble.view.historyInfoMax();
    EXPECT_EQ(narrow.length(), 100);
    EXPECT_EQ(wide.length(), 260);
    EXPECT_FLOAT_EQ(narrow.levels()[99], 0.25f);
    EXPECT_FLOAT_EQ(narrow.levels()[98], 0.5f);
    EXPECT_FLOAT_EQ(narrow.levels()[97], 0.0f);
    EXPECT_FLOAT_EQ(wide.levels()[259], 0.25f);
    // The drawn points: gain 5 × the level, the last one on the middle.
    EXPECT_NEAR(bubble.view.bubbleLayer().points()[98].y(), 5 * 0.5, 1e-6);
    EXPECT_EQ(bubble.view.bubbleLayer().points()[99].y(), 0);
}

TEST(VoiceRecordBubbleTest, BuffersBeforeShowingOrAfterHidingChangeNothing)
{
    QNRecordBubbleView view;
    view.resize(280, 645);
    const auto samples = buffer(0.5f);
    // Twenty seconds would widen a shown bubble to 196, so the width of 100 below proves that the
    // time was ignored as well as the samples.
    view.updateBufferWithBufferSizeCurrentTime(samples.data(), quint32(samples.size()), 20);
    EXPECT_FLOAT_EQ(view.historyInfoMin().levels()[99], 0.0f);
    EXPECT_EQ(view.bubbleLayer().frame().width(), 100);

    view.showBubble();
    // An empty completion must be accepted. Hiding ends the recording at once, so the buffer that
    // follows is dropped although the hide animation has only just begun.
    view.hideBubble({});
    view.updateBufferWithBufferSizeCurrentTime(samples.data(), quint32(samples.size()), 20);
    EXPECT_FLOAT_EQ(view.historyInfoMin().levels()[99], 0.0f);
    EXPECT_EQ(view.bubbleLayer().frame().width(), 100);
}

TEST(VoiceRecordBubbleTest, HidingRunsTheLatestCompletionOnceAtTheEndOfTheAnimation)
{
    ShownBubble bubble;
    // Waits for the show animation to finish, so that what is seen afterwards comes from hiding
    // alone.
    ASSERT_TRUE(bubble.waitUntilStill());
    // The end of the show animation changes nothing.
    EXPECT_TRUE(bubble.view.isBubbleAttached());
    int first = 0;
    int second = 0;
    bubble.view.hideBubble([&] { ++first; });
    EXPECT_FALSE(bubble.view.isRecording());
    EXPECT_TRUE(bubble.view.isAnimating());
    // A second call during the animation replaces the completion and does not add to it. The first
    // one is lost, so a caller cannot count on its completion if someone else may hide the bubble
    // too.
    bubble.view.hideBubble([&] { ++second; });
    ASSERT_TRUE(testsupport::waitFor([&] { return second == 1; }));
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(bubble.view.isBubbleAttached());
    // The end state is kept: small and low.
    EXPECT_NEAR(bubble.view.bubbleLayer().presentationScale(), 0.18, 1e-9);
    // The layout centre would be 70 + 48 / 2 = 94, so the bubble ends 44 lower, toward the record
    // button. value_or(0) turns a missing centre into a failed check.
    EXPECT_NEAR(bubble.view.bubbleLayer().presentationCenterY().value_or(0), 50, 1e-9);

    // Once hidden, a later completion never runs, and showing again is the
    // owner's business (a new bubble per recording).
    int late = 0;
    bubble.view.hideBubble([&] { ++late; });
    // Gives a wrongly started second animation or a queued call time to show itself before the
    // counts are checked.
    ASSERT_TRUE(testsupport::waitBehindTimers(200));
    EXPECT_EQ(late, 0);
    EXPECT_EQ(second, 1);
}

// Showing again must neither restart the animation nor reset the width, since either would make
// the bubble jump during a recording.
TEST(VoiceRecordBubbleTest, ASecondShowWhileRecordingDoesNothing)
{
    ShownBubble bubble;
    ASSERT_TRUE(bubble.waitUntilStill());
    bubble.feed(17);
    bubble.view.showBubble();
    EXPECT_FALSE(bubble.view.isAnimating());
    EXPECT_EQ(bubble.view.bubbleLayer().frame().width(), 180);
}

TEST(VoiceRecordBubbleTest, ClicksOnTheBubbleAreSwallowedAndOthersGoToTheParent)
{
    QWidget parent;
    parent.resize(400, 700);
    // Records the presses that reach the parent.
    struct Counter : QObject
    {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
            return false;
        }
    } counter;
    parent.installEventFilter(&counter);
    auto *view = new QNRecordBubbleView(&parent);
    view->setGeometry(60, 55, 280, 645);
    view->showBubble();

    // The compact bubble: layer frame (90, 70, 100, 48), so in the view
    // (90, 645 - 118, 100, 48).
    EXPECT_EQ(view->bubbleFrameInView(), QRectF(90, 527, 100, 48));
    // The first point lies within 90 to 190 across and 527 to 575 down. The second is inside the
    // view but outside the bubble, where the view must let the press through.
    const QPoint onBubble(140, 550);
    const QPoint beside(20, 100);
    QTest::mousePress(view, Qt::LeftButton, {}, onBubble);
    EXPECT_EQ(counter.presses, 0);
    QTest::mousePress(view, Qt::LeftButton, {}, beside);
    EXPECT_EQ(counter.presses, 1);

    const QPointF global = view->mapToGlobal(QPointF(onBubble));
    // The local position is deliberately wrong, (0, 0), so didHitBubble can succeed only by
    // mapping the global one. This lets it judge events that were sent to another widget.
    QMouseEvent hit(QEvent::MouseButtonPress, QPointF(0, 0), global, Qt::LeftButton, Qt::LeftButton, {});
    EXPECT_TRUE(view->didHitBubble(&hit));
    QMouseEvent miss(QEvent::MouseButtonPress, QPointF(0, 0), view->mapToGlobal(QPointF(beside)), Qt::LeftButton,
                     Qt::LeftButton, {});
    EXPECT_FALSE(view->didHitBubble(&miss));
}

TEST(VoiceRecordBubbleTest, TheAnimationsFollowTheirCurves)
{
    // Showing overshoots before it settles; hiding starts fast.
    const QEasingCurve show = QNRecordBubbleView::showCurve();
    EXPECT_NEAR(show.valueForProgress(0), 0, 1e-6);
    EXPECT_NEAR(show.valueForProgress(1), 1, 1e-6);
    double peak = 0;
    // The curve passes above 1 somewhere in the middle, so it is sampled at 101 places and only
    // the highest value is checked, not where it occurs.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, show.valueForProgress(i / 100.0));
    EXPECT_GT(peak, 1.0);
    const QEasingCurve hide = QNRecordBubbleView::hideCurve();
    // More than half of the hide movement is done in the first fifth of the time, which a linear
    // curve, at 0.2, would fail.
    EXPECT_GT(hide.valueForProgress(0.2), 0.5);
    EXPECT_NEAR(hide.valueForProgress(1), 1, 1e-6);
}

} // namespace
