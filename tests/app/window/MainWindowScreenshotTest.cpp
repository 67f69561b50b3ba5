/*
 * Drives the main window with a simulated phone connected and saves what it shows as PNG files in
 * the screenshots folder of the build directory. Both tests keep one order: start watching, make
 * the phone, wait until it has opened, add photos to its camera folder, then bring up a page and
 * grab the window. The page's type is asserted before the grab, so a wrong page fails the test
 * instead of being saved. The pictures' content is not compared.
 */
#include "app/window/WindowTestSupport.h"

#include "Views/ZVTextField.h"
#include "home/TDDeviceView.h"
#include "home/TDDeviceViewController.h"
#include "home/TDMacEntranceViewController.h"
#include "home/TDPageNotAvailableViewController.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "window/TDViewControllerRegistry.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace windowtest;

TEST(MainWindowScreenshotTest, TheMainWindowWithAPhoneConnectedIsWrittenForReview)
{
    WindowFixture f;
    f.startWatching();
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("SHOT-1"), ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(f.waitOpened(QStringLiteral("SHOT-1")));
    const QString camera = f.phoneStorage(QStringLiteral("Pixel")) + QStringLiteral("/DCIM/Camera/");
    const QList<QColor> colours{QColor(0xe5, 0x73, 0x73), QColor(0x64, 0xb5, 0xf6), QColor(0x81, 0xc7, 0x84),
                                QColor(0xff, 0xb7, 0x4d), QColor(0xba, 0x68, 0xc8), QColor(0x4d, 0xd0, 0xe1)};
    // Six colours give IMG_100.jpg to IMG_105.jpg, written before showFolder() so that the folder
    // is already filled when the page is pointed at it.
    for (int i = 0; i < colours.size(); ++i)
        ZVDemoPhone::writePhoto(camera + QStringLiteral("IMG_%1.jpg").arg(100 + i), QSize(240, 180),
                                QDateTime::currentDateTime(), colours.at(i));

    select(row(QStringLiteral("SidebarPhonePicture"), QStringLiteral("PhotoFolderPage"), f.window->client()));
    auto *page = dynamic_cast<PhotoFolderPage *>(f.window->currentViewController());
    ASSERT_NE(page, nullptr);
    page->showFolder(camera);
    // The player's state is handed in directly, as no song is played here: 42 of 215 is about a
    // fifth of the way through.
    f.window->updateAudioPlayer({{QStringLiteral("title"), QStringLiteral("Morning")},
                                 {QStringLiteral("artist"), QStringLiteral("Demo Band")},
                                 {QStringLiteral("duration"), 215},
                                 {QStringLiteral("position"), 42},
                                 {QStringLiteral("status"), QStringLiteral("playing")}});
    // Delivers events already queued by the calls above, so that their effects are in the picture.
    QCoreApplication::processEvents();

    const QPixmap shot = f.window->window()->grab();
    // A pixmap's size is in device pixels, so this holds at a scale factor of 1; at 2 the same
    // window would give 2072 x 1374.
    EXPECT_EQ(shot.size(), QSize(1036, 687));
    const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/main-window.png");
    ASSERT_TRUE(shot.save(path));
    EXPECT_TRUE(QFileInfo::exists(path));
}

namespace {

// Writes the whole window for review.
QString saveWindow(TDMasterWindowController *window, const QString &name)
{
    QCoreApplication::processEvents();
    const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    // An empty string reports a failed save, which also covers a folder that could not be made. An
    // earlier picture of the same name is overwritten.
    return window->window()->grab().save(path) ? path : QString();
}

} // namespace

TEST(MainWindowScreenshotTest, ThePhonesOverviewAndTheComputersPageAreWrittenForReview)
{
    WindowFixture f;
    f.startWatching();
    // Disk figures are in KB: 32 * 1024 * 1024 KB is 32 GB.
    f.makePhone(QStringLiteral("Pixel 8"), QStringLiteral("SHOT-2"), ZVPhoneFolder::TransportUSB,
                {{QStringLiteral("totalDiskSpace"), 32 * 1024 * 1024},
                 {QStringLiteral("freeDiskSpace"), 19 * 1024 * 1024},
                 {QStringLiteral("batteryPercentage"), 81}});
    ASSERT_TRUE(f.waitOpened(QStringLiteral("SHOT-2")));
    const QString camera = f.phoneStorage(QStringLiteral("Pixel 8")) + QStringLiteral("/DCIM/Camera/");
    for (int i = 0; i < 4; ++i)
        ZVDemoPhone::writePhoto(camera + QStringLiteral("IMG_%1.jpg").arg(200 + i), QSize(640, 480),
                                QDateTime::currentDateTime(), QColor(0x64, 0xb5, 0xf6));

    ASSERT_TRUE(clickSidebarRow(f.window, ZVMasterSidebarViewController::SidebarDevice));
    auto *overview = qobject_cast<TDDeviceViewController *>(f.window->currentViewController());
    ASSERT_NE(overview, nullptr);
    // The figures arrive after the page is shown. Waiting for the 81 given above and for a photo
    // size above zero keeps a half-filled overview out of the picture.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return overview->deviceView()->batteryLevel() == 81 && overview->deviceView()->picVideoSize() > 0; }));
    EXPECT_FALSE(saveWindow(f.window, QStringLiteral("overview-page.png")).isEmpty());

    ASSERT_TRUE(clickSidebarRow(f.window, ZVMasterSidebarViewController::SidebarMac));
    ASSERT_NE(qobject_cast<TDMacEntranceViewController *>(f.window->currentViewController()), nullptr);
    EXPECT_FALSE(saveWindow(f.window, QStringLiteral("computer-page.png")).isEmpty());

    // A row whose page this run leaves out.
    TDViewControllerRegistry::unregisterClass(QStringLiteral("ZVAudioViewController"));
    // The click has to follow the removal: with its class unregistered, the row opens the fallback
    // page asserted next.
    ASSERT_TRUE(clickSidebarRow(f.window, ZVMasterSidebarViewController::SidebarAudio));
    ASSERT_NE(qobject_cast<TDPageNotAvailableViewController *>(f.window->currentViewController()), nullptr);
    EXPECT_FALSE(saveWindow(f.window, QStringLiteral("page-not-available.png")).isEmpty());
}
