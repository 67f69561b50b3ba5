// The gray, text, image, recessed, check-box and base buttons: sizing,
// image and title placement, what each state draws, and what a click does.
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Views/Buttons/ZVCheckboxButton.h"
#include "Views/Buttons/ZVGrayButton.h"
#include "Views/Buttons/ZVImageButton.h"
#include "Views/Buttons/ZVPopupButton/ZVBaseButton.h"
#include "Views/Buttons/ZVRecessedButton.h"
#include "Views/Buttons/ZVTextButton.h"
#include "component/Views/ControlsTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace controlstest;
using testsupport::waitFor;

// Records the box's state as it is at the moment of the call, which shows whether the state
// changes before or after the action is sent.
class CheckTarget : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void toggled(QObject *sender)
    {
        // A sender of another type is recorded as -1, which no box state in these tests equals, so
        // a wrong sender shows up in the list.
        auto *box = qobject_cast<ZVCheckboxButton *>(sender);
        states.append(box ? box->state() : -1);
    }
    QList<qint64> states;
};

// Gray button ------------------------------------------------------------------

TEST(GrayButton, SizeToFitGrowsByItsImagePlacement)
{
    struct Case
    {
        int imagePosition; // -1: no image
        qreal growth;      // beyond the plain button's fitting width
    };
    // Without an image the button adds 20 to its fitting width. With the image to the left or
    // right (2 or 3) it adds 12 plus the image's width of 16, so 28. Position 5 adds nothing,
    // although an image is set.
    const Case cases[] = {{-1, 20}, {2, 12 + 16}, {3, 12 + 16}, {5, 0}};
    for (const Case &c : cases) {
        ZVGrayButton button;
        button.setTitle(QStringLiteral("Cancel"));
        button.setGeometry(10, 10, 40, 24);
        if (c.imagePosition >= 0) {
            button.setImage(solidImage(16, 16, Qt::red));
            button.setImagePosition(c.imagePosition);
        }
        // Read before sizeToFit but after the image and its position are set, so the growth is
        // measured against the same content.
        const qreal plain = button.fittingWidth();
        button.sizeToFit();
        EXPECT_EQ(button.width(), int(plain + c.growth)) << "position " << c.imagePosition;
        // Fitting changes the width only. The origin and the height stay as they were.
        EXPECT_EQ(button.pos(), QPoint(10, 10));
        EXPECT_EQ(button.height(), 24);
    }
}

// The image's layout rectangle and the place where it is drawn differ. With the image on the left
// the rectangle starts at 13, but the pixels start at 11, so both are checked separately.
TEST(GrayButton, ImageOnlyIsCentredAndImageLeftIsDrawnAtEleven)
{
    ZVGrayButton button;
    button.resize(100, 30);
    button.setTitle(QStringLiteral("OK"));
    button.setImage(solidImage(10, 10, Qt::red));
    button.setImagePosition(1);
    // The 10 by 10 image is centred in 100 by 30: (100 - 10) / 2 = 45 and (30 - 10) / 2 = 10.
    EXPECT_EQ(button.imageRectForBounds(QRectF(button.rect())), QRectF(45, 10, 10, 10));
    EXPECT_TRUE(button.titleRectForBounds(QRectF(button.rect())).isEmpty());

    button.setImagePosition(2);
    EXPECT_EQ(button.imageRectForBounds(QRectF(button.rect())).x(), 13);
    const QImage image = render(button);
    // The image is 10 wide and drawn from column 11, so it fills columns 11 to 20. Columns 10 and
    // 21 must not be red, which pins both edges to the pixel.
    EXPECT_TRUE(near(image.pixelColor(11, 15), QColor(Qt::red), 20));
    EXPECT_FALSE(near(image.pixelColor(10, 15), QColor(Qt::red), 60));
    EXPECT_TRUE(near(image.pixelColor(20, 15), QColor(Qt::red), 20));
    EXPECT_FALSE(near(image.pixelColor(21, 15), QColor(Qt::red), 60));
}

