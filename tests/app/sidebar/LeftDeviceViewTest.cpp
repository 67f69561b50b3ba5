// The device summary under the sidebar: its storage and battery texts, the
// battery picture, the marks, hovering and the eject button, which asks for
// confirmation only while a photo sync of the phone runs.

#include "app/sidebar/SidebarTestSupport.h"

#include "platform/Prompter.h"
#include "pluginhost/TDMasterPluginController.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVMasterSidebarView.h"
#include "support/CaseName.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace sidebartest;
using Sidebar = ZVMasterSidebarViewController;

namespace {

// Sizes in these tests count KiB, so 64 * GiB is 67108864. The type is qint64, which lets products
// such as 639 * GiB, about 670 million, be formed before a division without a thought for
// overflow.
constexpr qint64 GiB = 1024 * 1024; // in KiB
constexpr qint64 MiB = 1024;

// One row of the storage table. A null text is an expectation of its own, so the test body looks
// at the pointer before it builds a string from it.
struct StorageCase
{
    const char *name;
    qint64 total;
    qint64 free;
    // Selects the wording: true expects "Storage 32/64 GB", false expects the same figures behind
    // a colon, "Storage : 32/64 GB".
    bool maker;
    const char *text; // nullptr: no line
};

class StorageLineTest : public ::testing::TestWithParam<StorageCase>
{
};

TEST_P(StorageLineTest, TheLineShowsFreeAndTotalGigabytes)
{
    const StorageCase &c = GetParam();
    const QString text = ZVLeftDeviceView::storageLineText(QStringLiteral("Storage"), c.total, c.free, c.maker);
    // The absent line is tested with isNull because QString compares a null and an empty string as
    // equal. EXPECT_EQ would therefore let an empty but present line pass.
    if (!c.text)
        EXPECT_TRUE(text.isNull()) << text.toStdString();
    else
        EXPECT_EQ(text, QString::fromLatin1(c.text));
}

// The last two rows pin the limit for "all free". Both totals are 63.9 GB and show as 63. With
// about 410 MiB used, the free figure reads 62, one below the total, though 63.5 GB are free. With
// 100 MiB used it may read 63/63. Free space at or below zero shows as 1.0, while free space equal
// to or above the total yields no line.
INSTANTIATE_TEST_SUITE_P(
    Storage, StorageLineTest,
    ::testing::Values(StorageCase{"HalfFreeMaker", 64 * GiB, 32 * GiB, true, "Storage 32/64 GB"},
                      StorageCase{"HalfFreeOther", 64 * GiB, 32 * GiB, false, "Storage : 32/64 GB"},
                      StorageCase{"LittleFreeHasADecimal", 64 * GiB, 11 * GiB / 2, true, "Storage 5.5/64 GB"},
                      StorageCase{"NothingFreeShowsOne", 64 * GiB, 0, true, "Storage 1.0/64 GB"},
                      StorageCase{"NegativeFreeShowsOne", 64 * GiB, -5, false, "Storage : 1.0/64 GB"},
                      StorageCase{"AllFreeHasNoLine", 64 * GiB, 64 * GiB, true, nullptr},
                      StorageCase{"MoreFreeThanTotalHasNoLine", 64 * GiB, 65 * GiB, true, nullptr},
                      StorageCase{"UsedAboveLimitIsNotAllFree", 639 * GiB / 10, 635 * GiB / 10, true,
                                  "Storage 62/63 GB"},
                      StorageCase{"UsedBelowLimitMayShowAllFree", 639 * GiB / 10, 639 * GiB / 10 - 100 * MiB, true,
                                  "Storage 63/63 GB"}),
    testsupport::CaseName());

// The setter accepts out-of-range levels and stores the nearest bound, so 150 reads back as 100
// and -5 as 0. The mark is worked out from the stored level and the wifi setting together.
TEST(LeftDeviceViewBatteryTest, TheLevelIsClampedAndTheMarkFollowsIt)
{
    ZVLeftDeviceView view;
    view.setBatteryLevel(150);
    EXPECT_EQ(view.batteryLevel(), 100);
    EXPECT_EQ(view.batteryPercentageText(), QStringLiteral("100%"));
    // At the full level no mark is left; 99, tested below, still has the flash.
    EXPECT_TRUE(view.markImageName().isEmpty());
    view.setBatteryLevel(-5);
    EXPECT_EQ(view.batteryLevel(), 0);
    view.setBatteryLevel(99);
    EXPECT_EQ(view.markImageName(), QStringLiteral("batterFlash"));
    // The level goes back to 100, which gave no mark before, so the wifi sign found next can come
    // only from this setting.
    view.setDrawWifiIcon(true);
    view.setBatteryLevel(100);
    EXPECT_EQ(view.markImageName(), QStringLiteral("wifisign"));
}

// The widths follow 16 points in proportion to the level: 7 percent is 1.12 points and gives 1,
// while 1 percent is 0.16 points and gives 0.
TEST(LeftDeviceViewBatteryTest, TheChargeBarFillsFromTheRight)
{
    EXPECT_EQ(ZVLeftDeviceView::batteryChargeWidth(1), 0);
    EXPECT_EQ(ZVLeftDeviceView::batteryChargeWidth(7), 1);
    EXPECT_EQ(ZVLeftDeviceView::batteryChargeWidth(100), 16);
    // Charge bar: x 5 to 21 of the 24-point template, its right end filled first.
    const QImage half = ZVLeftDeviceView::batteryTemplateImage(50);
    // At 50 percent the bar is 8 points wide and covers x 13 to 21. Column 19 lies inside that
    // stretch and column 8 outside it, which tells a fill from the right from one that starts on
    // the left.
    EXPECT_GT(qAlpha(half.pixel(19, 7)), 200);
    EXPECT_EQ(qAlpha(half.pixel(8, 7)), 0);
    // Level 1 has a bar of width 0, so the same column is clear here. This shows that the opaque
    // pixel above belongs to the charge and not to the outline.
    EXPECT_EQ(qAlpha(ZVLeftDeviceView::batteryTemplateImage(1).pixel(19, 7)), 0);
    // The nub on the left and the outline are always drawn.
    EXPECT_GT(qAlpha(half.pixel(0, 7)), 200);
}

// A simulated phone never answers more free space than its folder's file
// system holds, so the free figures here stay below what any test machine has.
class LeftDeviceViewTest : public SidebarFixture
{
protected:
    // The sync manager is shared by the whole process. A mark left by startPhotoSync would make
    // the eject button ask for confirmation in a later test, so it is taken off here, also after
    // tests that set none.
    void TearDown() override
    {
        ZVSynchManager::sharedManager()->unMarkSyncIngForItem(photoItem());
        SidebarFixture::TearDown();
    }
    // Marking, checking and unmarking each look the item up again through this one function, so
    // they have to agree on both devices and on the file type 1.
    static ZVSyncItemPtr photoItem()
    {
        return ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                          ZVSyncPhoneDevice::sharedInstance(), 1);
    }
    // The phone side's identity is that of the phone bound to it.
    static void startPhotoSync(const testsupport::SimulatedPhone &phone)
    {
        // Both sides get their identity before the item is looked up and marked at the end.
        // Marking first would tie the mark to whatever identities an earlier test left in the
        // shared devices.
        ZVSyncMacDevice::sharedInstance()->setDeviceUUID(QStringLiteral("MAC-LIBRARY"));
        phone.device()->updateInfo({{QStringLiteral("phoneId"), QStringLiteral("PHONE-1")}});
        ZVSyncPhoneDevice::sharedInstance()->setClient(phone.client());
        ZVSynchManager::sharedManager()->markSyncIngForItem(photoItem());
    }
    ZVLeftDeviceView *view() const { return sidebar->deviceView(); }
    // The centre of a bottom-left rectangle of the view, in widget coordinates.
    QPoint centreOf(const QRectF &bottomLeft) const
    {
        // The view's rectangles count y upwards, Qt's mouse events count it downwards. In a view
        // 116 high, a button at y 77 with height 19 has its centre at 86.5, which becomes 29.5
        // from the top before rounding.
        return QPointF(bottomLeft.center().x(), view()->height() - bottomLeft.center().y()).toPoint();
    }
    int ejectPosts() { return posted; }
    void observeEject()
    {
        // Registered with a null object, so that posts from other senders arrive as well; the
        // handler then checks that the sender is the view under test.
        platform::NotificationCenter::defaultCenter().addObserver(&owner, ZVLeftDeviceView::EjectNotification, nullptr,
                                                                  [this](const platform::Notification &note) {
                                                                      EXPECT_EQ(note.object, view());
                                                                      ++posted;
                                                                  });
    }

