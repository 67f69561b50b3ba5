// The segmented button: segment geometry from content, clicks that select,
// count one usage entry and send the action (and those that do nothing), the
// drag hover that switches tabs, tags, highlight outlines and image fading.
#include "Views/Buttons/ZVSegButton.h"
#include "component/Views/ControlsTestSupport.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

using namespace controlstest;
using testsupport::waitFor;

// These tests check how a segmented button lays out its segments, turns clicks and drags into
// selections, and draws its outlines and images. SegFixture builds a button with three image
// segments, and routes its action to SegTarget, which stores the selection found at each call,
// while a sink collects usage entries. Comparing the two records separates a click, which produces
// both, from a drag hover, which only sends the action. Hover selection runs on a timer, so those
// tests wait for the result, while click results are read straight after the event.
class SegTarget : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void tabChanged(QObject *sender)
    {
        auto *seg = qobject_cast<ZVSegButton *>(sender);
        // A sender of another type is stored as -2, which cannot be mistaken for the -1 that
        // selectedSegment() gives when nothing is selected.
        selections.append(seg ? seg->selectedSegment() : -2);
    }
    QList<int> selections;
};

namespace {

// Three image segments 15, 22 and 29 wide: segments 33, 40 and 47.
struct SegFixture : ::testing::Test
{
    SegFixture()
    {
        seg.resize(180, 25);
        // The segments have to exist before images, labels and tags are assigned to them by index.
        seg.setSegmentCount(3);
        seg.setImageForSegment(solidImage(15, 10, Qt::red), 0);
        seg.setImageForSegment(solidImage(22, 10, Qt::red), 1);
        seg.setImageForSegment(solidImage(29, 10, Qt::red), 2);
        seg.setLabelForSegmentWithTag(QStringLiteral("All"), 0, 100);
        seg.setLabelForSegmentWithTag(QStringLiteral("Camera"), 1, 200);
        seg.setLabelForSegmentWithTag(QStringLiteral("Albums"), 2, 300);
        seg.setTarget(&target);
        seg.setAction("tabChanged");
        // Fits the 180 wide control to its content, so it comes after the images are in place. The
        // result is 124 wide, which is why x = 170 counts as outside in the release tests.
        seg.sizeToFit();
        seg.setAcceptDrops(true); // the pages register it for the dragged file names
    }
    // Rounds to a whole pixel, since mouse events take integer points: segment 0 has its centre at
    // (17.5, 12.5) and gives (18, 13).
    QPoint centreOf(int segment) const { return seg.rectForSegment(segment).center().toPoint(); }
    // Sends the event straight to the control, with no real drag running, so a test decides
    // exactly which steps occur. sendEvent() delivers before returning and takes no ownership,
    // hence the events on the stack. A leave event carries no position, so the point is ignored
    // for it.
    void drag(QEvent::Type type, const QPoint &at)
    {
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&seg, &event);
        } else if (type == QEvent::DragMove) {
            QDragMoveEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&seg, &event);
        } else {
            QDragLeaveEvent event;
            QApplication::sendEvent(&seg, &event);
        }
    }
    // Members are destroyed in reverse order, so the three declared ahead of seg outlive it. The
    // control therefore never holds a target that is already gone.
    QMimeData mime;
    RecordingUsageSink sink;
    SegTarget target;
    ZVSegButton seg;
};

} // namespace

TEST_F(SegFixture, SegmentsAreLaidOutFromTheirContent)
{
    // Each segment is its image width plus 18, although these segments have labels too: 15 + 18 =
    // 33, 22 + 18 = 40, 29 + 18 = 47. A border of 1 at each end and separators of 1 give 1 + 33 +
    // 1 + 40 + 1 + 47 + 1 = 124. The height is 25 less the two borders.
    EXPECT_EQ(seg.rectForSegment(0), QRectF(1, 1, 33, 23));
    EXPECT_EQ(seg.rectForSegment(1), QRectF(35, 1, 40, 23));
    EXPECT_EQ(seg.rectForSegment(2), QRectF(76, 1, 47, 23));
    EXPECT_EQ(seg.width(), 124);
    // Beyond the last segment: just right of it with its width.
    EXPECT_EQ(seg.rectForSegment(3), QRectF(124, 1, 47, 23));
    // A width set by hand does not replace the one worked out from content: the segment stays 40
    // wide, not 80.
    seg.setWidthForSegment(80, 1);
    EXPECT_EQ(seg.rectForSegment(1), QRectF(35, 1, 40, 23));
}

