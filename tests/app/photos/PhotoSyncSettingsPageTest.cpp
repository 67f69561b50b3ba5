// The photo-sync preferences page in the real preferences window, with the
// real main window holding a simulated phone: the phone's name, the check box
// and its confirmation (Cancel changes nothing; OK turns automatic sync on and
// a real sync runs, during which the page is in its syncing style), "Last
// sync time" from the stored record after it, unchecking without a question,
// the lost state with "Connect Phone", a phone leaving while the page is on
// screen, and the settings kept for the next launch.

#include "app/window/WindowTestSupport.h"

#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "photos/syncsettings/ZVPreferencePhotoController.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "preferences/ZVPreferenceController.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVPhoneFolder.h"

#include "../sync/SyncDeviceTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Serial = QStringLiteral("SETTINGS-NOVA");

QString syncPageLabel()
{
    return platform::L(QStringLiteral("PreferenceSyncOption"));
}

QString withName(const QString &key, const QString &name)
{
    QString text = platform::L(key);
    return text.replace(QStringLiteral("%@"), name);
}

class PhotoSyncSettingsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZVSynchManager::waitingStartDelayMilliseconds() = 20;
        ZVPhotoSyncCurrentPhone::setMainWindowSource([this] { return f.window; });
        ZVPreferencePhotoController::installInPreferences();
    }
    void TearDown() override
    {
        ZVPreferenceController::setPhotoSyncPageFactory({});
        ZVPhotoSyncCurrentPhone::setMainWindowSource({});
    }

    // The phone Nova with a few photos, plugged in and opened by the window.
    void connectNova()
    {
        const QString path = f.makePhone(QStringLiteral("Nova"), Serial, ZVPhoneFolder::TransportUSB,
                                         {{QStringLiteral("orvelloVersion"), QStringLiteral("4.2.0")}});
        ASSERT_FALSE(path.isEmpty());
        for (int i = 0; i < 3; ++i) {
            const QString photo =
                f.phoneStorage(QStringLiteral("Nova")) + QStringLiteral("/DCIM/Camera/n%1.jpg").arg(i);
            QDir().mkpath(QFileInfo(photo).absolutePath());
            QFile out(photo);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(syncdevicetest::jpegBytes(QColor::fromHsv(40 * i, 200, 200)));
        }
        f.startWatching();
        ASSERT_TRUE(f.waitOpened(Serial, 20000));
    }
    // Opens the preferences window on the photo-sync page.
    ZVPreferencePhotoConfigView *openPage()
    {
        ZVPreferenceController *prefs = ZVPreferenceController::sharedPrefsWindowController();
        prefs->showWindow();
        prefs->displayViewForIdentifierAnimate(syncPageLabel(), false);
        EXPECT_EQ(prefs->window()->windowTitle(), syncPageLabel());
        page = prefs->currentView() ? prefs->currentView()->findChild<ZVPreferencePhotoController *>() : nullptr;
        EXPECT_TRUE(page);
        return page ? page->configView() : nullptr;
    }
    static ZVSyncItemPtr item() { return ZVPhotoSyncCurrentPhone::photoSyncItem(); }
    static ZVSynchManager *manager() { return ZVSynchManager::sharedManager(); }
    bool waitIdle() const
    {
        return testsupport::waitFor([] { return !manager()->isSyncIngForItem(item()); }, 60000);
    }
    void saveScreenshot(const QString &name) const
    {
        QMainWindow *window = ZVPreferenceController::sharedPrefsWindowController()->window();
        window->grab().save(testsupport::buildDir() + QLatin1Char('/') + name);
    }

    windowtest::WindowFixture f;
    QPointer<ZVPreferencePhotoController> page;
};