    QObject owner;
    // Counts every eject post seen since observeEject; a test that does not call it first reads 0
    // whatever is clicked.
    int posted = 0;
};

TEST_F(LeftDeviceViewTest, TheSummaryShowsThePhonesBatteryAndStorage)
{
    // The second flag gives the phone an SD card; without it the card figures in the information
    // would have no card behind them.
    SimPhone phone({false,
                    true,
                    {{QStringLiteral("friendlyName"), QStringLiteral("Grace")},
                     {QStringLiteral("batteryPercentage"), 64},
                     {QStringLiteral("totalDiskSpace"), 32 * GiB},
                     {QStringLiteral("freeDiskSpace"), 2 * GiB},
                     {QStringLiteral("sdcardTotalDiskSpace"), 16 * GiB},
                     {QStringLiteral("sdcardFreeDiskSpace"), 3 * GiB}}});
    sidebar->loadDevice(phone.client());
    EXPECT_EQ(view()->deviceName(), QStringLiteral("Grace"));
    EXPECT_EQ(view()->batteryPercentageText(), QStringLiteral("64%"));
    // Free figures of a single digit keep one decimal, so exactly 2 GiB reads 2.0, while the total
    // stays a whole number.
    EXPECT_EQ(view()->storageText(), QStringLiteral("Storage 2.0/32 GB"));
    EXPECT_EQ(view()->sdcardStorageText(), QStringLiteral("SD Card 3.0/16 GB"));
    EXPECT_EQ(view()->markImageName(), QStringLiteral("batterFlash"));
    // The maker's phone has no battery title at all, hence the test for null and not for an empty
    // text.
    EXPECT_TRUE(view()->batteryTitleText().isNull());
    // With an SD card the lines move up to make room.
    EXPECT_EQ(view()->storageLineOrigin().y(), 85);
    EXPECT_EQ(view()->batteryIconRect(), QRectF(88, 51, 24, 14));
    EXPECT_EQ(view()->deviceImageName(), QStringLiteral("phone_3_1"));
    EXPECT_FALSE(view()->deviceImage().isNull());

    // A device-information change refreshes the free figures and the battery.
    ZVPhoneFolder(phone.path())
        .updateIdentity({{QStringLiteral("batteryPercentage"), 100}, {QStringLiteral("freeDiskSpace"), 1 * GiB}});
    // The client has to read the changed identity before the sidebar is told. The call below
    // passes just the battery level, so the new free figure of 1.0 must come from what was read
    // here.
    ASSERT_TRUE(phone.readInfo());
    sidebar->updateDeviceInfo(phone.client(), {{QStringLiteral("batteryPercentage"), 100}});
    EXPECT_EQ(view()->batteryPercentageText(), QStringLiteral("100%"));
    EXPECT_TRUE(view()->markImageName().isEmpty());
    EXPECT_EQ(view()->storageText(), QStringLiteral("Storage 1.0/32 GB"));
    EXPECT_TRUE(view()->toolTip().contains(QStringLiteral("batteryPercentage")));
}

