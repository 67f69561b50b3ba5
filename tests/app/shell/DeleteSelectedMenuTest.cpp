// File > Delete Selected on every page that offers it, in the real main
// window over a simulated phone: off while nothing is selected, so that
// neither the menu nor its key does anything then.
#include "app/photos/PhotoWindowTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "common/ZVSidebarRows.h"
#include "content/ZVRightViewController.h"
#include "shell/TDMainMenu.h"
#include "support/CaseName.h"
#include "window/TDMasterWindowController.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One page to try: the label of the case and the sidebar row that is clicked to open the page.
struct PageCase
{
    const char *name;
    QString row;
};

class DeleteSelectedMenuTest : public ::testing::TestWithParam<PageCase>
{
protected:
    // The real pages are registered and watching begins before the phone appears, and its files
    // are written before the wait for it to open. With a photo and a text file on the phone,
    // "nothing selected" is not simply the result of an empty storage.
    void SetUp() override
    {
        photowindowtest::registerRealPhotoPages();
        f.startWatching();
        f.makePhone(QStringLiteral("Orvello"), QStringLiteral("DEL-1"), ZVPhoneFolder::TransportUSB);
        const QString storage = f.phoneStorage(QStringLiteral("Orvello"));
        QDir().mkpath(storage + QStringLiteral("/DCIM/Camera"));
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        ASSERT_TRUE(photo.save(storage + QStringLiteral("/DCIM/Camera/one.jpg")));
        QDir().mkpath(storage + QStringLiteral("/Download"));
        QFile file(storage + QStringLiteral("/Download/notes.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes");
        file.close();
        ASSERT_TRUE(f.waitOpened(QStringLiteral("DEL-1")));
        menu = new TDMainMenu(f.delegate.get(), f.window);
        f.window->makeKeyAndOrderFront();
        // Waits for activation so that the menu is checked against an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window->window()));
    }

    // Sends the signals of a menu being opened and closed without popping it up. The state is read
    // between the two, as a user would see it while the menu is open.
    bool deleteEnabled()
    {
        Q_EMIT menu->fileMenu()->aboutToShow();
        const bool enabled = menu->action(QStringLiteral("menuFileDelete"))->isEnabled();
        Q_EMIT menu->fileMenu()->aboutToHide();
        return enabled;
    }

    windowtest::WindowFixture f;
    // Becomes null if the menu is deleted elsewhere; the fixture does not delete it itself.
    QPointer<TDMainMenu> menu;
};

} // namespace

TEST_P(DeleteSelectedMenuTest, IsOffWhileNothingIsSelected)
{
    ASSERT_TRUE(windowtest::clickSidebarRow(f.window, GetParam().row));
    // The cast gives null for a page of another class, so the next check also proves that the
    // click led to a page with a selection.
    auto *page = qobject_cast<ZVRightViewController *>(f.window->currentViewController());
    ASSERT_NE(page, nullptr);
    // Lets work queued by the page change finish before the selection is read.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    // Guards the precondition: with a selected item the checks below would mean nothing.
    ASSERT_TRUE(page->selectedViewModelItems().isEmpty());
    EXPECT_FALSE(deleteEnabled());
    // Its key asks nothing either.
    EXPECT_FALSE(menu->performTargetlessItem(menu->action(QStringLiteral("menuFileDelete"))));
    // An empty list shows that no question about deleting was put to the user.
    EXPECT_TRUE(f.prompter.askedAlerts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Pages, DeleteSelectedMenuTest,
                         ::testing::Values(PageCase{"PhonePhotos", ZVSidebarRows::SidebarPhonePicture},
                                           PageCase{"Music", ZVSidebarRows::SidebarAudio},
                                           PageCase{"Videos", ZVSidebarRows::SidebarVideo},
                                           PageCase{"Downloads", ZVSidebarRows::SidebarDownload},
                                           PageCase{"Files", ZVSidebarRows::SidebarFile},
                                           PageCase{"Clipboard", ZVSidebarRows::SidebarClipboard}),
                         testsupport::CaseName());
