// The photo page's empty panel in each of its four styles: which texts and
// buttons a user sees, the button's click reaching the page's action, the
// message measured for its width when a style is set, and the group kept in
// the middle. Each style is also written as a picture under the build folder
// (photo-empty-<style>.png) for a person to look at.

#include "photos/browser/ZVPhotoEmptyView.h"

#include "Views/Buttons/ZVButton.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVMultiplineTextField.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The view must really be shown, because Qt reports a child as visible only when its parents are.
// The white background gives the saved pictures an even ground. The caller owns the view, which
// closes when the pointer goes.
std::unique_ptr<ZVPhotoEmptyView> shownEmptyView(QSize size = QSize(700, 500))
{
    auto view = std::make_unique<ZVPhotoEmptyView>();
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    view->setAutoFillBackground(true);
    view->resize(size);
    view->show();
    QApplication::setActiveWindow(view.get());
    return view;
}

QString L(const char *key)
{
    return platform::L(QString::fromUtf8(key));
}

} // namespace

// What one style should show. A null key skips the text check, while the visible flags are checked
// in each case.
struct StyleCase
{
    const char *name;
    qint64 style;
    bool messageShown;
    const char *messageKey; // nullptr: no message to check
    bool buttonShown;
    const char *buttonKey;
};

class PhotoEmptyViewStyleTest : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(PhotoEmptyViewStyleTest, styleShowsItsTextsAndButton)
{
    const StyleCase c = GetParam();
    auto view = shownEmptyView();
    view->setStyle(c.style);
    EXPECT_EQ(view->style(), c.style);

    // The picture and the title are expected in all four styles; only the message and the button
    // vary.
    EXPECT_TRUE(view->imageView()->isVisible());
    EXPECT_FALSE(view->imageView()->pixmap().isNull()) << "the picture";
    EXPECT_TRUE(view->titleField()->isVisible());
    EXPECT_EQ(view->titleField()->stringValue(), L("EmptyPhotos"));
    EXPECT_EQ(view->tipTf1()->isVisible(), c.messageShown);
    if (c.messageKey) {
        EXPECT_EQ(view->tipTf1()->stringValue(), L(c.messageKey));
    }
    EXPECT_EQ(view->button()->isVisible(), c.buttonShown);
    if (c.buttonKey) {
        EXPECT_EQ(view->button()->title(), L(c.buttonKey));
    }

    // The style number keeps the pictures apart: style 3 is saved as photo-empty-3.png. A picture
    // that cannot be written fails the test too.
    const QString path = testsupport::buildDir() + QStringLiteral("/photo-empty-%1.png").arg(c.style);
    EXPECT_TRUE(view->grab().save(path)) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Styles, PhotoEmptyViewStyleTest,
    ::testing::Values(StyleCase{"picture_only", 0, false, nullptr, false, nullptr},
                      StyleCase{"synced", 1, true, "EmptyPhotoConnectedSyncedMsg", false, nullptr},
                      StyleCase{"set_up", 2, true, "EmptyPhotoConnectedSyncOffMsg", true, "To set up"},
                      StyleCase{"connect_phone", 3, true, "EmptyPhotoUnconnectedMsg", true, "Connect Phone"}),
    testsupport::CaseName());

TEST(PhotoEmptyViewTest, setUpStyleSaysThePhoneIsConnectedWhateverStyleCameBefore)
{
    auto view = shownEmptyView();
    const QString setUp = L("EmptyPhotoConnectedSyncOffMsg");
    // Guards the comparisons below: if the lookup just gave the key back, they could match without
    // any real text.
    ASSERT_NE(setUp, QStringLiteral("EmptyPhotoConnectedSyncOffMsg")) << "the message has a text";
    // One view goes through the styles 1, 2, 3, 2, so a message left over from the style before
    // would be caught.
    for (const qint64 before : {1, 3}) {
        view->setStyle(before);
        view->setStyle(2);
        EXPECT_EQ(view->tipTf1()->stringValue(), setUp) << "after style " << before;
        EXPECT_NE(view->tipTf1()->stringValue(), L("EmptyPhotoUnconnectedMsg")) << "not the request to connect";
    }
}

