// The two views of the device error pages on their own: the authorization
// panel lays out its fixed box centred in its bounds by the layout rules,
// grows its explanation downwards and puts its help link back after it was
// removed; the grey cover hides and shields what lies beneath, centres its
// spinner and title, pictures what it covers and blurs images.

#include "Categories/NSFont+Typography.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVHyperlinkTextField.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "window/TDMasterAuthInfoView.h"
#include "window/ZVGrayCoverView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts the mouse events that reach a widget.
class MouseCounter : public QObject
{
public:
    // A plain tally across all watched widgets and all five event types, so a test that expects
    // zero learns that nothing got through but not which event or widget was involved.
    int count = 0;

protected:
    // Counts and then returns the base class result, which is false, so the event still goes on to
    // the watched widget. Returning true would swallow the event and change the behaviour being
    // measured.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            ++count;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A new QImage holds uninitialised pixels, so the fill is what makes the starting picture
// predictable. A size with a zero side gives a null image, on which the fill does nothing.
QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

// ---------------------------------------------------------------------------
// The panel
// ---------------------------------------------------------------------------

TEST(AuthInfoPanelLayoutTest, APanelOf1024By640PlacesTheBoxAndItsPartsByTheRules)
{
    // The expected numbers follow from a box of 726 x 526 centred in 1024 x 640: x is (1024 - 726)
    // / 2 = 149 and y is (640 - 526) / 2 = 57. The parts are offsets from that corner, for example
    // 149 + 305 = 454 for the title, and y counts upwards from the bottom.
    TDMasterAuthInfoView panel;
    EXPECT_EQ(panel.size(), QSize(1024, 640));
    panel.setTitleValue(QStringLiteral("Allow this computer on your phone"));
    panel.setInfoValue(QStringLiteral("One line."));
    EXPECT_EQ(panel.boxRect(), QRectF(149, 57, 726, 526));
    // The picture is inset 20 points from the box's left edge and centred in its height: (526 -
    // 480) / 2 = 23, and 57 + 23 = 80.
    EXPECT_EQ(panel.autoImageViewRect(), QRectF(169, 80, 270, 480));
    EXPECT_EQ(panel.titleFieldRect(), QRectF(454, 420, 411, 35));
    // The button's width depends on its title and the font, so its corner and height are pinned
    // here and the gear is checked against whatever right edge results.
    EXPECT_EQ(panel.authYesButtonRect().topLeft(), QPointF(454, 123));
    EXPECT_EQ(panel.authYesButtonRect().height(), 39);
    EXPECT_EQ(panel.apkQrcodeBodorViewRect(), QRectF(454, 175, 140, 140));
    const QRectF button = panel.authYesButtonRect();
    EXPECT_EQ(panel.authGearRect(), QRectF(button.right() + 10, 136, 14, 14));

    // The subviews stand where the rules put them (bottom-left terms).
    EXPECT_EQ(panel.frameOf(panel.titleField()), QRectF(454, 420, 411, 35));
    EXPECT_EQ(panel.frameOf(panel.autoImageView()), QRectF(169, 80, 270, 480));
    EXPECT_EQ(panel.frameOf(panel.apkQrcodeBodorView()), QRectF(454, 175, 140, 140));
    EXPECT_EQ(panel.frameOf(panel.authYesButton()), button);
    // This geometry is relative to the border view around it: 5 points of margin on each side of
    // 140 leave 130. With equal margins the result is the same whether y counts from the top or
    // the bottom.
    EXPECT_EQ(panel.apkQrcodeView()->geometry(), QRect(5, 5, 130, 130));
    // The info field's top edge is 20 points under the title.
    const QRectF info = panel.frameOf(panel.infoTextField());
    EXPECT_EQ(info.x(), 454);
    EXPECT_EQ(info.width(), 411);
    EXPECT_EQ(info.y() + info.height(), 420 - 20);
}

TEST(AuthInfoPanelLayoutTest, APanelNarrowerThanTheBoxGetsANegativeOriginCutTowardsZero)
{
    // The width leaves (701 - 726) / 2 = -12.5, which tells the roundings apart: cutting towards
    // zero gives -12 while rounding down would give -13. The height leaves (500 - 526) / 2 = -13
    // exactly. The title then keeps its usual offset of 305 from the shifted box.
    TDMasterAuthInfoView panel;
    panel.resize(701, 500);
    EXPECT_EQ(panel.boxRect().x(), -12);
    EXPECT_EQ(panel.boxRect().y(), -13);
    EXPECT_EQ(panel.titleFieldRect().x(), -12 + 305);
}

TEST(AuthInfoPanelLayoutTest, ALongerExplanationGrowsDownwardsAndTheLinkFollowsIt)
{
    TDMasterAuthInfoView panel;
    panel.setLinkValueWithUrl(QStringLiteral("Check for Solutions"), QStringLiteral("https://example.org/help"));
    panel.setInfoValue(QString());
    // An empty explanation still gets a field of 28 points.
    EXPECT_EQ(panel.infoTextFieldRect().height(), 28);
    panel.setInfoValue(QStringLiteral("One line."));
    const QRectF one = panel.infoTextFieldRect();
    // Forty repeats make 440 characters, enough to wrap over several lines in a column 411 points
    // wide, so the height has to grow by clearly more than one line's rounding.
    panel.setInfoValue(QStringLiteral("Many words ").repeated(40));
    const QRectF many = panel.infoTextFieldRect();
    EXPECT_GT(many.height(), one.height() + 40);
    // The top edge stays 20 points under the title.
    EXPECT_EQ(many.y() + many.height(), one.y() + one.height());
    EXPECT_EQ(panel.frameOf(panel.infoTextField()), many);
    // The link's top edge is 5 points under the explanation.
    const QRectF link = panel.frameOf(panel.linkTextField());
    // The link is 35 points high and sits 5 below the text, so its y is 35 + 5 = 40 less than that
    // of the explanation.
    EXPECT_EQ(link, QRectF(many.x(), many.y() - 40, 200, 35));
    EXPECT_EQ(link.y() + link.height(), many.y() - 5);
}

TEST(AuthInfoPanelLayoutTest, ALinkWithoutAnAddressIsRemovedAndALaterCompleteOneIsPutBack)
{
    TDMasterAuthInfoView panel;
    // The panel has to be on screen because the later isVisible() check on the link can succeed
    // only when its parent is visible too.
    panel.show();
    panel.setLinkValueWithUrl(QStringLiteral("Get help"), QString());
    EXPECT_FALSE(panel.hasLink());
    // The field is taken out of the widget tree but not destroyed: the panel still hands out the
    // pointer, and the same field can be given a parent again later.
    EXPECT_EQ(panel.linkTextField()->parentWidget(), nullptr);
    panel.setLinkValueWithUrl(QString(), QStringLiteral("https://example.org"));
    EXPECT_FALSE(panel.hasLink());

    // The explanation is changed while the link is out of the panel, so the link has missed that
    // layout. It must be placed by the current text when it returns, which the frame check below
    // confirms.
    panel.setInfoValue(QStringLiteral("Text"));
    panel.setLinkValueWithUrl(QStringLiteral("Get help"), QStringLiteral("https://example.org/wifi"));
    ASSERT_TRUE(panel.hasLink());
    EXPECT_EQ(panel.linkTextField()->parentWidget(), &panel);
    // Qt hides a widget whenever its parent changes, so putting the field back also needs an
    // explicit show. Checking the parent alone would miss a link that is present but hidden.
    EXPECT_TRUE(panel.linkTextField()->isVisible());
    EXPECT_EQ(panel.linkValue(), QStringLiteral("Get help"));
    EXPECT_EQ(panel.linkURL(), QStringLiteral("https://example.org/wifi"));
    EXPECT_EQ(panel.frameOf(panel.linkTextField()), panel.linkTextFieldRect());
    // It is a link: underlined over its whole length.
    EXPECT_EQ(panel.linkTextField()->hyperlinkInfos().size(), 1);
}

TEST(AuthInfoPanelLayoutTest, AHiddenButtonKeepsItsFrameAndTheGearIsPlacedByTheButtonsRule)
{
    TDMasterAuthInfoView panel;
    panel.show();
    panel.authYesButton()->setTitle(QStringLiteral("OK"));
    // Lays the panel out with the short title before the frame is recorded, so that the frame kept
    // later is the one belonging to "OK".
    panel.relayout();
    const QRect shown = panel.authYesButton()->geometry();
    panel.authYesButton()->hide();
    // Both the title and the panel size change while the button is hidden. Either one would move
    // or widen a visible button, so an unchanged geometry shows that the layout skips it.
    panel.authYesButton()->setTitle(QStringLiteral("A much longer title than before"));
    panel.resize(1200, 800);
    EXPECT_EQ(panel.authYesButton()->geometry(), shown);
    // The rule is computed from the new title and bounds although the hidden button does not
    // follow it. The gear takes its place from this rectangle, not from the button's stale
    // geometry.
    const QRectF rule = panel.authYesButtonRect();
    EXPECT_GT(rule.width(), shown.width());
    EXPECT_EQ(panel.frameOf(panel.authGear()), QRectF(rule.right() + 10, rule.y() + 13, 14, 14));
}

TEST(AuthInfoPanelLayoutTest, ATitleTooLongForTheColumnIsSetSmallerInsteadOfCutOff)
{
    TDMasterAuthInfoView panel;
    panel.setTitleValue(QStringLiteral("Short title"));
    // The short title fits, so it gives the unreduced size to compare with. It is also checked
    // against the typography font, so that a panel which shrank every title would fail here.
    const int full = panel.titleField()->font().pixelSize();
    EXPECT_EQ(full, NSFontTypography::zorviaAuthTitleFont().pixelSize());
    const QString longTitle = QStringLiteral("The phone's transfer app is out of date");
    panel.setTitleValue(longTitle);
    const QFont shrunk = panel.titleField()->font();
    EXPECT_LT(shrunk.pixelSize(), full);
    // Measured with the reduced font itself, since the point is that the whole text fits the 411
    // point column at the size finally chosen. The field keeps its height of 35 whatever the font
    // size.
    EXPECT_LE(QFontMetricsF(shrunk).horizontalAdvance(longTitle), panel.titleFieldRect().width());
    EXPECT_EQ(panel.titleFieldRect().height(), 35);
}

TEST(AuthInfoPanelGearTest, DrawsNothingWhileStoppedUnlessToldToAndSpinsWhenStarted)
{
    TDMasterAuthInfoView::Gear gear;
    gear.resize(14, 14);
    gear.setDisplayedWhenStopped(false);
    // Renders the gear into a transparent image and reports whether any pixel gained some alpha.
    // Nothing else draws there, so one pixel with alpha above zero is proof that the gear painted.
    const auto drawn = [&] {
        QImage image = filled(QSize(14, 14), Qt::transparent);
        // DrawChildren replaces the default flags, which would also paint the window background.
        // That background would make every pixel opaque and the gear would seem to be drawn even
        // while stopped.
        gear.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    EXPECT_FALSE(drawn());
    gear.startAnimation();
    EXPECT_TRUE(gear.isAnimating());
    EXPECT_TRUE(drawn());
    gear.stopAnimation();
    EXPECT_FALSE(gear.isAnimating());
    EXPECT_FALSE(drawn());
}

// ---------------------------------------------------------------------------
// The cover
// ---------------------------------------------------------------------------

TEST(GrayCoverTest, SpinnerSitsJustAboveTheMiddleAndTheTitleJustBelowAlsoAfterAResize)
{
    QWidget parent;
    parent.resize(800, 600);
    auto *cover = new ZVGrayCoverView(&parent);
    parent.show();
    cover->resize(800, 600);
    // In bottom-left terms x is (800 - 52) / 2 = 374, and y is one full spinner height above the
    // centred position: (600 - 52) / 2 + 52 = 326. The lower edge is thus 26 points above the
    // middle at 300.
    EXPECT_EQ(ZVGrayCoverView::spinnerRectForBounds(QRectF(0, 0, 800, 600)), QRectF(374, 326, 52, 52));
    // 326 up from the bottom: 222 down from the top.
    EXPECT_EQ(cover->loadingView()->geometry(), QRect(374, 222, 52, 52));
    const QRect title = cover->titleField()->geometry();
    // The title's width depends on the font, so its centre is compared instead of its x, with one
    // pixel allowed for rounding an odd width.
    EXPECT_NEAR(title.x() + title.width() / 2.0, 400, 1);
    // The title's lower edge is 50 points under the spinner's and it is 30 high, which gives a top
    // of 600 - 276 - 30 = 294, or 20 points below the spinner.
    EXPECT_EQ(title.top(), 600 - (326 - 50) - 30);
    EXPECT_EQ(cover->titleField()->text(), platform::L(QStringLiteral("LoadingPleaseWait")));
    // The text must differ from its lookup key, so a missing translation that merely showed the
    // key would fail here even though the comparison above held.
    EXPECT_NE(cover->titleField()->text(), QStringLiteral("LoadingPleaseWait"));

    cover->resize(1000, 300);
    // For 1000 x 300 the same rule gives x = 474 and a bottom-left y of 124 + 52 = 176, which is
    // 300 - 176 - 52 = 72 from the top.
    EXPECT_EQ(cover->loadingView()->geometry().center(), QRect(474, 72, 52, 52).center());
    const QRect moved = cover->titleField()->geometry();
    EXPECT_NEAR(moved.x() + moved.width() / 2.0, 500, 1);
}

TEST(GrayCoverTest, LoadingShowsOneSpinOfAQuarterTurnEveryFifthOfASecondAndStopHidesIt)
{
    QWidget parent;
    auto *cover = new ZVGrayCoverView(&parent);
    parent.show();
    // isHidden() tells whether the widget itself was hidden, whatever its parent's state, so this
    // is a stricter check than a false isVisible().
    EXPECT_TRUE(cover->loadingView()->isHidden());
    EXPECT_TRUE(cover->titleField()->isHidden());
    EXPECT_EQ(cover->blurRadius(), 40);

    cover->startLoading();
    QVariantAnimation *first = cover->rotateAnimation();
    ASSERT_NE(first, nullptr);
    // A quarter turn in 200 ms makes a full turn in 800 ms, and a loop count of -1 repeats it
    // until it is stopped.
    EXPECT_EQ(first->duration(), 200);
    EXPECT_EQ(first->endValue().toDouble() - first->startValue().toDouble(), 90.0);
    EXPECT_EQ(first->loopCount(), -1);
    cover->startLoading();
    // The second start replaces the first: one spin.
    EXPECT_EQ(cover->findChildren<QVariantAnimation *>().size(), 1);
    EXPECT_TRUE(cover->isLoading());
    EXPECT_TRUE(cover->loadingView()->isVisible());
    EXPECT_TRUE(cover->titleField()->isVisible());
    // It turns.
    const double start = cover->loadingView()->angle();
    // Animations advance in the event loop, so the test has to wait with events running; reading
    // the angle twice in a row would show no movement.
    ASSERT_TRUE(testsupport::waitFor([&] { return cover->loadingView()->angle() != start; }));

    cover->stopLoading();
    EXPECT_FALSE(cover->isLoading());
    EXPECT_EQ(cover->rotateAnimation(), nullptr);
    EXPECT_TRUE(cover->loadingView()->isHidden());
    EXPECT_TRUE(cover->titleField()->isHidden());
}

TEST(GrayCoverTest, PaintsOpaqueWhiteOverWhatLiesBeneath)
{
    QWidget parent;
    parent.resize(200, 100);
    auto *beneath = new QWidget(&parent);
    beneath->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::red);
    beneath->setPalette(palette);
    beneath->setGeometry(0, 0, 200, 100);
    // Created after the red widget, so it is stacked above it among the siblings. The order
    // matters: with the red widget on top the grab would show red.
    auto *cover = new ZVGrayCoverView(&parent);
    cover->setGeometry(0, 0, 200, 100);
    const QImage shot = parent.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(10, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(190, 90)), QColor(Qt::white));
    // The cover reports itself as not opaque even though the pixels above are solid white, so the
    // flag must not be taken as a description of what is painted.
    EXPECT_FALSE(ZVGrayCoverView::isOpaque());
    EXPECT_TRUE(ZVGrayCoverView::acceptsFirstMouse());
}