TEST(GrayButton, ImageFadesOnlyWhenPressedOrDisabled)
{
    ZVGrayButton button;
    button.setImage(solidImage(10, 10, Qt::red));
    EXPECT_DOUBLE_EQ(button.imageFraction(), 1.0);
    button.setDown(true);
    EXPECT_DOUBLE_EQ(button.imageFraction(), 0.9);
    // Disabling a pressed button must give the disabled value 0.4, not the pressed 0.9 or a
    // product of the two.
    button.setEnabled(false);
    EXPECT_DOUBLE_EQ(button.imageFraction(), 0.4);
    button.setDown(false);
    EXPECT_DOUBLE_EQ(button.imageFraction(), 0.4);
}

TEST(GrayButton, PressingDarkensTheFaceTop)
{
    ZVGrayButton button;
    button.resize(80, 24);
    button.setTitle(QStringLiteral("OK"));
    // Row 2 lies near the top edge, above the title, so the sample reads the face and not the
    // text.
    const QColor normal = render(button).pixelColor(40, 2);
    button.setDown(true);
    const QColor pressed = render(button).pixelColor(40, 2);
    EXPECT_GT(normal.lightness(), pressed.lightness());
}

TEST(GrayButton, ClickSendsTheButtonsAction)
{
    ZVGrayButton button;
    button.resize(80, 24);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(clicks, 1);
}

// The face depends on window activation, so the button has to redraw even when the window being
// activated is not its own.
TEST(GrayButton, ActivatingAnyWindowRedrawsIt)
{
    ZVGrayButton button;
    button.resize(80, 24);
    button.show();
    PaintCounter paints(&button);
    paints.settle();
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation comes from the window system at a time of its own, so the test polls. Each settle
    // reports the paints since the one before, and the first non-zero count ends the wait.
    EXPECT_TRUE(waitFor([&] { return paints.settle() > 0; }, 2000));
}

// Text and image buttons ---------------------------------------------------------

