// The photo pages and the sync engine: in the real main window with a
// simulated phone, the enable-auto-sync prompt offered after the connection
// (the wait shortened) with both answers, and a sync started from it shown
// on the computer page's strip from "Syncing..." to "Sync complete"; on the
// phone page alone, the automatic start with the start type automatic, its
// wait while a photo operation runs, and its cancellation; and what the
// pages show of a run's notifications (cover threshold, progress end, the
// space-error alert a second after the end); and the computer page's first
// load, answered only after a run changed the library, showing those changes.

#include "app/photos/PhotoPageSyncTestSupport.h"
#include "app/photos/PhotoWindowTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "photos/browser/ZVPhotoPhoneViewController.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "photos/data/ZVPhotoLocalConfig.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/syncsettings/ZVPhotoStatusView.h"
#include "photos/syncsettings/ZVPhotoSyncConfigView.h"
#include "photos/syncsettings/ZVPhotoSyncConfigViewController.h"
#include "photos/syncsettings/ZVPhotoSyncConfigWindowController.h"
#include "photos/syncsettings/ZVPhotoSyncCoverView.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/Localization.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "support/CaseName.h"
#include "sync/ZVSyncNotSyncedFiles.h"
#include "sync/ZVSyncRecordError.h"
#include "window/TDViewControllerRegistry.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QSignalSpy>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

namespace {

using namespace photosynctest;
using syncharness::SyncHarness;

ZVSyncItemPtr photoItem()
{
    return ZVPhotoSyncCurrentPhone::photoSyncItem();
}

ZVSynchManager *manager()
{
    return ZVSynchManager::sharedManager();
}

// ---------------------------------------------------------------- in the window

class PhotoPageSyncWindowTest : public ::testing::Test
{
protected:
    static constexpr const char *Serial = "PAGE-SYNC-1";

    void SetUp() override
    {
        photowindowtest::registerRealPhotoPages();
        ZVPhotoSyncCurrentPhone::setMainWindowSource([this] { return f.window; });
        ZVSynchManager::waitingStartDelayMilliseconds() = 20;
        ZVPhotoViewController::autoSyncDelayMilliseconds() = 300;
    }
    void TearDown() override
    {
        ZVPhotoViewController::autoSyncDelayMilliseconds() = 20000;
        ZVPhotoSyncCurrentPhone::setMainWindowSource({});
    }

    // A phone of three photos, connected; answers its photo page.
    ZVPhotoViewController *connectPhone()
    {
        const QString path =
            f.makePhone(QStringLiteral("Nova"), QString::fromLatin1(Serial), ZVPhoneFolder::TransportUSB,
                        {{QStringLiteral("orvelloVersion"), QStringLiteral("4.2.0")}});
        const QString storage = ZVPhoneFolder(path).storagePath();
        for (int i = 0; i < 3; ++i) {
            const QString photo = storage + QStringLiteral("/DCIM/Camera/p%1.jpg").arg(i);
            QDir().mkpath(QFileInfo(photo).absolutePath());
            QFile out(photo);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(photoBytes(i));
        }
        f.startWatching();
        EXPECT_TRUE(f.waitOpened(QString::fromLatin1(Serial), 20000));
        if (!f.window->managedViewControllerWithURL(ZVMasterSidebarViewController::SidebarPhonePicture)) {
            EXPECT_TRUE(windowtest::clickSidebarRow(f.window, ZVMasterSidebarViewController::SidebarPhonePicture));
        }
        return qobject_cast<ZVPhotoViewController *>(
            f.window->managedViewControllerWithURL(ZVMasterSidebarViewController::SidebarPhonePicture));
    }

    static bool promptShown(ZVPhotoViewController *page)
    {
        return page->syncConfigWinController() && page->syncConfigWinController()->window()->isVisible();
    }

