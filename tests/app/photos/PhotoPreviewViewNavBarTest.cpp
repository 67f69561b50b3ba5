// The preview's navigation bar: which buttons show for each source, where the
// layout puts them, the title and its arrows, the zoom label, and the editing
// buttons following the photo sync's running state.

#include "photos/preview/ZVPhotoPreviewNavBar.h"

#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVPhotoPreviewLocalConfig.h"
#include "photos/data/ZVPhotoPreviewPhoneConfig.h"
#include "photos/preview/ZVPhotoImageView1.h"
#include "photos/preview/ZVPhotoPreviewSlideButton.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Sets up a bar over a bare 1000 × 700 root with the widgets it arranges. The root is never shown,
// so the tests ask isHidden, which reports an explicit hide; isVisible would be false for every
// button.
class PhotoPreviewViewNavBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.resize(1000, 700);
        imageView = new ZVPhotoImageView1(&root);
        loading = new QWidget(&root);
        previous = new ZVPhotoPreviewSlideButton(&root);
        // The layout keeps the size of the side arrows, so they need one before it runs.
        previous->resize(40, 80);
        next = new ZVPhotoPreviewSlideButton(&root);
        next->resize(40, 80);
        bar.setRootView(&root);
        bar.setImageView(imageView);
        bar.setLoadingView(loading);
        bar.setSlideButtons(previous, next);
    }

    // The configuration comes first because it decides which buttons show, and the layout comes
    // last because it places what the update left visible. The bar receives a pointer, so each
    // test keeps its configuration alive as a local for as long as it uses the bar.
    void build(const ZVPhotoPreviewConfig *config)
    {
        bar.setConfig(config);
        bar.setupNavBar();
        bar.updateSubview();
        bar.layoutSubView();
    }

    QRectF frame(const QWidget *control) const { return bar.frameInRootView(control); }

    // Members are destroyed in reverse order, so the bar goes before its target and before the
    // root, which owns the widgets the bar points to.
    QWidget root;
    QObject target;
    ZVPhotoPreviewNavBar bar{&target};
    ZVPhotoImageView1 *imageView = nullptr;
    QWidget *loading = nullptr;
    ZVPhotoPreviewSlideButton *previous = nullptr;
    ZVPhotoPreviewSlideButton *next = nullptr;
};

TEST_F(PhotoPreviewViewNavBarTest, TheLibraryPreviewShowsStarRotateInfoAndMoveFromTheRightMargin)
{
    ZVPhotoPreviewLocalConfig config;
    build(&config);
    const qreal barBottom = 700 - ZVPhotoPreviewNavBar::kBarHeight;
    // The margin is 10 and each button is 40 wide, so the first starts at 1000 - 10 - 40 = 950.
    // The others follow 50 to the left each time, which is a width plus a gap of 10.
    EXPECT_EQ(frame(bar.moveButton()), QRectF(950, barBottom + 9, 40, 27));
    EXPECT_EQ(frame(bar.infoButton()), QRectF(900, barBottom + 9, 40, 27));
    EXPECT_EQ(frame(bar.rotateButton()), QRectF(850, barBottom + 9, 40, 27));
    EXPECT_EQ(frame(bar.starButton()), QRectF(800, barBottom + 9, 40, 27));
    // The casts give the list a single element type; pointers to different button classes would
    // not let the loop deduce one.
    for (const QWidget *button : {static_cast<QWidget *>(bar.moveButton()), static_cast<QWidget *>(bar.infoButton()),
                                  static_cast<QWidget *>(bar.rotateButton()), static_cast<QWidget *>(bar.starButton())})
        EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(frame(bar.backButton()).topLeft(), QPointF(10, barBottom + 9));
    const QRectF slider = frame(bar.zoomSlider());
    EXPECT_EQ(slider, QRectF(frame(bar.backButton()).right() + 8, barBottom + 10, 120, 25));
    EXPECT_EQ(frame(bar.zoomLabel()).x(), slider.right());
    EXPECT_EQ(frame(bar.zoomLabel()).center().y(), slider.center().y());
}