TEST(TextButton, TitleInTheTextColourAndBlackWhilePressed)
{
    // The button keeps two prepared titles with the same text, one for the normal state and one
    // for the pressed state, so a press only switches between them.
    ZVTextButton button;
    button.setTitle(QStringLiteral("Expand"));
    const QVariantMap normal = button.attributedTitle().attributesAtIndex(0);
    const QVariantMap pressed = button.attributedAlternateTitle().attributesAtIndex(0);
    EXPECT_EQ(normal.value(NSForegroundColorAttributeName).value<QColor>(), NSColorTandemoTheme::TDControlTextColor());
    EXPECT_EQ(pressed.value(NSForegroundColorAttributeName).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(button.attributedTitle().string(), QStringLiteral("Expand"));
}

// The font serves as a probe. Changing it does not rebuild the titles, but the next rebuild picks
// it up. As long as the title still has its old pixel size, no rebuild has taken place.
TEST(TextButton, UnchangedTitleOrColourDoesNotRebuild)
{
    ZVTextButton button;
    button.setTitle(QStringLiteral("Expand"));
    const QFont before = button.attributedTitle().fontAtIndex(0);
    QFont big = before;
    big.setPixelSize(30);
    button.setFont(big); // a font change alone does not rebuild
    button.setTitle(QStringLiteral("Expand"));
    // Setting the current title or colour again is a no-op, so the old font size survives both
    // calls.
    button.setTextColor(button.textColor());
    EXPECT_EQ(button.attributedTitle().fontAtIndex(0).pixelSize(), before.pixelSize());
    // A title that really differs forces the rebuild, and the 30 pixel font set earlier appears
    // only now.
    button.setTitle(QStringLiteral("Collapse"));
    EXPECT_EQ(button.attributedTitle().fontAtIndex(0).pixelSize(), 30);
    button.setHighlightTextColor(Qt::red);
    EXPECT_EQ(
        button.attributedAlternateTitle().attributesAtIndex(0).value(NSForegroundColorAttributeName).value<QColor>(),
        QColor(Qt::red));
}

// The two images differ only in colour, so the centre pixel tells which one was drawn.
TEST(ImageButton, ShowsTheAlternateImageWhilePressed)
{
    ZVImageButton button;
    button.resize(20, 20);
    button.setImage(solidImage(10, 10, Qt::red));
    button.setAlternateImage(solidImage(10, 10, Qt::blue));
    EXPECT_TRUE(near(render(button).pixelColor(10, 10), QColor(Qt::red)));
    button.setDown(true);
    EXPECT_TRUE(near(render(button).pixelColor(10, 10), QColor(Qt::blue)));
}

// Recessed button -----------------------------------------------------------------

TEST(RecessedButton, OnStateShowsTheGreyFaceTwoPointsInside)
{
    ZVRecessedButton button;
    button.resize(80, 24);
    button.show();
    const QColor grey = QColor::fromRgbF(0.788f, 0.788f, 0.788f);
    // In the off state the button has no face, so the pixel is transparent until the state is set
    // to 1.
    EXPECT_EQ(render(button).pixelColor(4, 12).alpha(), 0);
    button.setState(1);
    const QImage on = render(button);
    EXPECT_TRUE(near(on.pixelColor(4, 12), grey, 4));
    // The face is inset, so column 1 stays transparent even in the on state while column 4 is
    // filled.
    EXPECT_EQ(on.pixelColor(1, 12).alpha(), 0);
}

// The width comes from the title plus 16 and not from the current width, so fitting again does not
// make the button grow. The position does shift: after both calls x is 100 - 16 = 84.
TEST(RecessedButton, SizeToFitTwiceKeepsTheWidthAndMovesLeft)
{
    ZVRecessedButton button;
    button.setTitle(QStringLiteral("Recessed"));
    button.setGeometry(100, 10, 30, 24);
    button.sizeToFit();
    const int width = button.width();
    EXPECT_EQ(width, int(button.fittingWidth() + 16));
    button.sizeToFit();
    EXPECT_EQ(button.width(), width);
    EXPECT_EQ(button.x(), 84);
}

TEST(RecessedButton, TitleLightensWhenPressedAndMoreWhenDisabled)
{
    ZVRecessedButton button;
    const QColor normal = button.cell().titleColor(button);
    button.setDown(true);
    const QColor pressed = button.cell().titleColor(button);
    // The press is undone first, so the disabled colour is read by itself. The brightness must
    // rise from normal to pressed to disabled.
    button.setDown(false);
    button.setEnabled(false);
    const QColor disabled = button.cell().titleColor(button);
    EXPECT_GT(disabled.valueF(), pressed.valueF());
    EXPECT_GT(pressed.valueF(), normal.valueF());
}

TEST(RecessedButton, CornerRadiusRedrawsOnlyWhenItChanges)
{
    ZVRecessedButton button;
    EXPECT_DOUBLE_EQ(button.cornerRadius(), 4.6);
    button.resize(40, 20);
    button.show();
    PaintCounter paints(&button);
    paints.settle();
    // This is the default radius, so the setter sees no change and asks for no redraw. The value 6
    // that follows does cause one.
    button.setCornerRadius(4.6);
    EXPECT_EQ(paints.settle(), 0);
    button.setCornerRadius(6);
    EXPECT_GT(paints.settle(), 0);
}

// Check-box button ------------------------------------------------------------------

TEST(CheckboxButton, NewOneIsDisabledFadedAndIgnoresClicks)
{
    // A new box starts disabled with state 0, so its owner must enable it before clicks have any
    // effect.
    ZVCheckboxButton box;
    box.resize(20, 20);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(box.state(), 0);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.state(), 0);
    // Drawn at 0.4 while disabled, fully when enabled.
    const int faded = pixelBL(render(box), 8, 8).alpha();
    box.setEnabled(true);
    const int full = pixelBL(render(box), 8, 8).alpha();
    // The icon's own alpha at this point is not known in advance, so the faded value is compared
    // with the full one. If full is 255, faded should be 102, give or take 3 for rounding.
    EXPECT_NEAR(faded, full * 0.4, 3);
}