    windowtest::WindowFixture f;
};

TEST_F(PhotoPageSyncWindowTest, AfterConnectingTheNewPhoneIsOfferedAutomaticSyncAndLaterIsNotAskedAgain)
{
    ZVPhotoViewController *phonePage = connectPhone();
    ASSERT_NE(phonePage, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return promptShown(phonePage); }, 20000));
    EXPECT_TRUE(ZVPhotoViewController::isNeedRemindEnableAutoSync());

    QTest::mouseClick(phonePage->syncConfigWinController()->viewController()->configView()->button1(), Qt::LeftButton);
    EXPECT_FALSE(phonePage->syncConfigWinController()->window()->isVisible());
    EXPECT_FALSE(manager()->isFirstSyncWithItem(photoItem()));
    EXPECT_EQ(manager()->getStartTypeWithItem(photoItem()), 0);
    EXPECT_FALSE(manager()->isSyncIngForItem(photoItem()));
    EXPECT_FALSE(ZVPhotoViewController::isNeedRemindEnableAutoSync());
    EXPECT_FALSE(ZVPhotoViewController::isEnableAutoSync());

    // A later decision (a switch back to USB) offers nothing and starts nothing.
    QTimer *wait = phonePage->findChild<QTimer *>(QStringLiteral("autoSyncWait"));
    ASSERT_NE(wait, nullptr);
    QSignalSpy decided(wait, &QTimer::timeout);
    platform::NotificationCenter::defaultCenter().post(NeedDelayExecSyncAction, nullptr, {});
    ASSERT_TRUE(testsupport::waitFor([&] { return decided.count() > 0; }, 20000));
    testsupport::runQueuedEvents();
    EXPECT_FALSE(promptShown(phonePage));
    EXPECT_FALSE(manager()->isSyncIngForItem(photoItem()));
}

TEST_F(PhotoPageSyncWindowTest, TheOfferGoesAwayWhenAutomaticSyncIsTurnedOnElsewhere)
{
    ZVPhotoViewController *phonePage = connectPhone();
    ASSERT_NE(phonePage, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return promptShown(phonePage); }, 20000));

    // The sync settings turn automatic sync on, and its first run starts.
    manager()->updateStartTypeWithItemTypeCompletion(photoItem(), 1, {});
    manager()->startSyncWithItemRealTimeEnableCompletion(photoItem(), true, {});
    EXPECT_TRUE(testsupport::waitFor([&] { return !promptShown(phonePage); }, 20000))
        << "an offer of what is already on stays on screen";
    ASSERT_TRUE(testsupport::waitFor([] { return !manager()->isSyncIngForItem(photoItem()); }, 60000));
}

TEST_F(PhotoPageSyncWindowTest, EnablingFromThePromptSyncsAndTheComputerPageShowsTheRunOnItsStrip)
{
    ZVPhotoViewController *phonePage = connectPhone();
    ASSERT_NE(phonePage, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return promptShown(phonePage); }, 20000));
    ASSERT_TRUE(windowtest::clickSidebarRow(f.window, ZVMasterSidebarViewController::SidebarLocalPicture));
    auto *computerPage = qobject_cast<ZVPhotoViewController *>(
        f.window->managedViewControllerWithURL(ZVMasterSidebarViewController::SidebarLocalPicture));
    ASSERT_NE(computerPage, nullptr);
    ZVPhotoStatusView *strip = computerPage->statusView();

    // What the strip shows after the page has taken each notification (a
    // sampler queued behind the page's own update).
    QStringList seen;
    QObject observer;
    const auto sample = [&](const platform::Notification &) {
        platform::Dispatch::main(
            [&] {
                seen << QStringLiteral("%1:%2").arg(strip->isShowingSync() ? QStringLiteral("showing")
                                                                           : QStringLiteral("hidden"),
                                                    strip->syncProcessLabel()->stringValue());
            },
            &observer);
    };
    for (const QString &name : {ZVSyncSyncStartNotification, ZVSyncSyncCompleteNotification})
        platform::NotificationCenter::defaultCenter().addObserver(&observer, name, nullptr, sample);

    QTest::mouseClick(phonePage->syncConfigWinController()->viewController()->configView()->button2(), Qt::LeftButton);
    EXPECT_FALSE(phonePage->syncConfigWinController()->window()->isVisible());
    EXPECT_EQ(manager()->getStartTypeWithItem(photoItem()), 1);
    ASSERT_TRUE(testsupport::waitFor([&] { return seen.size() >= 2; }, 60000))
        << seen.join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(testsupport::waitFor([] { return !manager()->isSyncIngForItem(photoItem()); }, 60000));

    const QString syncing = platform::L(QStringLiteral("Syncing..."));
    const QString complete = platform::L(QStringLiteral("Sync complete"));
    EXPECT_EQ(seen.first(), QStringLiteral("showing:") + syncing);
    EXPECT_EQ(seen.last(), QStringLiteral("hidden:") + complete);
    EXPECT_TRUE(strip->syncProgress()->isHidden());
    EXPECT_TRUE(strip->stopSyncButton()->isHidden());
    // The phone's photos arrived in the library, and the pair is in real-time sync.
    EXPECT_EQ(SyncHarness::libraryFiles().size(), 3);
    EXPECT_TRUE(manager()->isRealTimeSyncWithItem(photoItem()));
    EXPECT_TRUE(ZVPhotoViewController::isEnableAutoSync());
}