TEST_F(PhotoSyncSettingsPageTest, ShowsTheOpenPhoneAndThatItWasNeverSynced)
{
    connectNova();
    ZVPreferencePhotoConfigView *view = openPage();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isLostState());
    EXPECT_EQ(view->currentConnectDeviceLabel()->text(), QStringLiteral("Nova"));
    EXPECT_EQ(view->syncStartTypeCheckBox()->text(),
              withName(QStringLiteral("Make the %@ automatic complete synchronization with Tandemo"),
                       QStringLiteral("Nova")));
    EXPECT_FALSE(view->syncStartTypeCheckBox()->isChecked());
    EXPECT_TRUE(testsupport::waitFor([&] {
        return view->lastSyncTimeLabel()->text() == platform::L(QStringLiteral("The device has not been synchronized"));
    }));
    // The help popover names the phone too.
    QTest::mouseClick(view->helpButton(), Qt::LeftButton);
    ASSERT_TRUE(view->helpPopover());
    EXPECT_TRUE(view->helpPopover()->isVisible());
    const QLabel *help = view->helpPopover()->findChild<QLabel *>();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->text().contains(QStringLiteral("Nova")));
    saveScreenshot(QStringLiteral("photo-sync-settings.png"));
}

TEST_F(PhotoSyncSettingsPageTest, TheHelpIsWrappedWhollyShownAndOnTheScreen)
{
    connectNova();
    ZVPreferencePhotoConfigView *view = openPage();
    ASSERT_TRUE(view);
    QTest::mouseClick(view->helpButton(), Qt::LeftButton);
    QWidget *popover = view->helpPopover();
    ASSERT_TRUE(popover);
    const QLabel *help = popover->findChild<QLabel *>();
    ASSERT_TRUE(help);
    EXPECT_GE(help->height(), 2 * help->fontMetrics().lineSpacing()) << "more than one line";
    EXPECT_GE(help->height(), help->heightForWidth(help->width())) << "no line cut off";
    EXPECT_LE(help->width(), 400);
    const QRect screen = popover->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(popover->geometry())) << popover->geometry().x() << "," << popover->geometry().y()
                                                      << " " << popover->width() << "x" << popover->height();
}