// A click turns state 0 into 1 and a state of 1 into 0. The target is called after the change, so
// it already reads the new state.
TEST(CheckboxButton, ClicksToggleToOneThenZeroAndCallTheTarget)
{
    ZVCheckboxButton box;
    box.resize(20, 20);
    CheckTarget target;
    box.setTarget(&target);
    box.setAction("toggled");
    box.setEnabled(true);
    // A state other than 0 and 1 is accepted from code, and the next click brings it back into
    // range: 5 becomes 1, not 0.
    box.setState(5);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.state(), 1);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(-5, -5)); // where the release lands does not matter
    EXPECT_EQ(box.state(), 0);
    EXPECT_EQ(target.states, (QList<qint64>{1, 0}));
    box.setState(1); // from code: no action
    EXPECT_EQ(target.states.size(), 2);
}

// The toggle does not depend on the action being delivered. An unknown action name is skipped
// without an error, and the state still changes.
TEST(CheckboxButton, TargetWithoutTheActionIsNotCalledButTheStateToggles)
{
    ZVCheckboxButton box;
    box.resize(20, 20);
    CheckTarget target;
    box.setTarget(&target);
    box.setAction("noSuchAction");
    box.setEnabled(true);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.state(), 1);
    EXPECT_TRUE(target.states.isEmpty());
}

TEST(CheckboxButton, SameValuesDoNotRedrawAndIconsAreShared)
{
    ZVCheckboxButton box;
    box.resize(20, 20);
    box.show();
    PaintCounter paints(&box);
    paints.settle();
    // A new box already has state 0 and is disabled, so both setters get the value they hold and
    // must not cause a paint.
    box.setState(0);
    box.setEnabled(false);
    EXPECT_EQ(paints.settle(), 0);
    box.setState(1);
    EXPECT_GT(paints.settle(), 0);

    ZVCheckboxButton other;
    // Equal cache keys mean that both boxes hold the same image data, not just equal pixels, so
    // the icons are loaded once and shared. The checked and unchecked icons still have to be
    // different images.
    EXPECT_EQ(box.image().cacheKey(), other.image().cacheKey());
    EXPECT_EQ(box.alternateImage().cacheKey(), other.alternateImage().cacheKey());
    EXPECT_NE(box.image().cacheKey(), box.alternateImage().cacheKey());
    EXPECT_FALSE(box.image().isNull());
}

TEST(CheckboxButton, DrawsItsIconInTheLowerLeftCorner)
{
    ZVCheckboxButton box;
    box.resize(40, 40);
    // A disabled box draws its icon faded, which would spoil the colour comparison, so the box is
    // enabled first.
    box.setEnabled(true);
    box.setImage(solidImage(10, 10, Qt::red));
    const QImage image = render(box);
    EXPECT_TRUE(near(pixelBL(image, 5, 5), QColor(Qt::red)));
    // The icon keeps its 10 by 10 size in the 40 by 40 box. Counted from the bottom, row 30 is
    // above it and stays transparent.
    EXPECT_EQ(pixelBL(image, 5, 30).alpha(), 0);
}

// Base button view ---------------------------------------------------------------------

TEST(BaseButton, DefaultsPlaceTheImageAtTheInsetAndTheTitleAfterIt)
{
    // The numbers below follow from a 120 by 24 button, a 12 wide image, an edge inset of 8 and a
    // gap of 6 between image and title.
    QWidget parent;
    parent.resize(300, 100);
    ZVBaseButton button(&parent);
    button.setFrame(QRectF(10, 10, 120, 24));
    button.setTitle(QStringLiteral("Trash"));
    button.setImage(solidImage(12, 12, Qt::red));
    EXPECT_EQ(button.imagePosition(), 2);
    EXPECT_EQ(button.imageRect(), QRectF(8, 0, 12, 24)); // stretched to the inset height
    const QRectF title = button.titleRect();
    EXPECT_EQ(title.x(), 8 + 12 + 6);
    // The title is centred vertically and then truncated. A title 17 high gives 7 / 2 = 3.5, so it
    // starts at 3.
    EXPECT_EQ(title.y(), std::trunc((24 - title.height()) / 2));

    button.setImagePosition(3);
    // On the right the image starts at 120 - 12 - 8 = 100, and the title moves to the left edge
    // with an inset of 6.
    EXPECT_EQ(button.imageRect().x(), 120 - 12 - 8);
    EXPECT_EQ(button.titleRect().x(), 6);
    button.setImagePosition(1);
    // Image only: (120 - 12) / 2 = 54, and the title's rectangle is empty.
    EXPECT_EQ(button.imageRect().x(), 54);
    EXPECT_TRUE(button.titleRect().isEmpty());
}