TEST(GrayCoverTest, ClicksDragsMovesAndWheelsOverTheCoverReachNothingBeneath)
{
    QWidget parent;
    parent.resize(300, 200);
    auto *button = new QPushButton(QStringLiteral("Beneath"), &parent);
    button->setGeometry(0, 0, 300, 200);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto *cover = new ZVGrayCoverView(&parent);
    cover->setGeometry(0, 0, 300, 200);
    parent.show();
    MouseCounter counter;
    // Qt passes an ignored mouse or wheel event on to the parent, so the parent is watched for
    // events the cover failed to accept. The button is a sibling and is watched for events
    // forwarded to it.
    parent.installEventFilter(&counter);
    button->installEventFilter(&counter);

    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(150, 100));
    QTest::mouseDClick(cover, Qt::LeftButton, {}, QPoint(150, 100));
    QTest::mousePress(cover, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(cover, QPoint(100, 100));
    QTest::mouseRelease(cover, Qt::LeftButton, {}, QPoint(100, 100));
    // An angle delta of 120 is one notch of an ordinary wheel. The event goes through
    // QApplication, which applies the usual passing on to parents, so an unaccepted one would
    // reach the counter.
    QWheelEvent wheel(QPointF(50, 50), cover->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(cover, &wheel);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(counter.count, 0);
}

TEST(GrayCoverSnapshotTest, PicturesWhatLiesUnderTheCoverAtItsOrigin)
{
    QWidget parent;
    parent.resize(200, 150);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    // The parent gets a fixed white background so that the colours expected around the blue square
    // do not depend on the system palette.
    parent.setPalette(white);
    parent.setAutoFillBackground(true);
    auto *square = new QWidget(&parent);
    square->setAutoFillBackground(true);
    QPalette blue;
    blue.setColor(QPalette::Window, Qt::blue);
    square->setPalette(blue);
    square->setGeometry(30, 40, 20, 20);
    auto *cover = new ZVGrayCoverView(&parent);
    cover->setGeometry(20, 30, 100, 80);
    parent.show();

    const QImage picture = cover->prepareUnderlyingSnapshot();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(100, 80));
    const qreal ratio = picture.devicePixelRatio();
    // pixel() takes device pixels while the test thinks in points, so coordinates are scaled
    // first: on a display with ratio 2 the point (15, 15) is read at pixel (30, 30).
    const auto at = [&](int x, int y) { return QColor(picture.pixel(int(x * ratio), int(y * ratio))); };
    // The square at (30, 40) of the parent lies at (10, 10) of the cover.
    EXPECT_EQ(at(15, 15), QColor(Qt::blue));
    EXPECT_EQ(at(5, 5), QColor(Qt::white));
    EXPECT_EQ(at(50, 50), QColor(Qt::white));
    // The cover is back in place.
    EXPECT_TRUE(cover->isVisible());

    // A cover without a parent has nothing beneath it to picture, and a null image is the answer
    // callers must be ready for.
    ZVGrayCoverView alone;
    EXPECT_TRUE(alone.prepareUnderlyingSnapshot().isNull());
}

