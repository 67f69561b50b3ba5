// View geometry and drawing: frame accessors, rounded outlines for the
// worked numbers, inside strokes, inner shadows, anchor points, control
// offsets, view snapshots and window zooms.
#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSControl+Layout.h"
#include "Categories/NSView+AnchorPoint.h"
#include "Categories/NSView+VTExtension.h"
#include "Categories/NSWindow+ZoomEffect.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <cmath>
#include <gtest/gtest.h>

using namespace NSBezierPathVTExtension;

// All changes act on the same view one after another, so each expected rectangle builds on the one
// before it. Moving or removing a case alters the expected values of those that follow.
TEST(FrameAccessors, EachSetterChangesOnePart)
{
    QWidget parent;
    QWidget view(&parent);
    view.setGeometry(10, 20, 100, 50);
    using namespace NSViewVTExtension;
    EXPECT_EQ(x(&view), 10);
    EXPECT_EQ(y(&view), 20);
    // The top is y plus height, 20 + 50 = 70, as in a system where y grows upward. The right edge
    // is 10 + 100 = 110, one more than QRect::right() would give.
    EXPECT_EQ(top(&view), 70);
    EXPECT_EQ(right(&view), 110);
    EXPECT_EQ(origin(&view), QPointF(10, 20));
    EXPECT_EQ(size(&view), QSizeF(100, 50));
    struct Case
    {
        // Lambdas without captures convert to this plain pointer, so the view has to be passed in
        // as an argument.
        void (*change)(QWidget *);
        QRect expected;
    } cases[] = {
        {[](QWidget *v) { setX(v, 5); }, {5, 20, 100, 50}},
        {[](QWidget *v) { setY(v, 7); }, {5, 7, 100, 50}},
        {[](QWidget *v) { setWidth(v, 30); }, {5, 7, 30, 50}},
        {[](QWidget *v) { setHeight(v, 40); }, {5, 7, 30, 40}},
        {[](QWidget *v) {
             setOrigin(v, {1, 2});
         },
         {1, 2, 30, 40}},
        {[](QWidget *v) {
             setSize(v, {60, 61});
         },
         {1, 2, 60, 61}},
        {[](QWidget *v) {
             // Moves from (1, 2) by (-10, 5) to (-9, 7) and leaves the size alone; a negative
             // position is allowed.
             NSControlLayout::addOffset(v, {-10, 5});
         },
         {-9, 7, 60, 61}},
    };
    for (const Case &c : cases) {
        c.change(&view);
        EXPECT_EQ(view.geometry(), c.expected);
    }
    EXPECT_EQ(tryInsertVibrancyViewBlendingModeBehindWindow(&view), nullptr);
    EXPECT_EQ(tryInsertVibrancyViewBlendingModeWithinWindow(&view), nullptr);
    // Together with the null results above, this shows that neither call added a child to the
    // view.
    EXPECT_TRUE(view.children().isEmpty());
}

namespace {

using Append = void (*)(QPainterPath &, const QRectF &, float);

// One rounding function with its expected starting point and corners. The index into rounded is
// the same one used for the corner and inward arrays in the test.
struct Outline
{
    const char *name;
    Append append;
    QPointF start; // for the rectangle (0, 0, 300, 200)
    // Rounded corners in the order (minX, minY), (maxX, minY), (maxX, maxY), (minX, maxY).
    bool rounded[4];
};

// "Top" in these names means the side with the greater y: that row rounds the two corners at maxY,
// and "bottom" rounds those at minY. Qt paints with y growing downward, so on an unflipped painter
// they appear the other way round.
const Outline kOutlines[] = {
    {"all", appendBezierPathWithRoundedRectCornerRadius, {20, 200}, {true, true, true, true}},
    {"top", appendBezierPathWithTopRoundedRectCornerRadius, {150, 200}, {false, false, true, true}},
    {"bottom", appendBezierPathWithBottomRoundedRectCornerRadius, {0, 200}, {true, true, false, false}},
    {"left", appendBezierPathWithLeftRoundedRectCornerRadius, {300, 200}, {true, false, false, true}},
    {"right", appendBezierPathWithRightRoundedRectCornerRadius, {0, 200}, {false, true, true, false}},
    {"right bottom", appendBezierPathWithRightBottomRoundedRectCornerRadius, {0, 200}, {false, true, false, false}},
    {"left bottom and right top",
     appendBezierPathWithLeftBottomAndRightTopRoundedRectCornerRadius,
     {150, 0},
     {false, true, false, true}},
};

} // namespace