// ---------------------------------------------------------------- the phone page alone

class PhotoPageAutoSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZVSynchManager::waitingStartDelayMilliseconds() = 20;
        ZVPhotoViewController::autoSyncDelayMilliseconds() = 100;
    }
    void TearDown() override
    {
        page.reset();
        ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);
        phone.reset();
        ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalImport(false);
        ZVPhotoViewController::autoSyncDelayMilliseconds() = 20000;
    }

    // The phone page handed the harness's phone, armed once its information came.
    void armPhonePage()
    {
        phone = std::make_unique<syncharness::OpenPhone>(h.phonePath(), QString::fromLatin1(SyncHarness::Serial));
        page = std::make_unique<ZVPhotoPhoneViewController>();
        page->view()->resize(800, 600);
        page->view()->show();
        page->setClient(phone->client());
        ASSERT_TRUE(testsupport::waitFor([&] { return page->prepareAutoSync(); }, 20000));
        wait = page->findChild<QTimer *>(QStringLiteral("autoSyncWait"));
        ASSERT_NE(wait, nullptr);
    }

    SyncHarness h;
    std::unique_ptr<syncharness::OpenPhone> phone;
    std::unique_ptr<ZVPhotoViewController> page;
    QPointer<QTimer> wait;
};

TEST_F(PhotoPageAutoSyncTest, WithAutomaticStartASyncStartsOnceNoPhotoOperationRuns)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/a.jpg"), photoBytes(1));
    manager()->updateStartTypeWithItemTypeCompletion(SyncHarness::item(), 1, {});
    ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalImport(true);
    armPhonePage();
    QSignalSpy decided(wait.data(), &QTimer::timeout);

    // While an import runs, each wait ends by arming the next.
    ASSERT_TRUE(testsupport::waitFor([&] { return decided.count() >= 2; }, 20000));
    EXPECT_FALSE(manager()->isSyncIngForItem(SyncHarness::item()));
    EXPECT_TRUE(page->isAutoSyncWaitPending());

    int starts = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, ZVSyncSyncStartNotification, nullptr,
                                                              [&](const platform::Notification &) { ++starts; });
    ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalImport(false);
    ASSERT_TRUE(testsupport::waitFor([&] { return starts == 1; }, 20000));
    ASSERT_TRUE(waitSyncIdle());
    EXPECT_EQ(SyncHarness::libraryFiles(), QStringList{QStringLiteral("ROOT__DIR/DCIM___Camera/a.jpg")});
    EXPECT_TRUE(manager()->isRealTimeSyncWithItem(SyncHarness::item()));
    // The start cleared the page's readiness: a later decision does nothing.
    EXPECT_FALSE(page->prepareAutoSync());
    EXPECT_EQ(starts, 1);
}

TEST_F(PhotoPageAutoSyncTest, ASyncStartingDuringTheWaitLeavesTheDecisionNothingToDo)
{
    manager()->updateStartTypeWithItemTypeCompletion(SyncHarness::item(), 1, {});
    ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalImport(true);
    armPhonePage();
    page->detectingSyncStart({});
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->prepareAutoSync(); }));
    QSignalSpy decided(wait.data(), &QTimer::timeout);
    ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalImport(false);
    ASSERT_TRUE(testsupport::waitFor([&] { return decided.count() >= 1; }, 20000));
    testsupport::runQueuedEvents();
    EXPECT_FALSE(manager()->isSyncIngForItem(SyncHarness::item()));
    EXPECT_FALSE(page->isAutoSyncWaitPending());
}