TEST_F(PhotoPreviewViewNavBarTest, ThePhoneAndRecycleBinPreviewShowOnlyInfoTenPointsFromTheEdge)
{
    ZVPhotoPreviewPhoneConfig config;
    build(&config);
    // With the other buttons hidden, info moves into the outermost place, which the move button
    // takes in the library preview.
    EXPECT_EQ(frame(bar.infoButton()).x(), 950);
    EXPECT_FALSE(bar.infoButton()->isHidden());
    EXPECT_TRUE(bar.moveButton()->isHidden());
    EXPECT_TRUE(bar.rotateButton()->isHidden());
    EXPECT_TRUE(bar.starButton()->isHidden());
    EXPECT_FALSE(bar.finalNavBarStarItemVisable());
}

TEST_F(PhotoPreviewViewNavBarTest, TheStarNeedsAPhoneThatKeepsPhotoMetadata)
{
    ZVPhotoPreviewLocalConfig config;
    build(&config);
    EXPECT_TRUE(bar.finalNavBarStarItemVisable());
    ZVPhotoPhoneDataProvider phone; // no phone opened: no metadata support
    bar.setDataProvider(&phone);
    // Visibility is worked out again only when the subviews are updated, so a new provider needs
    // this call before the button is checked.
    bar.updateSubview();
    EXPECT_FALSE(bar.finalNavBarStarItemVisable());
    EXPECT_TRUE(bar.starButton()->isHidden());
}

TEST_F(PhotoPreviewViewNavBarTest, TheTitleIsCentredWithItsArrowsAndCutToTheBarLessThreeHundredFifty)
{
    ZVPhotoPreviewLocalConfig config;
    build(&config);
    const qreal barBottom = 700 - ZVPhotoPreviewNavBar::kBarHeight;
    bar.setTitle(QStringLiteral("3 / 300"));
    EXPECT_EQ(bar.title(), QStringLiteral("3 / 300"));
    EXPECT_EQ(bar.toolbarTitle()->toolTip(), QStringLiteral("3 / 300"));
    QRectF title = frame(bar.toolbarTitle());
    EXPECT_LT(title.width(), 650);
    // The width follows the text and the font, so the centre is allowed to be half a point off.
    EXPECT_NEAR(title.center().x(), 500, 0.5);
    EXPECT_EQ(title.y(), barBottom + 11);
    EXPECT_EQ(title.height(), 22);
    // Each arrow is 16 wide and keeps 20 from the title, so the left one starts 36 before it.
    EXPECT_EQ(frame(bar.navBarPrevButton()), QRectF(title.x() - 36, title.y(), 16, 24));
    EXPECT_EQ(frame(bar.navBarNextButton()), QRectF(title.right() + 20, title.y(), 16, 24));

    // Text this long reaches the limit of 1000 - 350 = 650, and centring puts it at (1000 - 650) /
    // 2 = 175. The new frame applies without another layout call.
    bar.setTitle(QString(400, QLatin1Char('W')));
    title = frame(bar.toolbarTitle());
    EXPECT_EQ(title, QRectF(175, barBottom + 11, 650, 22));

    // No value and an empty string differ: the first hides the title, and a later update doesn't
    // bring it back, while setting an empty title shows the field again.
    bar.setToolbarTitleString(std::nullopt);
    EXPECT_TRUE(bar.toolbarTitle()->isHidden());
    bar.updateSubview();
    EXPECT_TRUE(bar.toolbarTitle()->isHidden());
    bar.setTitle(QString());
    EXPECT_FALSE(bar.toolbarTitle()->isHidden());
    EXPECT_EQ(bar.title(), QStringLiteral(""));
}