TEST_F(PhotoSyncSettingsPageTest, CheckingTheBoxAsksAndOnlyOKTurnsAutomaticSyncOnAndSyncs)
{
    connectNova();
    ZVPreferencePhotoConfigView *view = openPage();
    ASSERT_TRUE(view);
    QCheckBox *box = view->syncStartTypeCheckBox();

    // "Cancel": the box stays unchecked and nothing changes.
    f.prompter.queueAlertAnswer(1);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(f.prompter.askedAlerts().size(), 1);
    EXPECT_EQ(f.prompter.askedAlerts().first().title,
              platform::L(QStringLiteral("Make sure your phone is automatically in sync with Tandemo")));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(manager()->getStartTypeWithItem(item()), 0);
    EXPECT_FALSE(manager()->isSyncIngForItem(item()));

    // "OK": automatic sync on, the box checked by the start-type notice, and
    // a sync with real-time sync on runs; meanwhile the page is syncing.
    bool sawSyncingStyle = false;
    QObject watcher;
    platform::NotificationCenter::defaultCenter().addObserver(
        &watcher, ZVSyncSyncInProcessNotification, nullptr, [&](const platform::Notification &) {
            if (!page)
                return;
            ZVPreferencePhotoConfigView *current = page->configView();
            sawSyncingStyle |= current->usingSyncIngStyle() && !current->syncStartTypeCheckBox()->isEnabled() &&
                               current->lastSyncTimeLabel()->text() ==
                                   platform::L(QStringLiteral("Keep in sync with the photos in Tandemo..."));
        });
    f.prompter.queueAlertAnswer(0);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(manager()->getStartTypeWithItem(item()), 1);
    EXPECT_TRUE(manager()->isSyncIngForItem(item()));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(sawSyncingStyle);
    EXPECT_TRUE(manager()->isRealTimeSyncWithItem(item()));

    // After the run: the box is usable again and "Last sync time" shows the
    // start of the stored run.
    // The run's end notice follows its running mark.
    view = page->configView();
    ASSERT_TRUE(testsupport::waitFor([&] { return !view->usingSyncIngStyle(); }));
    EXPECT_TRUE(view->syncStartTypeCheckBox()->isEnabled());
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return view->lastSyncTimeLabel()->text().startsWith(platform::L(QStringLiteral("Last sync time"))); }));
    const QString shown = view->lastSyncTimeLabel()->text().mid(platform::L(QStringLiteral("Last sync time")).size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}$")).match(shown).hasMatch())
        << shown.toStdString();
    const ZVSyncItemPtr stored = item();
    bool read = false;
    stored->updateSyncTimeWithCompletion([&](const ZVSyncItemPtr &) { read = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return read; }));
    EXPECT_EQ(shown, stored->lastSyncStartTime().toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm")));
    // The photos arrived in the computer library.
    QStringList photos;
    QDirIterator it(ZVSyncMacDevice::sharedInstance()->fileTypeLocalDirPathWithWithFileType(1),
                    {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        photos.append(QFileInfo(it.next()).fileName());
    photos.sort();
    EXPECT_EQ(photos, (QStringList{QStringLiteral("n0.jpg"), QStringLiteral("n1.jpg"), QStringLiteral("n2.jpg")}));
    saveScreenshot(QStringLiteral("photo-sync-settings-synced.png"));
}

TEST_F(PhotoSyncSettingsPageTest, UncheckingTurnsAutomaticAndRealTimeSyncOffWithoutAQuestion)
{
    connectNova();
    manager()->updateStartTypeWithItemTypeCompletion(item(), 1, {});
    manager()->updateCachedRealTimeSyncWithItemEnable(item(), true);
    ZVPreferencePhotoConfigView *view = openPage();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->syncStartTypeCheckBox()->isChecked());
    QTest::mouseClick(view->syncStartTypeCheckBox(), Qt::LeftButton);
    EXPECT_TRUE(f.prompter.askedAlerts().isEmpty());
    EXPECT_FALSE(view->syncStartTypeCheckBox()->isChecked());
    EXPECT_EQ(manager()->getStartTypeWithItem(item()), 0);
    // The phone is told to stop watching for changes; the flag follows its answer.
    EXPECT_TRUE(testsupport::waitFor([] { return !manager()->isRealTimeSyncWithItem(item()); }));
}

TEST_F(PhotoSyncSettingsPageTest, FollowsStartTypeChangesOfItsOwnPairOnly)
{
    connectNova();
    ZVPreferencePhotoConfigView *view = openPage();
    ASSERT_TRUE(view);
    // Another pair of devices: the box is left alone.
    ZVSyncDevice other(QStringLiteral("OTHER"));
    manager()->updateStartTypeWithItemTypeCompletion(
        ZVSyncItem::itemWithDevice1Device2FileType(&other, ZVSyncPhoneDevice::sharedInstance(), 1), 1, {});
    EXPECT_FALSE(view->syncStartTypeCheckBox()->isChecked());
    // The enable-auto-sync prompt (or the photo page) turns it on.
    manager()->updateStartTypeWithItemTypeCompletion(item(), 1, {});
    EXPECT_TRUE(view->syncStartTypeCheckBox()->isChecked());
}

TEST_F(PhotoSyncSettingsPageTest, WithoutAPhoneConnectPhoneLeadsToTheMainWindowAndClosesThePreferences)
{
    ZVPreferencePhotoConfigView *view = openPage();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isLostState());
    EXPECT_EQ(view->width(), ZVPreferencePhotoConfigView::LostWidth);
    EXPECT_TRUE(view->tryConnectButton()->isVisible());
    saveScreenshot(QStringLiteral("photo-sync-settings-no-phone.png"));
    f.window->window()->hide();
    QTest::mouseClick(view->tryConnectButton(), Qt::LeftButton);
    EXPECT_EQ(f.selections.urls.value(f.selections.urls.size() - 1), ZVMasterSidebarViewController::SidebarTandemo);
    EXPECT_TRUE(f.window->window()->isVisible());
    EXPECT_FALSE(ZVPreferenceController::sharedPrefsWindowController()->window()->isVisible());
}

