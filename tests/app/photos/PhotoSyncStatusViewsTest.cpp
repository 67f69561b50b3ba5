// The sync status strip and the sync cover as controls: the strip's layout
// and its stop button with and without a block; the cover's layout, its
// text, its stop button (press on it, release anywhere), that it swallows the
// mouse, and a turning that showing again neither restarts nor speeds up.

#include "Views/Buttons/ZVImageButton.h"
#include "photos/syncsettings/ZVPhotoStatusView.h"
#include "photos/syncsettings/ZVPhotoSyncCoverView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncConstants.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(PhotoSyncStatusStripTest, AFreshStripShowsOnlyItsStatusBar)
{
    QWidget page;
    page.resize(600, 300);
    ZVPhotoStatusView strip(&page);
    strip.setGeometry(0, 270, 600, 30);
    page.show();
    EXPECT_TRUE(strip.mainView()->isVisible());
    EXPECT_EQ(strip.mainView()->geometry(), strip.rect());
    EXPECT_TRUE(strip.syncProcessLabel()->isHidden());
    EXPECT_TRUE(strip.syncProgress()->isHidden());
    EXPECT_TRUE(strip.stopSyncButton()->isHidden());
    EXPECT_FALSE(strip.isShowingSync());
}

TEST(PhotoSyncStatusStripTest, ControlsSitAtTheirEdgesWhateverTheWidth)
{
    for (const int width : {400, 900}) {
        ZVPhotoStatusView strip;
        strip.resize(width, 30);
        strip.show();
        strip.showSyncStarted();
        EXPECT_EQ(strip.syncProcessLabel()->geometry(), QRect(9, 5, 150, 20)) << width;
        EXPECT_EQ(strip.stopSyncButton()->geometry(), QRect(width - 9 - 15, 7, 15, 15)) << width;
        EXPECT_EQ(strip.syncProgress()->geometry().right() + 1, strip.stopSyncButton()->geometry().left() - 10)
            << width;
        EXPECT_EQ(strip.syncProgress()->geometry().size(), QSize(150, 20)) << width;
    }
}

TEST(PhotoSyncStatusStripTest, TheStopButtonRunsItsBlockOnceAndNothingWithoutOne)
{
    QWidget page;
    page.resize(600, 30);
    ZVPhotoStatusView strip(&page);
    strip.resize(600, 30);
    page.show();
    strip.showSyncStarted();
    // Without a block the press does nothing (and nothing breaks).
    QTest::mouseClick(strip.stopSyncButton(), Qt::LeftButton);
    int stops = 0;
    strip.setStopSyncAction([&] { ++stops; });
    QTest::mouseClick(strip.stopSyncButton(), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    // The owner's clean-up clears the block.
    strip.setStopSyncAction(nullptr);
    QTest::mouseClick(strip.stopSyncButton(), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
}

TEST(PhotoSyncStatusStripTest, AStripNotFollowingTheEngineIgnoresItsNotifications)
{
    ZVPhotoStatusView strip;
    strip.resize(600, 30);
    platform::NotificationCenter::defaultCenter().post(ZVSyncSyncStartNotification);
    EXPECT_FALSE(strip.isShowingSync());
    strip.setFollowsSyncEngine(true);
    platform::NotificationCenter::defaultCenter().post(ZVSyncSyncStartNotification);
    EXPECT_TRUE(strip.isShowingSync());
    platform::NotificationCenter::defaultCenter().post(ZVSyncSyncInProcessNotification, nullptr,
                                                       {{ZVSyncSyncProcessRatioUserInfoKey, 0.25}});
    EXPECT_EQ(strip.syncProgress()->value(), strip.syncProgress()->maximum() / 4);
    strip.setFollowsSyncEngine(false);
    platform::NotificationCenter::defaultCenter().post(ZVSyncSyncCompleteNotification);
    EXPECT_TRUE(strip.isShowingSync());
}

class PhotoSyncCoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.resize(800, 600);
        below = new QPushButton(QStringLiteral("below"), &page);
        below->setGeometry(10, 10, 100, 30);
        QObject::connect(below, &QPushButton::clicked, [this] { ++belowClicks; });
        cover = new ZVPhotoSyncCoverView(&page);
        cover->setGeometry(page.rect());
        cover->setStopSyncAction([this] { ++stops; });
        page.show();
    }

    QWidget page;
    QPushButton *below = nullptr;
    ZVPhotoSyncCoverView *cover = nullptr;
    int belowClicks = 0;
    int stops = 0;
};

