// The window as a user meets it with a simulated phone plugged in: the
// phone's row opens its overview, the computer's row its entrance page, a row
// whose page this version lacks says so, the eject button takes the phone out
// of the sidebar, and a phone whose storage cannot be read raises one alert
// and gets its counts back once the storage is readable again.

#include "app/window/WindowTestSupport.h"

#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVEmptyView.h"
#include "Views/ZVTextField.h"
#include "connect/ZVIntroViewController.h"
#include "home/TDDeviceView.h"
#include "home/TDDeviceViewController.h"
#include "home/TDEntranceView.h"
#include "home/TDHomeToolbarView.h"
#include "home/TDMacEntranceCountView.h"
#include "home/TDMacEntranceViewController.h"
#include "home/TDPageNotAvailableViewController.h"
#include "platform/Localization.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVMasterSidebarTableView.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVUSBDeviceManager.h"

#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

using namespace windowtest;
using Sidebar = ZVMasterSidebarViewController;

namespace {

const QString Serial = QStringLiteral("PAGES-1");

class SidebarPagesTest : public ::testing::Test
{
protected:
    // The phone directory knows phones by their folder's name: each test's phone has its own.
    static QString nextPhoneName()
    {
        static int made = 0;
        return QStringLiteral("Lena%1").arg(++made);
    }
    Sidebar *sidebar() const { return f.window->sidebarController(); }
    QWidget *rightPane() const { return f.window->rightBaseView(); }

    void plugIn(const QVariantMap &identity = {})
    {
        f.startWatching();
        QVariantMap full{{QStringLiteral("totalDiskSpace"), 8 * 1024 * 1024},
                         {QStringLiteral("freeDiskSpace"), 3 * 1024 * 1024},
                         {QStringLiteral("batteryPercentage"), 73}};
        for (auto it = identity.begin(); it != identity.end(); ++it)
            full.insert(it.key(), it.value());
        f.makePhone(PhoneName, Serial, ZVPhoneFolder::TransportUSB, full);
        ASSERT_TRUE(f.waitOpened(Serial));
    }
    void writePhoto(const QString &name) const
    {
        ZVDemoPhone::writePhoto(f.phoneStorage(PhoneName) + QStringLiteral("/DCIM/Camera/") + name, QSize(32, 24),
                                QDateTime::currentDateTime(), Qt::blue);
    }
    ZVPhoneFolder folder() const { return ZVPhoneFolder(f.phones.filePath(PhoneName)); }

    // A click on the row as the user makes it.
    void click(const QString &url) const { ASSERT_TRUE(clickSidebarRow(f.window, url)) << url.toStdString(); }
    template <class Page>
    Page *shown() const
    {
        return qobject_cast<Page *>(f.window->currentViewController());
    }
    bool inRightPane(QObject *page) const
    {
        auto *rightPage = qobject_cast<ZVRightViewController *>(page);
        return rightPage && rightPage->view()->parentWidget() == rightPane() && rightPage->view()->isVisible();
    }
    static QString titleOf(QWidget *toolbar)
    {
        auto *bar = qobject_cast<TDHomeToolbarView *>(toolbar);
        return bar && bar->toolbarTitle()->isVisible() ? bar->toolbarTitle()->stringValue() : QString();
    }
    qint64 badge(const QString &url) const
    {
        const auto row = sidebar()->entityForUrl(url);
        return row ? row->badge() : -2;
    }
    bool countsSettled() const
    {
        for (const QString &url : {Sidebar::SidebarPhonePicture, Sidebar::SidebarAudio, Sidebar::SidebarVideo,
                                   Sidebar::SidebarDownload, Sidebar::SidebarFile}) {
            const auto row = sidebar()->entityForUrl(url);
            if (!row || row->loading())
                return false;
        }
        return true;
    }
    int storageAlerts() const
    {
        int count = 0;
        for (const platform::AlertRequest &alert : f.prompter.askedAlerts()) {
            if (alert.title == platform::L(QStringLiteral("SidebarStorageUnavailable")))
                ++count;
        }
        return count;
    }

    WindowFixture f;
    const QString PhoneName = nextPhoneName();
};

} // namespace