TEST_F(PhotoPageAutoSyncTest, ThePhoneLeavingCancelsThePendingWait)
{
    manager()->updateStartTypeWithItemTypeCompletion(SyncHarness::item(), 1, {});
    ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalImport(true);
    armPhonePage();
    ASSERT_TRUE(page->isAutoSyncWaitPending());
    page->cleanUp();
    EXPECT_FALSE(page->isAutoSyncWaitPending());
    EXPECT_FALSE(page->prepareAutoSync());
    EXPECT_FALSE(page->delayAutoSyncAction());
    // The phone sync device let go of the page's phone.
    EXPECT_EQ(ZVSyncPhoneDevice::sharedInstance()->client(), nullptr);
    // A later wait (a switch-to-USB notice) finds no decision to run.
    page->delayExecSyncAction();
    QSignalSpy decided(wait.data(), &QTimer::timeout);
    ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalImport(false);
    ASSERT_TRUE(testsupport::waitFor([&] { return decided.count() >= 1; }, 20000));
    testsupport::runQueuedEvents();
    EXPECT_FALSE(manager()->isSyncIngForItem(SyncHarness::item()));
}

// ---------------------------------------------------------------- notifications on the pages

struct CoverCase
{
    const char *name;
    double exchangedBytes;
    bool covered;
};

class PhotoPageSyncCoverTest : public ::testing::TestWithParam<CoverCase>
{
};

TEST_P(PhotoPageSyncCoverTest, ThePhonePageIsCoveredOnlyForMoreThan20MiB)
{
    ZVPhotoPhoneViewController page;
    page.view()->resize(800, 600);
    page.view()->show();
    page.detectingSyncStart({});
    page.detectingSyncCheckFreeDiskCapacity(
        {{QStringLiteral("resultExchangedFilesTotalSize"), GetParam().exchangedBytes}});
    testsupport::runQueuedEvents();
    EXPECT_EQ(page.syncCover()->isVisible(), GetParam().covered);
    page.processRateUpdate({{ZVSyncSyncProcessRatioUserInfoKey, 0.5}});
    testsupport::runQueuedEvents();
    EXPECT_EQ(page.syncCover()->isVisible(), GetParam().covered);
    page.processRateUpdate({{ZVSyncSyncProcessRatioUserInfoKey, 1.0}});
    testsupport::runQueuedEvents();
    EXPECT_FALSE(page.syncCover()->isVisible());
    // The phone page's strip never shows a run.
    EXPECT_FALSE(page.statusView()->isShowingSync());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PhotoPageSyncCoverTest,
                         ::testing::Values(CoverCase{"Exactly20MiB", 20971520, false},
                                           CoverCase{"OneByteMore", 20971521, true}),
                         testsupport::CaseName());

TEST(PhotoPageSyncStripTest, AProgressOfOneHidesTheControlsAndTheEndReadsSyncComplete)
{
    ZVPhotoLocalViewController page;
    page.view()->resize(800, 600);
    page.view()->show();
    ZVPhotoStatusView *strip = page.statusView();
    page.detectingSyncStart({});
    testsupport::runQueuedEvents();
    EXPECT_TRUE(strip->isShowingSync());
    EXPECT_EQ(strip->syncProcessLabel()->stringValue(), platform::L(QStringLiteral("Syncing...")));
    page.processRateUpdate({{ZVSyncSyncProcessRatioUserInfoKey, 0.4}});
    testsupport::runQueuedEvents();
    EXPECT_EQ(strip->syncProgress()->value(), int(0.4 * strip->syncProgress()->maximum()));
    EXPECT_FALSE(strip->stopSyncButton()->isHidden());
    page.processRateUpdate({{ZVSyncSyncProcessRatioUserInfoKey, 1.0}});
    testsupport::runQueuedEvents();
    EXPECT_TRUE(strip->syncProgress()->isHidden());
    EXPECT_TRUE(strip->syncProcessLabel()->isHidden());
    EXPECT_TRUE(strip->stopSyncButton()->isHidden());
    page.detectingSyncEnd({});
    testsupport::runQueuedEvents();
    EXPECT_FALSE(strip->isShowingSync());
    EXPECT_EQ(strip->syncProcessLabel()->stringValue(), platform::L(QStringLiteral("Sync complete")));
}