TEST_F(PhotoSyncSettingsPageTest, APhoneLeavingWhileThePageIsShownClosesTheWindowAndRebuildsThePageLost)
{
    connectNova();
    ZVPreferencePhotoConfigView *view = openPage();
    ASSERT_TRUE(view);
    ASSERT_FALSE(view->isLostState());
    QMainWindow *window = ZVPreferenceController::sharedPrefsWindowController()->window();
    // The eject notice and the framework's leave notice of one departure are
    // handled once.
    const QPointer<ZVPreferencePhotoConfigView> before = view;
    platform::NotificationCenter::defaultCenter().post(ZVDeviceWillLeftNotification);
    platform::NotificationCenter::defaultCenter().post(ZVDeviceWillLeftNotification);
    ASSERT_TRUE(testsupport::waitFor([&] { return !window->isVisible(); }, 5000));
    ASSERT_TRUE(testsupport::waitFor([&] { return page->configView() != before.data(); }, 5000));
    ZVPreferencePhotoConfigView *rebuilt = page->configView();
    EXPECT_TRUE(rebuilt->isLostState());
    // The rebuilt page is the one selected; the window stays closed until
    // the user opens it again.
    ZVPreferenceController *prefs = ZVPreferenceController::sharedPrefsWindowController();
    EXPECT_EQ(prefs->selectedIdentifier(), syncPageLabel());
    EXPECT_EQ(prefs->currentView(), page->view());
    EXPECT_FALSE(window->isVisible());
    // The second notice was dropped: no further rebuild follows.
    ZVPreferencePhotoConfigView *settled = page->configView();
    testsupport::waitBehindTimers(ZVPreferencePhotoController::RebuildDelayMilliseconds +
                                  ZVPreferencePhotoController::CloseDelayMilliseconds);
    EXPECT_EQ(page->configView(), settled);
}

TEST_F(PhotoSyncSettingsPageTest, SettingsAndTheLastSyncAreKeptForTheNextLaunch)
{
    connectNova();
    ZVPreferencePhotoConfigView *view = openPage();
    ASSERT_TRUE(view);
    f.prompter.queueAlertAnswer(0);
    QTest::mouseClick(view->syncStartTypeCheckBox(), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    const QString key = ZVSynchManager::startTypeDefaultsKeyWithItem(item());

    // The next launch reads the same defaults file and the same records.
    platform::UserDefaults nextLaunch(platform::UserDefaults::standard().filePath());
    EXPECT_EQ(nextLaunch.integerForKey(key), 1);
    // The real-time flag lives in memory only: a new launch starts without it.
    manager()->clearRealTimeSyncItems();
    auto *again = new ZVPreferencePhotoController(ZVPhotoSyncCurrentPhone::device());
    // The page's view owns it.
    const std::unique_ptr<QWidget> againView(again->view());
    ZVPreferencePhotoConfigView *fresh = again->configView();
    EXPECT_TRUE(fresh->syncStartTypeCheckBox()->isChecked());
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return fresh->lastSyncTimeLabel()->text().startsWith(platform::L(QStringLiteral("Last sync time"))); }));
}

} // namespace

namespace {

// Leave and open notices each have their own 1.5 s guard: a second leave
// within it is dropped, an open 1 s after a leave is not.
TEST(PhotoSyncSettingsNoticeTest, RepeatedNoticesOfOneKindWithinAGuardAreDropped)
{
    testsupport::FrozenClock clock;
    auto *page = new ZVPreferencePhotoController(nullptr);
    const std::unique_ptr<QWidget> view(page->view());
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    const auto seconds = [] { return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0; };

    center.post(ZVLeftDeviceView::EjectNotification);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    const double firstLeave = seconds();
    EXPECT_DOUBLE_EQ(page->lastHandleLeftTime(), firstLeave);

    clock.advance(1000);
    // The framework's leave notice of the same departure: dropped.
    center.post(ZVDeviceWillLeftNotification);
    center.post(ZVDeviceDidOpenedNotification);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_DOUBLE_EQ(page->lastHandleLeftTime(), firstLeave);
    EXPECT_DOUBLE_EQ(page->lastHandleOpenTime(), seconds());

    clock.advance(600);
    center.post(ZVDidWifiDeviceDisconnectedNotification);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_DOUBLE_EQ(page->lastHandleLeftTime(), seconds());
}

} // namespace