TEST_F(SidebarPagesTest, ThePhonesRowShowsItsOverviewWithThePhonesFigures)
{
    plugIn();
    click(Sidebar::SidebarDevice);

    auto *overview = shown<TDDeviceViewController>();
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(inRightPane(overview));
    EXPECT_EQ(sidebar()->selectedEntity()->urlString(), Sidebar::SidebarDevice);
    // Titled with the phone's display name, as its row is.
    EXPECT_FALSE(titleOf(overview->toolbarView()).isEmpty());
    EXPECT_EQ(titleOf(overview->toolbarView()), sidebar()->entityForUrl(Sidebar::SidebarDevice)->nodeTitle());
    EXPECT_EQ(overview->toolbarView()->parentWidget(), f.window->window()->titleBarView());
    // One tile per content row of the phone.
    EXPECT_EQ(overview->entitiesView()->entries().size(),
              sidebar()->entityForUrl(Sidebar::SidebarDevice)->getChildren().size());
    EXPECT_TRUE(testsupport::waitFor([&] {
        return overview->deviceView()->batteryLevel() == 73 && overview->deviceView()->totalSpace() == 8 * 1024 * 1024;
    }));
    EXPECT_TRUE(overview->deviceView()->storageField()->stringValue().contains(QStringLiteral("/8 GB")));

    // Its tiles lead on to the rows below the phone.
    click(Sidebar::SidebarAudio);
    click(Sidebar::SidebarDevice);
    EXPECT_EQ(shown<TDDeviceViewController>(), overview);
}

TEST_F(SidebarPagesTest, TheComputersRowShowsItsEntrancePage)
{
    click(Sidebar::SidebarMac);

    auto *entrance = shown<TDMacEntranceViewController>();
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(inRightPane(entrance));
    const auto mac = sidebar()->entityForUrl(Sidebar::SidebarMac);
    EXPECT_EQ(titleOf(entrance->toolbarView()), mac->nodeTitle());
    EXPECT_EQ(entrance->entranceView()->entries().size(), mac->getChildren().size());
    EXPECT_EQ(entrance->countView()->countTf()->stringValue(),
              platform::L(QStringLiteral("%1 项")).arg(mac->getChildren().size()));
}

TEST_F(SidebarPagesTest, ARowWhosePageIsNotBuiltSaysSoInsteadOfABlankPane)
{
    // The phone's downloads, then its music.
    plugIn();
    click(Sidebar::SidebarDownload);
    auto *page = shown<TDPageNotAvailableViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(inRightPane(page));
    ASSERT_NE(page->emptyDataView(), nullptr);
    EXPECT_TRUE(page->emptyDataView()->isVisible());
    EXPECT_EQ(page->emptyDataView()->title(), QStringLiteral("This page is not available in this version."));
    EXPECT_EQ(titleOf(page->toolbarView()), sidebar()->entityForUrl(Sidebar::SidebarDownload)->nodeTitle());

    click(Sidebar::SidebarAudio);
    ASSERT_EQ(shown<TDPageNotAvailableViewController>(), page);
    EXPECT_TRUE(inRightPane(page));
    EXPECT_EQ(titleOf(page->toolbarView()), sidebar()->entityForUrl(Sidebar::SidebarAudio)->nodeTitle());
    // Not kept for the row: a page built later is made for it.
    EXPECT_EQ(f.window->managedViewControllerWithURL(Sidebar::SidebarAudio), nullptr);
}