TEST(SegButtonGeometry, LabelAndEmptySegmentWidths)
{
    ZVSegButton seg;
    seg.resize(200, 25);
    seg.setSegmentCount(2);
    seg.setLabelForSegment(QStringLiteral("Videos"), 0);
    const qreal label = seg.sizeForLabel(QStringLiteral("Videos")).width();
    // The label width is already rounded up to a whole number, so segment edges derived from it
    // stay on whole pixels.
    EXPECT_EQ(label, std::ceil(label));
    EXPECT_GT(label, 10);
    EXPECT_EQ(seg.rectForSegment(0).width(), label + 26);
    EXPECT_EQ(seg.rectForSegment(1).width(), 10); // neither label nor image
    // With no segments, index 0 yields the whole inside of the control: 50 x 25 less 1 on each
    // side is 48 x 23.
    ZVSegButton none;
    none.resize(50, 25);
    EXPECT_EQ(none.rectForSegment(0), QRectF(1, 1, 48, 23));
}

TEST_F(SegFixture, PointsMapToTheFirstContainingSegmentOrZero)
{
    EXPECT_EQ(seg.segmentForPoint(QPointF(40, 12)), 1);
    EXPECT_EQ(seg.segmentForPoint(QPointF(100, 12)), 2);
    // Segment 0 ends at 34 and segment 1 starts at 35, so 34.5 is in neither. The fallback of 0
    // looks the same as a real hit on segment 0, so a caller that must ignore separators cannot
    // rely on this result alone.
    EXPECT_EQ(seg.segmentForPoint(QPointF(34.5, 12)), 0); // the separator
    EXPECT_EQ(seg.segmentForPoint(QPointF(0.5, 12)), 0);  // the border
}

TEST_F(SegFixture, ClickSelectsCountsAndSendsEveryTime)
{
    // The second round clicks the segment that is already selected. It must act again, giving two
    // actions and two usage entries.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(&seg, Qt::LeftButton, {}, centreOf(1));
        EXPECT_EQ(seg.selectedSegment(), 1);
        EXPECT_EQ(seg.selectedTag(), 200);
    }
    EXPECT_EQ(target.selections, (QList<int>{1, 1}));
    ASSERT_EQ(sink.entries.size(), 2);
    const UsageEntry &entry = sink.entries.first();
    EXPECT_EQ(entry.tag, QStringLiteral("BUTTON_EVENT"));
    // The text combines the target's class name with the clicked segment's label, so renaming
    // SegTarget or the "Camera" label changes the expected value.
    EXPECT_EQ(entry.subTag, QStringLiteral("SegTarget Click Seg Camera"));
    EXPECT_EQ(entry.action, QStringLiteral("tabChanged"));
    EXPECT_FALSE(entry.data.isValid());
    EXPECT_EQ(entry.number.toInt(), 1);
    EXPECT_EQ(entry.type, 1);
    EXPECT_EQ(seg.mouseDownOnSegment(), -1);
}