namespace {

struct KernelCase
{
    // GoogleTest finds this friend through the argument type and prints the case's text in
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const KernelCase &c, std::ostream *os) { *os << c.what; }
    const char *what;
    double radius;
    int side;
};

class GrayCoverBoxKernelTest : public ::testing::TestWithParam<KernelCase>
{
};

} // namespace

TEST_P(GrayCoverBoxKernelTest, TheBoxSideIsTheRadiusMadeOdd)
{
    // An odd side gives the box a centre pixel, so the blur does not shift the image. An even
    // whole part goes up by one, 40 to 41 and 2.9 to 3, an odd one stays, and a radius below one
    // still gives a side of 1.
    EXPECT_EQ(ZVGrayCoverView::boxKernelSideForRadius(GetParam().radius), GetParam().side);
}

INSTANTIATE_TEST_SUITE_P(Radii, GrayCoverBoxKernelTest,
                         ::testing::Values(KernelCase{"forty", 40, 41}, KernelCase{"forty-one", 41, 41},
                                           KernelCase{"a half", 0.5, 1}, KernelCase{"two point nine", 2.9, 3}),
                         testsupport::CaseName());

TEST(GrayCoverBlurTest, TheBoxBlurSpreadsAPointEvenlyAndKeepsAFlatImageFlat)
{
    QImage dot = filled(QSize(9, 9), Qt::black);
    // The value 252 divides evenly by the nine pixels of the box: 252 / 9 = 28, so the expected
    // result is exact. The radius of 3 is the full side of the box, so a pixel two steps from the
    // dot stays black.
    dot.setPixel(4, 4, qRgb(252, 252, 252));
    const QImage blurred = ZVGrayCoverView::blurimageWithRadiusWithIterationTintColor(dot, 3, 1, std::nullopt);
    ASSERT_EQ(blurred.size(), dot.size());
    // A 3 x 3 box: the dot's light is shared by its nine neighbours.
    EXPECT_EQ(qRed(blurred.pixel(3, 3)), 28);
    EXPECT_EQ(qRed(blurred.pixel(5, 5)), 28);
    EXPECT_EQ(qRed(blurred.pixel(4, 4)), 28);
    EXPECT_EQ(qRed(blurred.pixel(2, 2)), 0);
    // Edges are extended: a flat image stays flat, corners included.
    const QImage flat = filled(QSize(12, 7), QColor(90, 120, 200));
    // If pixels outside the image counted as black, the corners would darken a little more with
    // each of the three passes, so the corners are the pixels to check.
    const QImage still = ZVGrayCoverView::blurimageWithRadiusWithIterationTintColor(flat, 5, 3, std::nullopt);
    EXPECT_EQ(QColor(still.pixel(0, 0)), QColor(90, 120, 200));
    EXPECT_EQ(QColor(still.pixel(11, 6)), QColor(90, 120, 200));
}