TEST(PhotoPageSyncStripTest, ARunThatLeftPhotosBehindKeepsSayingHowManyUntilTheNextRun)
{
    ZVPhotoLocalViewController page;
    page.view()->resize(800, 600);
    page.view()->show();
    ZVPhotoStatusView *strip = page.statusView();
    page.detectingSyncStart({});
    const platform::Error notSynced = ZVSyncNotSynced::errorWithFiles(
        {{QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"), ZVSyncNotSyncedReason::PhoneStorageFull},
         {QStringLiteral("/ROOT__DIR/DCIM/Camera/b.jpg"), ZVSyncNotSyncedReason::PhoneStorageFull}});
    page.detectingSyncEnd({{ZVSyncSufPrecessErrorUserInfoKey, QVariant::fromValue(QList<platform::Error>{notSynced})}});
    testsupport::runQueuedEvents();
    EXPECT_FALSE(strip->syncProcessLabel()->isHidden());
    EXPECT_EQ(strip->syncProcessLabel()->stringValue(), ZVSyncNotSynced::shortMessageWithCount(2));
    EXPECT_EQ(strip->syncProcessLabel()->toolTip(), notSynced.localizedDescription());
    EXPECT_TRUE(strip->syncProgress()->isHidden());
    EXPECT_TRUE(strip->stopSyncButton()->isHidden());
    EXPECT_FALSE(strip->isShowingSync());

    page.detectingSyncStart({});
    testsupport::runQueuedEvents();
    EXPECT_EQ(strip->syncProcessLabel()->stringValue(), platform::L(QStringLiteral("Syncing...")));
    EXPECT_TRUE(strip->syncProcessLabel()->toolTip().isEmpty());
    page.detectingSyncEnd({});
    testsupport::runQueuedEvents();
    EXPECT_TRUE(strip->syncProcessLabel()->isHidden());
}

// ---------------------------------------------------------------- a run during the page's load

// The computer library's real provider, with its answers to the page's loads
// held until the test lets them go: the library has been read, and what the
// sync does before the page hears of it is up to the test.
class HeldAnswerProvider : public ZVPhotoLocalDataProvider
{
public:
    void fetchPhotoLibraryWithIgnoreCacheCallback(bool ignoreCache, LibraryCallback callback) override
    {
        ZVPhotoLocalDataProvider::fetchPhotoLibraryWithIgnoreCacheCallback(
            ignoreCache, [this, callback](const ZVFileListMap &library, const platform::Error &error) {
                held.append([callback, library, error] { callback(library, error); });
            });
    }
    void release()
    {
        for (const std::function<void()> &answer : std::exchange(held, {}))
            answer();
    }

    QList<std::function<void()>> held;
};

class PhotoPageLoadDuringSyncTest : public ComputerPageTest
{
};

TEST_F(PhotoPageLoadDuringSyncTest, WhatARunChangesWhileThePageIsFirstReadShowsOnceTheLoadAnswers)
{
    // One photo in both places and recorded; then the phone loses one, gains
    // three and stars the one that stays.
    h.putOnPhone(QStringLiteral("DCIM/Camera/keep.jpg"), photoBytes(1));
    h.putOnPhone(QStringLiteral("DCIM/Camera/gone.jpg"), photoBytes(2));
    ASSERT_TRUE(h.runTwoWay(false).ended);
    ASSERT_EQ(SyncHarness::libraryFiles().size(), 2);
    h.removeFromPhone(QStringLiteral("DCIM/Camera/gone.jpg"));
    for (int i = 0; i < 3; ++i)
        h.putOnPhone(QStringLiteral("DCIM/Camera/new%1.jpg").arg(i), photoBytes(3 + i));
    ASSERT_TRUE(h.setPhoneMetaData(QStringLiteral("DCIM/Camera/keep.jpg"), 1, 0).isNull());

    auto *provider = new HeldAnswerProvider;
    page = std::make_unique<ZVPhotoViewController>(provider, std::make_shared<ZVPhotoLocalConfig>());
    page->view()->resize(900, 700);
    page->view()->show();
    bool loaded = false;
    QObject::connect(page.get(), &ZVPhotoViewController::libraryLoaded, page.get(), [&] { loaded = true; });
    page->setDeviceDone();
    ASSERT_TRUE(testsupport::waitFor([&] { return !provider->held.isEmpty(); }, 20000));

    // The page's first read saw the two old photos; the run now changes the
    // library before the page has its answer.
    const syncharness::RunOutcome run = h.runTwoWay(false);
    ASSERT_TRUE(run.ended);
    ASSERT_TRUE(run.error.isNull()) << run.error.description().toStdString();
    ASSERT_EQ(SyncHarness::libraryFiles().size(), 4);
    provider->release();
    ASSERT_TRUE(testsupport::waitFor([&] { return loaded; }, 20000));
    testsupport::runQueuedEvents();

    QStringList shown;
    for (const ZVViewModelPtr &item : page->pmodelAlbums()->entireAlbum()->itemlist())
        shown << item->zvfile()->name();
    shown.sort();
    EXPECT_EQ(shown.join(QLatin1Char(',')).toStdString(), "keep.jpg,new0.jpg,new1.jpg,new2.jpg");
    const ZVPhotoAlbumViewModelPtr stars = page->pmodelAlbums()->starAlbum();
    ASSERT_NE(stars, nullptr);
    ASSERT_EQ(stars->itemlist().size(), 1);
    EXPECT_EQ(stars->itemlist().first()->zvfile()->name(), QStringLiteral("keep.jpg"));
}

struct EndErrorCase
{
    const char *name;
    QList<qint64> preCodes;
    QList<qint64> sufCodes;
    // The texts the alert joins after its head, by key; "(not synced)"
    // stands for the description of the photos left behind. None: no alert.
    QList<const char *> messageKeys;
    bool realTimeKept;
};

// One photo that did not fit on the computer.
platform::Error notSyncedError()
{
    return ZVSyncNotSynced::errorWithFiles(
        {{QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"), ZVSyncNotSyncedReason::ComputerDiskFull}});
}

// The alerts answered by the scripted prompter, the alert's delay shortened.
template <typename Case>
class SyncAlertTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        platform::Prompter::setCurrent(&prompter);
        ZVPhotoViewController::syncErrorAlertDelayMilliseconds() = 20;
    }
    void TearDown() override
    {
        ZVPhotoViewController::syncErrorAlertDelayMilliseconds() = 1000;
        platform::Prompter::setCurrent(nullptr);
    }

    platform::ScriptedPrompter prompter;
    SyncHarness h;
};

class PhotoPageSyncErrorTest : public SyncAlertTest<EndErrorCase>
{
protected:
    static QVariantMap endInfo(const QList<qint64> &pre, const QList<qint64> &suf)
    {
        const auto errors = [](const QList<qint64> &codes) {
            QList<platform::Error> list;
            for (qint64 code : codes)
                list << (code == ZVSyncErrorCodeFilesNotSynced.toLongLong()
                             ? notSyncedError()
                             : ZVSynchManager::syncErrorWithCode(QString::number(code)));
            return list;
        };
        return {{ZVSyncPrePrecessErrorUserInfoKey, QVariant::fromValue(errors(pre))},
                {ZVSyncSufPrecessErrorUserInfoKey, QVariant::fromValue(errors(suf))}};
    }
};

TEST_P(PhotoPageSyncErrorTest, SpaceAndLibraryErrorsAreShownAndOthersTurnRealTimeSyncOff)
{
    manager()->updateCachedRealTimeSyncWithItemEnable(SyncHarness::item(), true);
    ZVPhotoLocalViewController page;
    page.view()->resize(800, 600);
    page.view()->show();
    const QVariantMap info = endInfo(GetParam().preCodes, GetParam().sufCodes);
    // Two equal ends close together give one alert.
    page.detectingSyncEnd(info);
    page.detectingSyncEnd(info);
    // The ends reach the alert's schedule through the main queue; its short
    // delay may already be over by then on a busy machine, so only its end
    // is waited for.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    ASSERT_TRUE(testsupport::waitFor([] { return !ZVPhotoViewController::isSyncErrorAlertPending(); }));
    testsupport::runQueuedEvents();

    QStringList parts;
    for (const char *key : GetParam().messageKeys)
        parts << (QByteArray(key) == "(not synced)" ? notSyncedError().localizedDescription()
                                                    : platform::L(QString::fromUtf8(key)));
    if (parts.isEmpty()) {
        EXPECT_TRUE(prompter.askedAlerts().isEmpty());
    } else {
        ASSERT_EQ(prompter.askedAlerts().size(), 1);
        EXPECT_EQ(prompter.askedAlerts().first().title,
                  platform::L(QStringLiteral("Synchronous error:")) + parts.join(QLatin1Char('\n')));
    }
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return manager()->isRealTimeSyncWithItem(SyncHarness::item()) == GetParam().realTimeKept; }));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PhotoPageSyncErrorTest,
    ::testing::Values(EndErrorCase{"NoErrors", {}, {}, {}, true},
                      EndErrorCase{"ComputerShortOfSpace", {-1100}, {}, {"Mac Insufficient available space"}, true},
                      // The first recognised code decides.
                      EndErrorCase{
                          "PhoneBeforeComputer", {-1200, -1100}, {}, {"Phone Insufficient available space"}, true},
                      EndErrorCase{"PhoneListFailedFirst", {-1130, -1100}, {}, {}, false},
                      // Says which library folder could not be listed.
                      EndErrorCase{"LibraryCouldNotBeListed", {-1120}, {}, {"Get local file error"}, false},
                      // Both sides short: both are named.
                      EndErrorCase{"BothShortOfSpace",
                                   {-1210},
                                   {},
                                   {"Mac Insufficient available space", "Phone Insufficient available space"},
                                   true},
                      EndErrorCase{"OnlyAfterTheTransfer", {}, {-1110}, {}, false},
                      // Photos left behind are named and tried again at the
                      // next run: real time stays as it was.
                      EndErrorCase{"PhotosNotSynced", {}, {-1220}, {"(not synced)"}, true},
                      EndErrorCase{"PhotosNotSyncedAndRecordNotWritten", {}, {-1220, -1110}, {"(not synced)"}, false}),
    testsupport::CaseName());