TEST_F(SegFixture, ReleasesThatDoNothing)
{
    struct Case
    {
        const char *what;
        QPoint press, release;
    };
    // A click counts only when press and release hit the same segment. The point x = 34 is on the
    // line between segments 0 and 1.
    const Case cases[] = {
        {"press on 1, release on 2", centreOf(1), centreOf(2)},
        {"release outside", centreOf(1), QPoint(170, 12)},
        {"press on a separator", QPoint(34, 12), QPoint(34, 12)},
    };
    // All cases share one control, so each also relies on the previous one having left nothing
    // selected or pressed.
    for (const Case &c : cases) {
        QTest::mousePress(&seg, Qt::LeftButton, {}, c.press);
        QTest::mouseRelease(&seg, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(seg.selectedSegment(), -1) << c.what;
        EXPECT_EQ(seg.mouseDownOnSegment(), -1) << c.what; // the pressed highlight is gone
    }
    EXPECT_TRUE(target.selections.isEmpty());
    EXPECT_TRUE(sink.entries.isEmpty());
}

TEST_F(SegFixture, PressShowsTheSegmentPressedUntilRelease)
{
    QTest::mousePress(&seg, Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(seg.mouseDownOnSegment(), 2);
    QTest::mouseRelease(&seg, Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(seg.mouseDownOnSegment(), -1);
}

TEST_F(SegFixture, DoubleClickActsOnce)
{
    // The first click, then the second press arriving as a double click.
    QTest::mouseClick(&seg, Qt::LeftButton, {}, centreOf(2));
    QTest::mouseDClick(&seg, Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(seg.selectedSegment(), 2);
    // The totals stay at those of the first click, whereas two separate clicks would give 2.
    EXPECT_EQ(target.selections.size(), 1);
    EXPECT_EQ(sink.entries.size(), 1);
}

TEST_F(SegFixture, DisabledControlNeitherSelectsNorActs)
{
    // Selecting from code moves the selection without sending the action, as the empty target list
    // below confirms.
    seg.setSelectedSegment(0);
    seg.setEnabled(false);
    QTest::mouseClick(&seg, Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(seg.selectedSegment(), 0);
    EXPECT_TRUE(target.selections.isEmpty());
    EXPECT_TRUE(sink.entries.isEmpty());
    // A freshly built control is enabled and serves as the reference for the normal border colour.
    EXPECT_NE(seg.borderColor(), ZVSegButton().borderColor());
}

TEST_F(SegFixture, DragRestingOnASegmentSelectsIt)
{
    drag(QEvent::DragEnter, centreOf(0));
    // Entering does not yet record a segment; the first move does.
    EXPECT_EQ(seg.lastDropOnSegment(), -1);
    drag(QEvent::DragMove, centreOf(2));
    EXPECT_EQ(seg.lastDropOnSegment(), 2);
    // Selection comes from a timer, so the event loop must run. Once it fires, both the remembered
    // segment and the timer are cleared.
    ASSERT_TRUE(waitFor([&] { return seg.selectedSegment() == 2; }, 3000));
    EXPECT_EQ(target.selections, QList<int>{2});
    EXPECT_EQ(seg.lastDropOnSegment(), -1);
    EXPECT_FALSE(seg.hasPendingDropTimer());
    EXPECT_TRUE(sink.entries.isEmpty()); // hovering is not a click
}

TEST_F(SegFixture, MovingOnCancelsThePendingSelection)
{
    drag(QEvent::DragEnter, centreOf(0));
    drag(QEvent::DragMove, centreOf(2));
    drag(QEvent::DragMove, centreOf(1));
    ASSERT_TRUE(waitFor([&] { return !target.selections.isEmpty(); }, 3000));
    // Segment 2 was hovered first. Had its timer survived the move to segment 1, a 2 would be in
    // this list.
    EXPECT_EQ(target.selections, QList<int>{1});

    // Leaving drops the pending timer; the last segment is kept.
    drag(QEvent::DragMove, centreOf(2));
    EXPECT_TRUE(seg.hasPendingDropTimer());
    drag(QEvent::DragLeave, QPoint());
    EXPECT_FALSE(seg.hasPendingDropTimer());
    EXPECT_EQ(seg.lastDropOnSegment(), 2);
}

TEST(SegButtonTags, SelectedTagFollowsTheSelectionAndSurvivesShrinking)
{
    ZVSegButton seg;
    seg.setSegmentCount(3);
    seg.setSelectedSegment(1);
    // A tag of 0 has three causes in this test: no tags at all, no tag for the selected segment,
    // or no selection. Callers cannot tell them apart by the tag.
    EXPECT_EQ(seg.selectedTag(), 0); // no tags recorded
    seg.setLabelForSegmentWithTag(QStringLiteral("a"), 0, 7);
    seg.setLabelForSegmentWithTag(QStringLiteral("c"), 2, 9);
    EXPECT_EQ(seg.selectedTag(), 0); // none for segment 1
    seg.setSelectedSegment(2);
    EXPECT_EQ(seg.selectedTag(), 9);
    // Shrinking to two removes the selected segment 2 and with it the selection, but its tag is
    // kept. After growing back, segment 2 must be selected again before 9 is returned.
    seg.setSegmentCount(2);
    EXPECT_EQ(seg.selectedTag(), 0); // nothing selected any more
    seg.setSegmentCount(3);
    seg.setSelectedSegment(2);
    EXPECT_EQ(seg.selectedTag(), 9);
}

TEST(SegButtonLook, HighlightOutlinesRoundOnlyTheOuterEnds)
{
    struct Case
    {
        int count, segment, curves;
        bool left; // curves on the left end
    };
    // Each rounded corner is one curve. A lone segment has all four corners, a segment at either
    // end has two, and a middle one has none.
    const Case cases[] = {
        {1, 0, 4, true},
        {2, 0, 2, true},
        {2, 1, 2, false},
        {3, 1, 0, false},
    };
    for (const Case &c : cases) {
        ZVSegButton seg;
        seg.resize(200, 25);
        seg.setSegmentCount(c.count);
        const QPainterPath path = seg.highlightPathForSegment(c.segment);
        EXPECT_EQ(curveCount(path), c.curves) << c.count << " segments, segment " << c.segment;
        // The side matters only for end segments; with four curves both ends are round, and with
        // none there is nothing to place.
        if (c.curves == 2) {
            const QRectF r = seg.rectForSegment(c.segment);
            for (int i = 0; i < path.elementCount(); ++i) {
                // A cubic curve is stored as one CurveToElement followed by data elements.
                // Skipping the other types checks one point for each curve.
                if (path.elementAt(i).type != QPainterPath::CurveToElement)
                    continue;
                const qreal x = path.elementAt(i).x;
                EXPECT_EQ(x < r.center().x(), c.left) << c.count << " segments, segment " << c.segment;
            }
        }
    }
}

TEST(SegButtonLook, ImageSegmentsFadeWhenUnselectedOrInactive)
{
    ZVSegButton seg;
    seg.resize(100, 25);
    seg.setSegmentCount(2);
    seg.setImageForSegment(solidImage(10, 10, Qt::red), 0);
    seg.setImageForSegment(solidImage(10, 10, Qt::red), 1);
    seg.setSelectedSegment(0);
    // The window has not been shown yet, so it is inactive. The first two fractions, 0.6 selected
    // and 0.2 unselected, hold only in that state; active, they become 1.0 and 0.5.
    ASSERT_FALSE(seg.isActiveWindow());
    EXPECT_FLOAT_EQ(seg.imageFractionForSegment(0), 0.6f);
    EXPECT_FLOAT_EQ(seg.imageFractionForSegment(1), 0.2f);
    seg.show();
    seg.activateWindow();
    ASSERT_TRUE(waitFor([&] { return seg.isActiveWindow(); }, 2000));
    EXPECT_FLOAT_EQ(seg.imageFractionForSegment(0), 1.0f);
    EXPECT_FLOAT_EQ(seg.imageFractionForSegment(1), 0.5f);

    // The selected image replaces the image while selected.
    seg.setSelectedImageForSegment(solidImage(10, 10, Qt::blue), 0);
    const QImage shown = render(seg);
    const QPoint centre = seg.rectForSegment(0).center().toPoint();
    const QColor pixel = shown.pixelColor(centre);
    // Comparing channels instead of an exact colour keeps the check valid if shading alters the
    // pixel. The plain image is red, so more blue than red means the selected image was drawn.
    EXPECT_GT(pixel.blue(), pixel.red());
}

#include "SegButtonTest.moc"