TEST_F(SidebarPagesTest, EjectTakesThePhoneOutOfTheSidebarAndPluggingInAgainBringsItBack)
{
    plugIn();
    ASSERT_TRUE(testsupport::waitFor([&] { return badge(Sidebar::SidebarFile) >= 0; }));
    click(Sidebar::SidebarDevice);
    ZVLeftDeviceView *deviceView = sidebar()->deviceView();
    ASSERT_TRUE(deviceView->isVisible());

    const QRectF eject = deviceView->ejectRect();
    QTest::mouseClick(deviceView, Qt::LeftButton, {},
                      QPointF(eject.center().x(), deviceView->height() - eject.center().y()).toPoint());

    EXPECT_EQ(f.window->client(), nullptr);
    EXPECT_EQ(sidebar()->entityForUrl(Sidebar::SidebarDevice), nullptr);
    EXPECT_EQ(sidebar()->entityForUrl(Sidebar::SidebarAudio), nullptr);
    EXPECT_EQ(sidebar()->rowForUrl(Sidebar::SidebarFile), ZVMasterSidebarTableView::NotFound);
    EXPECT_NE(sidebar()->rowForUrl(Sidebar::SidebarTandemo), ZVMasterSidebarTableView::NotFound);
    EXPECT_TRUE(deviceView->isHidden());
    EXPECT_EQ(sidebar()->selectedEntity()->urlString(), Sidebar::SidebarTandemo);
    auto *connect = qobject_cast<ZVIntroViewController *>(f.window->currentViewController());
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->view()->parentWidget(), rightPane());

    // Unplugged and plugged in again, the phone is back.
    folder().setTransport(ZVPhoneFolder::TransportNone);
    ASSERT_TRUE(
        testsupport::waitFor([&] { return !ZVUSBDeviceManager::sharedInstance().deviceWithSerialNumber(Serial); }));
    folder().setTransport(ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(f.waitOpened(Serial, 20000));
    EXPECT_NE(sidebar()->rowForUrl(Sidebar::SidebarDevice), ZVMasterSidebarTableView::NotFound);
    EXPECT_EQ(sidebar()->rowForUrl(Sidebar::SidebarTandemo), ZVMasterSidebarTableView::NotFound);
    EXPECT_FALSE(deviceView->isHidden());
}

TEST_F(SidebarPagesTest, AStorageFaultRaisesOneAlertAndTheCountsReturnWithTheStorage)
{
    // The phone's storage cannot be read from the moment it is plugged in.
    f.startWatching();
    const QString path = f.makePhone(PhoneName, Serial, ZVPhoneFolder::TransportNone);
    writePhoto(QStringLiteral("a.jpg"));
    writePhoto(QStringLiteral("b.jpg"));
    ZVPhoneFolder(path).setFault(QStringLiteral("storageUnavailable"), true);
    ZVPhoneFolder(path).setTransport(ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(f.waitOpened(Serial));
    ASSERT_TRUE(testsupport::waitFor([&] { return countsSettled() && storageAlerts() > 0; }));

    EXPECT_EQ(storageAlerts(), 1);
    const platform::AlertRequest alert = f.prompter.askedAlerts().last();
    EXPECT_FALSE(alert.informative.isEmpty());
    // Not known is not none: no row claims the phone is empty.
    for (const QString &url : {Sidebar::SidebarPhonePicture, Sidebar::SidebarAudio, Sidebar::SidebarVideo,
                               Sidebar::SidebarDownload, Sidebar::SidebarFile})
        EXPECT_LT(badge(url), 0) << url.toStdString();

    // The storage comes back: so do the counts, without plugging in again.
    ZVPhoneFolder(path).clearFaults();
    EXPECT_TRUE(testsupport::waitFor([&] { return badge(Sidebar::SidebarPhonePicture) == 2 && countsSettled(); }));
    EXPECT_GE(badge(Sidebar::SidebarFile), 2);
    EXPECT_EQ(badge(Sidebar::SidebarAudio), 0);
    EXPECT_EQ(storageAlerts(), 1);

    // A new fault is a new alert, once, however many rows a page has counted again.
    ZVPhoneFolder(path).setFault(QStringLiteral("storageUnavailable"), true);
    writePhoto(QStringLiteral("c.jpg"));
    for (const QString &url : {Sidebar::SidebarPhonePicture, Sidebar::SidebarFile})
        f.window->reloadBadgeForUrlAnimationUseCacheReloadParent(url, false, false, false);
    EXPECT_TRUE(testsupport::waitFor([&] { return storageAlerts() == 2 && countsSettled(); }));
    // Every count read from the storage goes, not only those asked again.
    for (const QString &url : {Sidebar::SidebarPhonePicture, Sidebar::SidebarAudio, Sidebar::SidebarVideo,
                               Sidebar::SidebarDownload, Sidebar::SidebarFile})
        EXPECT_LT(badge(url), 0) << url.toStdString();
    EXPECT_TRUE(testsupport::waitFor([&] { return badge(Sidebar::SidebarFile) < 0; }));
    EXPECT_EQ(storageAlerts(), 2);
    ZVPhoneFolder(path).clearFaults();
    EXPECT_TRUE(testsupport::waitFor([&] { return badge(Sidebar::SidebarPhonePicture) == 3 && countsSettled(); }));
    EXPECT_EQ(storageAlerts(), 2);
}