TEST(RoundedPaths, EachVariantRoundsItsCorners)
{
    const QRectF rect(0, 0, 300, 200);
    const QPointF corners[4] = {{0, 0}, {300, 0}, {300, 200}, {0, 200}};
    // One unit step from each corner into the rectangle, in the order of corners. Scaling it gives
    // a point just inside whichever corner is being tested.
    const QPointF inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (const Outline &o : kOutlines) {
        QPainterPath path;
        o.append(path, rect, 20);
        // Pins where the outline begins, which the shape tests below cannot see. For "all" that is
        // (20, 200), one radius along from the corner.
        EXPECT_EQ(path.elementAt(0).x, o.start.x()) << o.name;
        EXPECT_EQ(path.elementAt(0).y, o.start.y()) << o.name;
        EXPECT_EQ(path.boundingRect(), rect) << o.name;
        for (int i = 0; i < 4; ++i) {
            // Two units in from a rounded corner lies outside the arc.
            const QPointF probe = corners[i] + inward[i] * 2;
            // With radius 20 the arc crosses the diagonal about 5.9 units in from the corner, so a
            // point 2 units in is cut off when the corner is rounded and contained when it is
            // square.
            EXPECT_EQ(path.contains(probe), !o.rounded[i]) << o.name << " corner " << i;
            // Along the edges, past the radius, the outline is straight.
            EXPECT_TRUE(path.contains(corners[i] + QPointF(inward[i].x() * 25, inward[i].y() * 2))) << o.name;
        }
    }
}

// The radius used is the smaller of the requested one and half the shorter side. For 300 by 200, a
// request of 150 becomes 100; for 100 by 400 it becomes 50; for 80 by 40, the requested 5 is below
// the cap of 20 and is kept.
TEST(RoundedPaths, RadiusIsCappedAtHalfTheShorterSide)
{
    struct Case
    {
        QRectF rect;
        float radius;
        qreal used;
    } cases[] = {
        {{0, 0, 300, 200}, 150, 100},
        {{0, 0, 100, 400}, 150, 50},
        {{10, 10, 80, 40}, 5, 5},
    };
    for (const Case &c : cases) {
        const std::optional<QPainterPath> path = bezierPathWithRoundedRectCornerRadius(c.rect, c.radius);
        // Stops the test here if there is no path, since the lines below dereference the optional.
        ASSERT_TRUE(path.has_value());
        // The outline starts one radius from the left edge, so its first point reveals the radius
        // really used: 10 + 5 = 15 in the last case.
        EXPECT_EQ(path->elementAt(0).x, c.rect.left() + c.used);
        EXPECT_EQ(path->elementAt(0).y, c.rect.bottom());
        // The arc of the corner at (minX, minY) passes at r(1 − 1/√2) from the corner along the diagonal.
        const qreal d = c.used * (1 - 1 / std::sqrt(2.0));
        // The two probes lie half a unit either side of the arc. For a radius of 100, d is about
        // 29.29, so 28.79 must be outside and 29.79 inside, which leaves room for the curve being
        // an approximation.
        EXPECT_FALSE(path->contains(c.rect.topLeft() + QPointF(d - 0.5, d - 0.5)));
        EXPECT_TRUE(path->contains(c.rect.topLeft() + QPointF(d + 0.5, d + 0.5)));
    }
}