// Drawing depends on a title being set, even in the image-only position where the title is not
// shown. A caller who wants just an icon still has to give the button some text.
TEST(BaseButton, ImageNeedsATitleToAppear)
{
    ZVBaseButton button;
    button.resize(60, 24);
    button.setImage(solidImage(12, 12, Qt::red));
    const QImage withoutTitle = render(button);
    EXPECT_FALSE(near(pixelBL(withoutTitle, 12, 12), QColor(Qt::red), 60));
    // Image only: the title is never drawn, but must be set for the image.
    button.setImagePosition(1);
    button.setTitle(QStringLiteral("x"));
    // The image is centred at (60 - 12) / 2 = 24 and reaches to 36, so column 30 is its middle.
    EXPECT_TRUE(near(pixelBL(render(button), 30, 12), QColor(Qt::red), 10));
}

// The highlight lasts from press to release. A disabled button ignores the press, so it does not
// light up.
TEST(BaseButton, PressHighlightsOnlyWhileEnabled)
{
    ZVBaseButton button;
    button.resize(60, 24);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button.isHighlighted());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(button.isHighlighted());
    button.setEnabled(false);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(button.isHighlighted());
}

TEST(BaseButton, FrameIsTruncatedToWholePoints)
{
    QWidget parent;
    parent.resize(300, 100);
    ZVBaseButton button(&parent);
    button.setFrame(QRectF(10.7, 5.2, 99.9, 24.5));
    // Fractions are cut off, not rounded: 10.7 becomes 10 and 99.9 becomes 99, where rounding
    // would give 11 and 100.
    EXPECT_EQ(button.frame(), QRectF(10, 5, 99, 24));
}

TEST(BaseButton, TitleSizeAndRedrawRules)
{
    ZVBaseButton button;
    // Without a title the size is a fixed 50 by 25. Once a title is set, it is measured from the
    // text.
    EXPECT_EQ(button.titleSize(), QSizeF(50, 25));
    button.setTitle(QStringLiteral("Title"));
    EXPECT_GT(button.titleSize().width(), 10);
    EXPECT_LT(button.titleSize().width(), 50);

    button.resize(80, 24);
    button.show();
    PaintCounter paints(&button);
    paints.settle();
    // Title, font and alignment are stored without a redraw, while a new image requests one. Code
    // that changes only the text of a visible button must trigger the update itself.
    button.setTitle(QStringLiteral("Other"));
    button.setFont(NSFontTypography::zorviaDataFont());
    button.setTitleAlignment(Qt::AlignRight);
    EXPECT_EQ(paints.settle(), 0);
    button.setImage(solidImage(8, 8, Qt::red));
    EXPECT_GT(paints.settle(), 0);
}

TEST(BaseButton, TitleColourFollowsTheState)
{
    ZVBaseButton button;
    button.setTitle(QStringLiteral("Title"));
    // Builds the title afresh on each call, so every reading reflects the button's state at that
    // moment.
    auto colour = [&] {
        return button.attributedTitleString()
            .attributesAtIndex(0)
            .value(NSForegroundColorAttributeName)
            .value<QColor>();
    };
    const QColor normal = colour();
    EXPECT_EQ(normal, NSColorTandemoTheme::TDControlTextColor());
    QTest::mousePress(&button, Qt::LeftButton);
    // The pressed colour may be darker or the same but not brighter, and the small margin lets
    // equal values pass. The disabled colour must be strictly brighter.
    EXPECT_LT(colour().valueF(), normal.valueF() + 1e-6);
    QTest::mouseRelease(&button, Qt::LeftButton);
    button.setEnabled(false);
    EXPECT_GT(colour().valueF(), normal.valueF());
}

#include "ButtonsTest.moc"