TEST_F(PhotoSyncCoverTest, LaysItsColumnOutCentredOnThePage)
{
    EXPECT_EQ(cover->label()->geometry().left(), 100);
    EXPECT_EQ(cover->label()->geometry().right() + 1, 700);
    EXPECT_EQ(cover->label()->height(), 30);
    const QRect bar = cover->syncProgress()->geometry();
    EXPECT_EQ(bar.width(), 360);
    EXPECT_EQ(bar.left() + bar.width() / 2, 400);
    const QRect button = cover->button()->geometry();
    EXPECT_EQ(button.size(), QSize(200, 33));
    EXPECT_EQ(button.left() + button.width() / 2, 400);
    EXPECT_EQ(cover->buttonBg()->geometry(), button);
    EXPECT_EQ(cover->loadingImageView()->size(), QSize(72, 72));
    // The column's spaces: 60 above the text, 10 above the bar, 40 above the
    // button; the upper spacer 5 points taller than the lower one.
    EXPECT_EQ(cover->label()->y(), cover->loadingImageView()->geometry().bottom() + 1 + 60);
    EXPECT_EQ(bar.top(), cover->label()->geometry().bottom() + 1 + 10);
    EXPECT_EQ(button.top(), bar.bottom() + 1 + 40);
    EXPECT_EQ(cover->topSpace()->height(), cover->bottomSpace()->height() + 5);
}

TEST_F(PhotoSyncCoverTest, NamesThePhoneOrSaysPhoneWithoutOne)
{
    // No main window, so no open phone: the localized "Phone" stands in.
    QString expected = platform::L(QStringLiteral("%@ is in sync with the picture in Tandemo"));
    expected.replace(QStringLiteral("%@"), platform::L(QStringLiteral("Phone")));
    EXPECT_EQ(cover->getLabelTitle(), expected);
    cover->show();
    EXPECT_EQ(cover->label()->stringValue(), expected);
}

TEST_F(PhotoSyncCoverTest, PressingStopAndReleasingAnywhereStopsOnce)
{
    const QPoint inside = cover->button()->rect().center();
    QTest::mousePress(cover->button(), Qt::LeftButton, {}, inside);
    // Pressed: a white background behind a black title.
    EXPECT_TRUE(cover->buttonBg()->isVisible());
    EXPECT_EQ(cover->button()->customTextColor(), QColor(Qt::black));
    // The release comes far outside the button, as the pointer left it.
    QTest::mouseRelease(cover->button(), Qt::LeftButton, {}, inside + QPoint(500, 300));
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(cover->buttonBg()->isVisible());
    EXPECT_EQ(cover->button()->customTextColor(), QColor(Qt::white));
}

TEST_F(PhotoSyncCoverTest, SwallowsEveryClickOnThePageBelow)
{
    cover->show();
    const QPoint onBelow = below->geometry().center();
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QWidget *hit = page.childAt(onBelow);
        ASSERT_TRUE(hit);
        QTest::mouseClick(hit, button, {}, hit->mapFrom(&page, onBelow));
    }
    EXPECT_EQ(belowClicks, 0);
    EXPECT_EQ(stops, 0);
    // Hidden, the page below is reachable again.
    cover->hide();
    QTest::mouseClick(below, Qt::LeftButton);
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(PhotoSyncCoverTest, ShowingTwiceKeepsOneTurningAndTheImageComesAfterTwoSeconds)
{
    cover->show();
    ZVPhotoSyncCoverLoadingImageView *image = cover->loadingImageView();
    EXPECT_TRUE(image->isRotating());
    EXPECT_FALSE(image->isVisible());
    cover->show();
    cover->layout();
    EXPECT_EQ(image->rotationStarts(), 1);
    // The angle moves on as time passes.
    const double before = image->angle();
    ASSERT_TRUE(testsupport::waitFor([&] { return image->angle() != before; }));
    EXPECT_TRUE(testsupport::waitFor([&] { return image->isVisible(); }, 5000));
    // Hidden, the image goes and the turning rests; shown again it goes on.
    cover->hide();
    EXPECT_FALSE(image->isRotating());
    cover->show();
    EXPECT_TRUE(image->isRotating());
    EXPECT_EQ(image->rotationStarts(), 1);
}

} // namespace