TEST(PhotoEmptyViewTest, buttonClickReachesThePageWithTheView)
{
    auto view = shownEmptyView();
    view->setStyle(3);
    // A list rather than a flag, so that a second call or a wrong sender shows up as well.
    QList<ZVPhotoEmptyView *> clicked;
    view->setButtonAction([&clicked](ZVPhotoEmptyView *sender) { clicked << sender; });
    QTest::mouseClick(view->button(), Qt::LeftButton, {}, view->button()->rect().center());
    EXPECT_EQ(clicked, QList<ZVPhotoEmptyView *>{view.get()});

    // The action was set once, before this change of style, and must survive it.
    view->setStyle(2);
    QTest::mouseClick(view->button(), Qt::LeftButton, {}, view->button()->rect().center());
    EXPECT_EQ(clicked.size(), 2) << "the same action serves the set-up button";
}

TEST(PhotoEmptyViewTest, buttonClickWithoutAnActionDoesNothing)
{
    auto view = shownEmptyView();
    view->setStyle(3);
    // Becomes null if the view is destroyed during the click, so the check below can ask without
    // touching a dead object.
    QPointer<ZVPhotoEmptyView> alive(view.get());
    QTest::mouseClick(view->button(), Qt::LeftButton, {}, view->button()->rect().center());
    EXPECT_FALSE(alive.isNull());
    EXPECT_TRUE(view->button()->isVisible());
}

TEST(PhotoEmptyViewTest, unknownStyleChangesNothingButMeasuresAgain)
{
    auto view = shownEmptyView(QSize(900, 500));
    view->setStyle(3);
    // Measured at a width of 900 and used as the reference for both the resize and the later
    // measurement.
    const qreal wide = view->tipHeight();
    view->resize(260, 500);
    EXPECT_EQ(view->tipHeight(), wide) << "a resize keeps the measured height";

    // There is no style 5, so style, message and button stay those of style 3. The call still
    // measures the message, now for the width of 260, which the resize alone did not do.
    view->setStyle(5);
    EXPECT_EQ(view->style(), 3);
    EXPECT_EQ(view->tipTf1()->stringValue(), L("EmptyPhotoUnconnectedMsg"));
    EXPECT_TRUE(view->button()->isVisible());
    EXPECT_GT(view->tipHeight(), wide) << "narrower: more lines";
    // The measured height is a fraction-capable number while a widget's height is whole, hence the
    // cast.
    EXPECT_EQ(view->tipTf1()->height(), int(view->tipHeight()));
}

TEST(PhotoEmptyViewTest, messageNeedingThreeLinesGetsThreeLinesHeight)
{
    auto view = shownEmptyView(QSize(900, 500));
    view->setStyle(3);
    // At this width the message is taken to fit on one line, which gives the unit for the
    // comparison below.
    const qreal oneLine = view->tipHeight();
    ASSERT_GT(oneLine, 0);
    // Narrow enough that the message wraps onto at least three lines.
    view->resize(100 + 200, 500);
    // The same style is set again because a resize keeps the old height.
    view->setStyle(3);
    // The one pixel of slack allows for rounding in the measured heights.
    EXPECT_GE(view->tipHeight(), 3 * oneLine - 1);
    // The message has a margin of 50 on either side: a width of 300 leaves 300 - 2 * 50 = 200.
    EXPECT_EQ(view->tipTf1()->geometry().left(), 50);
    EXPECT_EQ(view->tipTf1()->width(), 200);
}

TEST(PhotoEmptyViewTest, groupStaysInTheMiddleWithHiddenPartsKeepingTheirPlace)
{
    auto view = shownEmptyView(QSize(700, 600));
    view->setStyle(3);
    const QRect content = view->contentView()->geometry();
    EXPECT_EQ(view->topSpace()->height(), view->bottomSpace()->height());
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the row where the
    // next part begins. The same step is used for the gap of 25 between message and button.
    EXPECT_EQ(view->topSpace()->geometry().bottom() + 1, content.top());
    // Half of the width of 700. The tolerance is there because a centre in whole pixels can be off
    // by one.
    EXPECT_NEAR(content.center().x(), 350, 1);
    EXPECT_EQ(view->button()->geometry().top(), view->tipTf1()->geometry().bottom() + 1 + 25);
    EXPECT_EQ(view->button()->size(), QSize(100, 30));
    EXPECT_NEAR(view->button()->geometry().center().x(), view->tipTf1()->geometry().center().x(), 1);

    view->setStyle(0);
    EXPECT_EQ(view->contentView()->geometry(), content) << "hidden message and button still count";

    // The extra height is shared equally by the two spacers, so the group moves down and stays
    // centred.
    view->resize(700, 900);
    EXPECT_EQ(view->topSpace()->height(), view->bottomSpace()->height());
    EXPECT_GT(view->contentView()->geometry().top(), content.top());
}