// A phone folder that cannot be read stops the listing whatever the phone's
// connection: unlike a phone that could not be listed otherwise, the alert
// names the folder and why.
using PhotoPagePhoneFolderErrorTest = PhotoPageSyncErrorTest;

TEST_F(PhotoPagePhoneFolderErrorTest, APhoneFolderThatCannotBeReadIsNamed)
{
    ZVPhotoLocalViewController page;
    page.view()->resize(800, 600);
    page.view()->show();
    const platform::Error listing = ZVSynchManager::remoteFilesErrorWithListingError(
        ZVDeviceError::errorWithCode(ZVDeviceError::PermissionDenied, QStringLiteral("/storage/emulated/0/Private")));
    page.detectingSyncEnd({{ZVSyncPrePrecessErrorUserInfoKey, QVariant::fromValue(QList<platform::Error>{listing})},
                           {ZVSyncSufPrecessErrorUserInfoKey, QVariant::fromValue(QList<platform::Error>{})}});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    ASSERT_TRUE(testsupport::waitFor([] { return !ZVPhotoViewController::isSyncErrorAlertPending(); }));
    testsupport::runQueuedEvents();

    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompter.askedAlerts().first().title,
              platform::L(QStringLiteral("Synchronous error:")) + listing.localizedDescription());
    EXPECT_TRUE(listing.localizedDescription().contains(QStringLiteral("/storage/emulated/0/Private")));
}