TEST(RoundedPaths, PlainAndEmptyRectangles)
{
    const QRectF rect(0, 0, 40, 30);
    // NaN is listed because every ordered comparison with it is false: a test for "radius <= 0"
    // alone would let it through into the arc calculations.
    for (float radius : {0.0f, -3.0f, std::nanf("")}) {
        QPainterPath path;
        appendBezierPathWithTopRoundedRectCornerRadius(path, rect, radius);
        // Five elements are one move and four lines, so no curve was added; a single cubic curve
        // would take three elements.
        EXPECT_EQ(path.elementCount(), 5) << radius;
        EXPECT_TRUE(path.contains(QPointF(0.5, 0.5)));
        EXPECT_EQ(path.boundingRect(), rect);
    }
    QPainterPath untouched;
    // An empty rectangle adds nothing to the caller's path. The functions that return a new path
    // give an empty optional instead, for a zero height and a negative width alike.
    appendBezierPathWithRoundedRectCornerRadius(untouched, QRectF(0, 0, 0, 10), 4);
    EXPECT_TRUE(untouched.isEmpty());
    EXPECT_FALSE(bezierPathWithRoundedRectCornerRadius(QRectF(0, 0, 10, 0), 4).has_value());
    EXPECT_FALSE(bezierPathWithLeftBottomAndRightTopRoundedRectCornerRadius(QRectF(0, 0, -5, 10), 4).has_value());
    EXPECT_TRUE(bezierPathWithRightBottomRoundedRectCornerRadius(rect, 4).has_value());
}

// Pixel column 10 covers x from 10 to 11 and is the first inside the square; column 29 is the
// last. A stroke centred on the outline would spread over both sides of it, which the checks of
// columns 9 and 30 rule out.
TEST(PathDrawing, StrokeStaysInsideAndLeavesThePenAlone)
{
    QImage image(40, 40, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the white checks depend on this fill.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    QPainterPath path;
    path.addRect(QRectF(10, 10, 20, 20));
    strokeInside(painter, path);
    EXPECT_EQ(painter.pen().widthF(), 1.0);
    // The caller's painter must come back without a clip, or whatever is drawn next would be cut
    // to the shape.
    EXPECT_FALSE(painter.hasClipping());
    painter.end();
    EXPECT_EQ(image.pixel(10, 20), qRgb(0, 0, 0)) << "the line is inside the outline";
    EXPECT_EQ(image.pixel(9, 20), qRgb(255, 255, 255)) << "nothing outside";
    EXPECT_EQ(image.pixel(11, 20), qRgb(255, 255, 255)) << "one pixel wide";
    EXPECT_EQ(image.pixel(29, 20), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 255, 255));

    QImage clipped(40, 40, QImage::Format_RGB32);
    clipped.fill(Qt::white);
    QPainter p2(&clipped);
    p2.setPen(QPen(Qt::black, 1));
    // The rectangle ends at x = 20, so it takes in the left edge at 10 but not the right edge at
    // 29.
    strokeInsideWithinRect(p2, path, QRectF(0, 0, 20, 40));
    p2.end();
    EXPECT_EQ(clipped.pixel(10, 20), qRgb(0, 0, 0));
    EXPECT_EQ(clipped.pixel(29, 20), qRgb(255, 255, 255)) << "the clip rectangle limits it";
}

TEST(PathDrawing, InnerShadowFallsInsideFromTheEdge)
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainterPath path;
    path.addRect(QRectF(20, 20, 20, 20));
    ZVShadow shadow;
    shadow.shadowOffset = QSizeF(0, -3); // downward
    // Without blur the shadow has a hard edge, which lets the checks below expect pure black or
    // white.
    shadow.shadowBlurRadius = 0;
    shadow.shadowColor = Qt::black;
    // Kept to show that the call leaves the shadow passed to it unchanged.
    const ZVShadow before = shadow;
    fillWithInnerShadow(painter, path, shadow);
    EXPECT_FALSE(painter.hasClipping());
    painter.end();
    EXPECT_EQ(shadow, before);
    // The shape starts at row 20 and the shadow reaches 3 rows in, so rows 20 to 22 are black and
    // row 24 is white again.
    EXPECT_EQ(image.pixel(30, 20), qRgb(0, 0, 0)) << "along the top edge inside";
    EXPECT_EQ(image.pixel(30, 22), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(30, 24), qRgb(255, 255, 255)) << "three pixels deep";
    EXPECT_EQ(image.pixel(30, 38), qRgb(255, 255, 255)) << "not along the bottom";
    EXPECT_EQ(image.pixel(30, 18), qRgb(255, 255, 255)) << "never outside the shape";
}