TEST_F(PhotoPreviewViewNavBarTest, TheLayoutPlacesTheSpinnerTheSideArrowsAndTheInsetPicture)
{
    ZVPhotoPreviewLocalConfig config;
    build(&config);
    // The spinner is centred: (1000 - 52) / 2 = 474 and (700 - 52) / 2 = 324. The side arrows keep
    // 52 from the edges, so the right one starts at 1000 - 52 - 40 = 908, and both are centred in
    // height at (700 - 80) / 2 = 310.
    EXPECT_EQ(loading->geometry(), QRect(474, 324, 52, 52));
    EXPECT_EQ(next->geometry(), QRect(908, 310, 40, 80));
    EXPECT_EQ(previous->geometry(), QRect(52, 310, 40, 80));
    EXPECT_EQ(imageView->geometry(), QRect(20, 20, 960, 660));
}

TEST_F(PhotoPreviewViewNavBarTest, ASyncDisablesStarRotateAndMoveUntilItEnds)
{
    ZVPhotoPreviewLocalConfig config;
    build(&config);
    bar.validationButtons();
    EXPECT_TRUE(bar.starButton()->isEnabled());
    const ZVSyncItemPtr item = ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                          ZVSyncPhoneDevice::sharedInstance(), 1);
    // The running state is kept in the shared manager, not in the bar, so it has to be cleared
    // before the test ends or later tests in the same process would still find a sync running.
    ZVSynchManager::sharedManager()->markSyncIngForItem(item);
    // The buttons are checked only after this call, which reads the sync state and applies it to
    // them.
    bar.validationButtons();
    EXPECT_FALSE(bar.starButton()->isEnabled());
    EXPECT_FALSE(bar.rotateButton()->isEnabled());
    EXPECT_FALSE(bar.moveButton()->isEnabled());
    // Showing information changes nothing in the library, and this button stays usable during a
    // sync.
    EXPECT_TRUE(bar.infoButton()->isEnabled());
    // Disabled, they still explain themselves through their disabled action.
    EXPECT_EQ(bar.rotateButton()->disableAction(), QByteArray("rotateImageAction"));
    EXPECT_EQ(bar.moveButton()->disableAction(), QByteArray("movePhotoAction"));
    EXPECT_EQ(bar.starButton()->disableAction(), QByteArray("favoriteAction"));
    ZVSynchManager::sharedManager()->unMarkSyncIngForItem(item);
    bar.validationButtons();
    EXPECT_TRUE(bar.starButton()->isEnabled());
    EXPECT_TRUE(bar.rotateButton()->isEnabled());
    EXPECT_TRUE(bar.moveButton()->isEnabled());
}

TEST_F(PhotoPreviewViewNavBarTest, TheStarButtonSwapsItsActionForAStarredPhoto)
{
    ZVPhotoPreviewLocalConfig config;
    build(&config);
    EXPECT_EQ(bar.starButton()->action(), QByteArray("favoriteAction"));
    // Both actions have to change together, so that a click on the disabled button still refers to
    // the operation it would have performed.
    bar.updateStarButtonWithCurrentFavoriteStatus(true);
    EXPECT_EQ(bar.starButton()->action(), QByteArray("unFavoriteAction"));
    EXPECT_EQ(bar.starButton()->disableAction(), QByteArray("unFavoriteAction"));
    EXPECT_FALSE(bar.starButton()->image().isNull());
}

TEST_F(PhotoPreviewViewNavBarTest, ResetShowsTheImageViewsZoomOnSliderAndLabel)
{
    ZVPhotoPreviewLocalConfig config;
    build(&config);
    EXPECT_EQ(bar.zoomLabel()->stringValue(), QStringLiteral("100%"));
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    imageView->setImage(photo); // fitted in 960 × 660: 0.22
    // The width would allow 960 / 4000 = 0.24, but the height allows only 660 / 3000 = 0.22, and
    // the smaller one wins. The reset copies that factor to the slider and shows it as a
    // percentage on the label.
    bar.resetNavbar();
    EXPECT_DOUBLE_EQ(bar.zoomSlider()->currentValue(), imageView->zoomFactor());
    EXPECT_EQ(bar.zoomLabel()->stringValue(), QStringLiteral("22%"));
}

} // namespace