// A record that could not be written, for a reason it names (a full disk,
// a disk that failed its flush), is shown with that reason.
TEST_F(PhotoPagePhoneFolderErrorTest, ARecordNotWrittenIsShownWithWhatAndWhy)
{
    ZVPhotoLocalViewController page;
    page.view()->resize(800, 600);
    page.view()->show();
    const platform::Error record = ZVSyncRecordError::errorWithCause(
        ZVSyncRecordError::Failure::NotWritten,
        platform::FolderMaker::posixError(ENOSPC, QStringLiteral("/home/u/FileSyncTrack/1700000000.db")));
    page.detectingSyncEnd({{ZVSyncPrePrecessErrorUserInfoKey, QVariant::fromValue(QList<platform::Error>{})},
                           {ZVSyncSufPrecessErrorUserInfoKey, QVariant::fromValue(QList<platform::Error>{record})}});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    ASSERT_TRUE(testsupport::waitFor([] { return !ZVPhotoViewController::isSyncErrorAlertPending(); }));
    testsupport::runQueuedEvents();

    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompter.askedAlerts().first().title,
              platform::L(QStringLiteral("Synchronous error:")) + record.localizedDescription());
    EXPECT_TRUE(record.localizedDescription().contains(QStringLiteral("/home/u/FileSyncTrack/1700000000.db")));
    EXPECT_TRUE(record.localizedDescription().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
}