// The position must shift by the anchor change times the size, passed through the transform. From
// a centred anchor to (0, 0) on 200 by 100 that is (-100, -50), so (300, 400) becomes (200, 350).
// At scale 2 the shift doubles to (-200, -100), giving (100, 300).
TEST(AnchorPoint, ViewStaysPutWhileItsTurningPointMoves)
{
    struct Case
    {
        QTransform transform;
        QPointF anchor;
        QPointF position;
    } cases[] = {
        {QTransform(), {0, 0}, {200, 350}},
        {QTransform(), {1, 1}, {400, 450}},
        {QTransform::fromScale(2, 2), {0, 0}, {100, 300}},
    };
    for (const Case &c : cases) {
        ZVLayer layer;
        layer.boundsSize = QSizeF(200, 100);
        layer.position = QPointF(300, 400);
        layer.transform = c.transform;
        NSViewAnchorPoint::setAnchorPoint(layer, c.anchor);
        EXPECT_EQ(layer.position, c.position);
        EXPECT_EQ(layer.anchorPoint, c.anchor);
    }
    QWidget plain;
    NSViewAnchorPoint::setAnchorPoint(&plain, QPointF(0, 0));
    EXPECT_FALSE(NSViewAnchorPoint::layer(&plain).has_value()) << "a view without a layer ignores it";
    QWidget layered;
    layered.setGeometry(200, 350, 200, 100);
    // Must come before the anchor is set, since a view without a layer ignores the call, as the
    // plain view above shows.
    NSViewAnchorPoint::setWantsLayer(&layered);
    NSViewAnchorPoint::setAnchorPoint(&layered, QPointF(0, 0));
    // With the anchor at the corner (0, 0), the layer's position is the view's own origin.
    EXPECT_EQ(NSViewAnchorPoint::layer(&layered)->position, QPointF(200, 350));
}

// The view is never shown, so the snapshot has to render it without relying on pixels already on a
// screen, and must not make it visible as a side effect.
TEST(ViewSnapshots, HiddenViewsRenderAndStayHidden)
{
    QWidget view;
    view.resize(30, 20);
    // Makes the widget fill itself with the palette's Window colour, so the red set below is what
    // the sampled pixel shows.
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, Qt::red);
    view.setPalette(palette);
    const QImage image = NSViewVTExtension::imageRepresentation(&view);
    EXPECT_EQ(image.size(), QSize(30, 20));
    EXPECT_EQ(image.pixel(15, 10), qRgb(255, 0, 0));
    EXPECT_FALSE(view.isVisible());
}

// The steps depend on each other: the window starts hidden, is zoomed on, is asked again while
// visible, and is then zoomed off. Each call relies on the state left by the one before.
TEST(WindowZoom, ShowsAndHidesThroughASnapshot)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    // Counted before any zoom, with the test window already included, so a helper window left
    // behind would raise the later number.
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();

    NSWindowZoomEffect::zoomOffToRect(&window, QRect(0, 0, 10, 10));
    EXPECT_FALSE(window.isVisible()) << "hiding a hidden window does nothing";

    NSWindowZoomEffect::zoomOnFromRect(&window, QRect(150, 150, 20, 20));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(100, 100, 300, 200));

    NSWindowZoomEffect::zoomOnFromRect(&window, QRect(0, 0, 10, 10));
    EXPECT_EQ(window.geometry(), QRect(100, 100, 300, 200)) << "showing a visible window does nothing";

    NSWindowZoomEffect::zoomOffToRect(&window, QRect(150, 150, 20, 20));
    EXPECT_FALSE(window.isVisible());
    // Objects passed to deleteLater() go away only when their DeferredDelete event is handled. No
    // event loop runs here at this point, so the events are delivered by hand before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore) << "the zoom windows are gone";

    QWidget zoom;
    zoom.setGeometry(0, 0, 50, 50);
    NSWindowZoomEffect::animateToFrameDuration(&zoom, QRect(10, 20, 30, 40), 0.05);
    EXPECT_EQ(zoom.geometry(), QRect(10, 20, 30, 40)) << "the animation has ended when the call returns";
    // The width changes by 150, from 10 to 160, and the height not at all; that change is expected
    // to take 0.2.
    EXPECT_DOUBLE_EQ(NSWindowZoomEffect::animationResizeTime(QRect(0, 0, 10, 10), QRect(0, 0, 160, 10)), 0.2);
}
