// The enable-auto-sync offer comes up by itself, so it never takes the
// keyboard from a menu the user has open: it waits until the last open menu
// (a submenu's parent included) has closed, then comes up; an offer dropped
// while it waits never comes up.
#include "photos/syncsettings/ZVPhotoSyncConfigWindowController.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Holds what the cases share: a shown main window and a two-level menu, with submenu created and
// owned by menu. Each case opens the menu first and creates its own offer afterwards, so the offer
// meets a popup that is already active.
class PhotoSyncOfferMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainWindow.resize(800, 600);
        mainWindow.show();
        ASSERT_TRUE(testsupport::waitFor([&] { return mainWindow.isVisible(); }));
        submenu = menu.addMenu(QStringLiteral("Sort by"));
        submenu->addAction(QStringLiteral("Date"));
        menu.addAction(QStringLiteral("Open"));
    }
    void TearDown() override
    {
        // Runs after a failed case too, so no popup stays active into the next one; closing a menu
        // that is already hidden changes nothing.
        submenu->close();
        menu.close();
    }

    void openMenu()
    {
        // popup() returns at once, where exec() would block the case, so the wait below tells when
        // the menu is really the active popup.
        menu.popup(mainWindow.mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(testsupport::waitFor([&] { return QApplication::activePopupWidget() == &menu; }));
    }

    QMainWindow mainWindow;
    QMenu menu;
    QMenu *submenu = nullptr;
};

TEST_F(PhotoSyncOfferMenuTest, OfferWaitsForTheOpenMenuToCloseAndLeavesItOpen)
{
    openMenu();
    ZVPhotoSyncConfigWindowController offer;
    offer.openWindow();
    // Gives an offer that merely postponed itself to the next event loop pass the chance to
    // appear; without this the check below would prove little.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_FALSE(offer.window()->isVisible());
    EXPECT_TRUE(menu.isVisible()) << "the menu stays open under the user's pointer";
    EXPECT_EQ(QApplication::activePopupWidget(), &menu);

    menu.close();
    EXPECT_TRUE(testsupport::waitFor([&] { return offer.window()->isVisible(); }));
}

TEST_F(PhotoSyncOfferMenuTest, ClosingASubmenuAloneKeepsTheOfferWaiting)
{
    openMenu();
    submenu->popup(mainWindow.mapToGlobal(QPoint(200, 40)));
    ASSERT_TRUE(testsupport::waitFor([&] { return QApplication::activePopupWidget() == submenu; }));
    ZVPhotoSyncConfigWindowController offer;
    offer.openWindow();

    submenu->close();
    ASSERT_TRUE(testsupport::runQueuedEvents());
    // Stops the case if the parent closed along with its submenu, since the offer would then have
    // no menu left to wait for.
    ASSERT_TRUE(menu.isVisible());
    EXPECT_FALSE(offer.window()->isVisible());

    menu.close();
    EXPECT_TRUE(testsupport::waitFor([&] { return offer.window()->isVisible(); }));
}

TEST_F(PhotoSyncOfferMenuTest, OfferDroppedWhileWaitingNeverComesUp)
{
    openMenu();
    // QPointer turns null when the widget is destroyed, so the window can still be asked about
    // after its controller has gone.
    QPointer<QWidget> window;
    {
        ZVPhotoSyncConfigWindowController offer;
        offer.openWindow();
        window = offer.window();
    }
    menu.close();
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(PhotoSyncOfferMenuTest, OfferWithNoMenuOpenComesUpAtOnce)
{
    ZVPhotoSyncConfigWindowController offer;
    offer.openWindow();
    // No events are run before this check: with no popup in the way, openWindow itself has to show
    // the window.
    EXPECT_TRUE(offer.window()->isVisible());
}

} // namespace
