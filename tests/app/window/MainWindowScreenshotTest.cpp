#include "app/window/WindowTestSupport.h"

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
    for (int i = 0; i < colours.size(); ++i)
        ZVDemoPhone::writePhoto(camera + QStringLiteral("IMG_%1.jpg").arg(100 + i), QSize(240, 180),
                                QDateTime::currentDateTime(), colours.at(i));

    select(row(QStringLiteral("SidebarPhonePicture"), QStringLiteral("PhotoFolderPage"), f.window->client()));
    auto *page = dynamic_cast<PhotoFolderPage *>(f.window->currentViewController());
    ASSERT_NE(page, nullptr);
    page->showFolder(camera);
    f.window->updateAudioPlayer({{QStringLiteral("title"), QStringLiteral("Morning")},
                                 {QStringLiteral("artist"), QStringLiteral("Demo Band")},
                                 {QStringLiteral("duration"), 215},
                                 {QStringLiteral("position"), 42},
                                 {QStringLiteral("status"), QStringLiteral("playing")}});
    QCoreApplication::processEvents();

    const QPixmap shot = f.window->window()->grab();
    EXPECT_EQ(shot.size(), QSize(1036, 687));
    const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/main-window.png");
    ASSERT_TRUE(shot.save(path));
    EXPECT_TRUE(QFileInfo::exists(path));
}