// A phone of another brand gets the second wording throughout: a titled battery and a colon in the
// storage line. The first flag connects it by wifi, which replaces the flash with the wifi sign.
TEST_F(LeftDeviceViewTest, AnotherBrandsPhoneTitlesItsBattery)
{
    SimPhone phone({true,
                    false,
                    {{QStringLiteral("isOrvelloDevice"), false},
                     {QStringLiteral("productType"), 0},
                     {QStringLiteral("totalDiskSpace"), 64 * GiB},
                     {QStringLiteral("freeDiskSpace"), 2 * GiB}}});
    sidebar->loadDevice(phone.client());
    EXPECT_EQ(view()->batteryTitleText(), QStringLiteral("Battery : "));
    EXPECT_EQ(view()->storageText(), QStringLiteral("Storage : 2.0/64 GB"));
    EXPECT_EQ(view()->markImageName(), QStringLiteral("wifisign"));
    // Measured from the bottom left of a 207 by 116 view: the button spans x 169 to 188 and y 77
    // to 96, so it ends 20 points below the upper edge.
    EXPECT_EQ(view()->ejectRect(), QRectF(207 - 38, 116 - 39, 19, 19));
}

// With no sync marked, one click runs straight through: the view posts, and the sidebar unloads
// the phone before mouseClick returns, which is why no check here waits.
TEST_F(LeftDeviceViewTest, TheEjectButtonPostsAtOnceWithoutASync)
{
    SimPhone phone;
    sidebar->loadDevice(phone.client());
    observeEject();
    QTest::mouseClick(view(), Qt::LeftButton, {}, centreOf(view()->ejectRect()));
    EXPECT_EQ(ejectPosts(), 1);
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
    // The sidebar takes the phone out at once: its summary, rows and counts
    // go, and connecting a phone is offered again.
    EXPECT_TRUE(view()->isHidden());
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarDevice), nullptr);
    EXPECT_EQ(sidebar->entityForUrl(Sidebar::SidebarAudio), nullptr);
    EXPECT_EQ(sidebar->client(), nullptr);
    // The selected row may have gone with the phone, so the selection has to land on a row that
    // exists without one.
    EXPECT_EQ(sidebar->selectedEntity()->urlString(), Sidebar::SidebarTandemo);

    // A click beside the button does nothing.
    view()->show();
    // Ejecting hid the view, so it was shown again to receive this click. The count stays at 1,
    // the post from the first click.
    QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ejectPosts(), 1);
}