TEST(GrayCoverBlurTest, ZeroIterationsLeaveThePixelsButStillTint)
{
    QImage image = filled(QSize(4, 4), Qt::black);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    const QImage plain = ZVGrayCoverView::blurimageWithRadiusWithIterationTintColor(image, 40, 0, std::nullopt);
    EXPECT_EQ(QColor(plain.pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(plain.pixel(1, 1)), QColor(Qt::black));
    // Pixel (1, 1) starts black, so its red comes from the tint alone: a quarter of 255 is 63.75,
    // hence 64 give or take one.
    const QImage tinted = ZVGrayCoverView::blurimageWithRadiusWithIterationTintColor(image, 40, 0, QColor(Qt::red));
    // The tint is added at a quarter strength.
    EXPECT_NEAR(qRed(tinted.pixel(1, 1)), 64, 1);
    EXPECT_EQ(qGreen(tinted.pixel(1, 1)), 0);
    // A tint with no alpha adds nothing.
    const QImage clear = ZVGrayCoverView::blurimageWithRadiusWithIterationTintColor(image, 40, 0, QColor(255, 0, 0, 0));
    EXPECT_EQ(QColor(clear.pixel(1, 1)), QColor(Qt::black));
}

TEST(GrayCoverBlurTest, TheGaussianBlurUsesASixthOfTheRadiusAndIgnoresTheTint)
{
    EXPECT_NEAR(ZVGrayCoverView::gaussianInputRadiusForRadius(40), 6.67, 0.01);
    // A radius of 12 means an input radius of 2, and the dot lies 20 pixels from every edge. The
    // spread therefore meets no border, which keeps it symmetric and leaves the corner at zero.
    QImage dot = filled(QSize(41, 41), Qt::black);
    dot.setPixel(20, 20, qRgb(255, 255, 255));
    const QImage once = ZVGrayCoverView::blurimage1WithRadiusWithIterationTintColor(dot, 12, 1, QColor(Qt::red));
    // Spread symmetrically, darker with distance, and not tinted.
    EXPECT_GT(qRed(once.pixel(21, 20)), qRed(once.pixel(23, 20)));
    EXPECT_EQ(qRed(once.pixel(21, 20)), qRed(once.pixel(19, 20)));
    EXPECT_EQ(qRed(once.pixel(20, 21)), qRed(once.pixel(20, 19)));
    EXPECT_EQ(qRed(once.pixel(0, 0)), 0);
    // The source is grey, so equal red and green at the centre show that the red tint passed in
    // had no effect.
    EXPECT_EQ(qRed(once.pixel(20, 20)), qGreen(once.pixel(20, 20)));
    const QImage twice = ZVGrayCoverView::blurimage1WithRadiusWithIterationTintColor(dot, 12, 2, std::nullopt);
    // A second pass spreads the light of the first one further, so the centre must lose
    // brightness; an iteration count that was ignored would leave both equal.
    EXPECT_LT(qRed(twice.pixel(20, 20)), qRed(once.pixel(20, 20)));
    // No iteration: not blurred.
    const QImage none = ZVGrayCoverView::blurimage1WithRadiusWithIterationTintColor(dot, 12, 0, std::nullopt);
    EXPECT_EQ(QColor(none.pixel(20, 20)), QColor(Qt::white));
}

TEST(GrayCoverBlurTest, AnEmptyImageComesBackUnchangedFromBothBlurs)
{
    // A QImage with zero width is a null image, so both blurs are given nothing to read and must
    // return before touching any pixels. The tint is passed along to show that it changes nothing
    // either.
    const QImage empty = filled(QSize(0, 10), Qt::black);
    EXPECT_EQ(ZVGrayCoverView::blurimageWithRadiusWithIterationTintColor(empty, 40, 3, QColor(Qt::red)), empty);
    EXPECT_EQ(ZVGrayCoverView::blurimage1WithRadiusWithIterationTintColor(empty, 40, 3, QColor(Qt::red)), empty);
    EXPECT_TRUE(ZVGrayCoverView::blurimageWithRadiusWithIterationTintColor(QImage(), 40, 3, std::nullopt).isNull());
}