// Which photo page the user is on when a run fails: the phone's, the
// computer's, or another page altogether.
struct FrontPageCase
{
    const char *name;
    bool phoneInFront;
    bool computerInFront;
    bool phonePageOnly;
};

class PhotoPageLibraryErrorTest : public SyncAlertTest<FrontPageCase>
{
};

TEST_P(PhotoPageLibraryErrorTest, TheLibraryErrorIsShownOnceWhicheverPhotoPageIsInFront)
{
    const FrontPageCase &c = GetParam();
    manager()->updateCachedRealTimeSyncWithItemEnable(SyncHarness::item(), true);
    std::unique_ptr<ZVPhotoLocalViewController> computer;
    if (!c.phonePageOnly) {
        computer = std::make_unique<ZVPhotoLocalViewController>();
        computer->view()->resize(800, 600);
        if (c.computerInFront)
            computer->view()->show();
    }
    ZVPhotoPhoneViewController phonePage;
    phonePage.view()->resize(800, 600);
    if (c.phoneInFront)
        phonePage.view()->show();

    const QVariantMap info{
        {ZVSyncPrePrecessErrorUserInfoKey,
         QVariant::fromValue(QList<platform::Error>{ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeLocalFiles)})},
        {ZVSyncSufPrecessErrorUserInfoKey, QVariant::fromValue(QList<platform::Error>{})}};
    // The engine's end reaches every photo page.
    platform::NotificationCenter::defaultCenter().post(ZVSyncSyncCompleteNotification, manager(), info);
    // The ends reach the alert's schedule through the main queue; its short
    // delay may already be over by then on a busy machine, so only its end
    // is waited for.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    ASSERT_TRUE(testsupport::waitFor([] { return !ZVPhotoViewController::isSyncErrorAlertPending(); }));
    testsupport::runQueuedEvents();

    ASSERT_EQ(prompter.askedAlerts().size(), 1) << "one alert, not one per page";
    EXPECT_TRUE(prompter.askedAlerts().first().title.startsWith(platform::L(QStringLiteral("Synchronous error:"))));
    EXPECT_TRUE(prompter.askedAlerts().first().title.contains(
        ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeLocalFiles).localizedDescription()));
    EXPECT_TRUE(testsupport::waitFor([&] { return !manager()->isRealTimeSyncWithItem(SyncHarness::item()); }))
        << "real-time sync is off until the user turns it on again";
}

INSTANTIATE_TEST_SUITE_P(Pages, PhotoPageLibraryErrorTest,
                         ::testing::Values(FrontPageCase{"PhonePageInFront", true, false, false},
                                           FrontPageCase{"ComputerPageInFront", false, true, false},
                                           FrontPageCase{"AnotherPageInFront", false, false, false},
                                           FrontPageCase{"OnlyThePhonePage", true, false, true}),
                         testsupport::CaseName());

} // namespace