TEST_F(LeftDeviceViewTest, TheEjectButtonAsksForConfirmationWhileASyncRuns)
{
    SimPhone phone({false, false, {{QStringLiteral("phoneName"), QStringLiteral("Pixel of Ada")}}});
    sidebar->loadDevice(phone.client());
    startPhotoSync(phone);
    // Without this precondition the test could fail at the alert for a reason that has nothing to
    // do with the button.
    ASSERT_TRUE(ZVSynchManager::sharedManager()->isSyncIngForItem(photoItem()));
    observeEject();

    // The answer is queued before the click because the alert is asked and answered while the
    // click is being handled. The number is an index into the buttons, so 1 picks the second.
    prompter.queueAlertAnswer(1); // Cancel
    QTest::mouseClick(view(), Qt::LeftButton, {}, centreOf(view()->ejectRect()));
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    // A copy, so that the request stays valid when the second click adds another one to the
    // prompter's list.
    const platform::AlertRequest asked = prompter.askedAlerts().first();
    EXPECT_EQ(asked.title, QStringLiteral("The current Pixel of Ada is in sync with the photos in Tandemo, please "
                                          "confirm whether to stop?"));
    EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_EQ(ejectPosts(), 0);
    EXPECT_FALSE(view()->isHidden());

    prompter.queueAlertAnswer(0); // OK
    QTest::mouseClick(view(), Qt::LeftButton, {}, centreOf(view()->ejectRect()));
    // The sync is still marked, so the second click asks anew; the earlier Cancel is not
    // remembered.
    EXPECT_EQ(prompter.askedAlerts().size(), 2);
    EXPECT_EQ(ejectPosts(), 1);
}

// Hover is set by pointer movement and cleared in two ways, by moving off the button and by a
// change of window activation. The second matters when the pointer rests on the button and no
// further move arrives.
TEST_F(LeftDeviceViewTest, HoveringTheEjectButtonOfAnotherPhoneLightsItUntilTheWindowChanges)
{
    SimPhone phone({false, false, {{QStringLiteral("isOrvelloDevice"), false}, {QStringLiteral("productType"), 0}}});
    sidebar->loadDevice(phone.client());
    QTest::mouseMove(view(), centreOf(view()->ejectRect()));
    // Moves are waited for because the event need not have been handled when QTest::mouseMove
    // returns.
    ASSERT_TRUE(testsupport::waitFor([this] { return view()->hoverEjectButton(); }));
    QTest::mouseMove(view(), QPoint(5, 5));
    ASSERT_TRUE(testsupport::waitFor([this] { return !view()->hoverEjectButton(); }));

    QTest::mouseMove(view(), centreOf(view()->ejectRect()));
    ASSERT_TRUE(testsupport::waitFor([this] { return view()->hoverEjectButton(); }));
    QEvent deactivate(QEvent::ActivationChange);
    // sendEvent delivers the event before it returns, so the check needs no wait. The pointer has
    // not moved since the hover began, which leaves the event as the sole reason for the change.
    QApplication::sendEvent(view(), &deactivate);
    EXPECT_FALSE(view()->hoverEjectButton());
}

} // namespace
