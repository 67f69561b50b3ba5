// "Add album" on the computer page in the real main window, as a user does
// it: a click on the button in the navigation bar, the new album's name typed
// into the field that opens, Return. The button's key equivalent is Return
// as well; the window is active, so its shortcuts are live.

#include "app/photos/LocalPhotoLibraryTestSupport.h"
#include "app/photos/PhotoWindowTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "Views/Buttons/ZVButton.h"
#include "Views/Buttons/ZVSegButton.h"
#include "photos/browser/ZVFileNameEditor.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/browser/ZVPhotoViewController.h"
#include "platform/Localization.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

const QString Serial = QStringLiteral("ALBUM-ADD-1");

class PhotoAlbumAddWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        photowindowtest::registerRealPhotoPages();
        localphototest::putLibraryFile(QStringLiteral("ROOT__DIR/Pictures___Trip/IMG_1.jpg"),
                                       localphototest::jpeg(48, 36));
        f.makePhone(QStringLiteral("Album Phone"), Serial, ZVPhoneFolder::TransportUSB);
        f.startWatching();
        ASSERT_TRUE(f.waitOpened(Serial, 20000));
        page = photowindowtest::openPhotoPage(f, QStringLiteral("SidebarLocalPicture"), 1);
        ASSERT_NE(page, nullptr);
        clickAlbumTab();
        ASSERT_TRUE(page->isShowingAlbumList());
        QWidget *window = page->view()->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(page->addAlbumButton()->isVisible());
    }

    void clickAlbumTab()
    {
        ZVSegButton *tabs = page->folderButton();
        QRectF frame;
        for (int i = 0; i < tabs->segmentCount(); ++i)
            if (tabs->setSelectedSegment(i), tabs->selectedTag() == ZVPhotoViewController::FolderAlbum)
                frame = tabs->rectForSegment(i);
        tabs->setSelectedSegment(-1);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, frame.center().toPoint());
        testsupport::runQueuedEvents();
    }

    // The album folders of the library, by name.
    static QStringList albumFolders()
    {
        return QDir(ZVPhotoLocalDataProvider::libraryPhotoDirPath() + QStringLiteral("/ROOT__DIR"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList albumNames() const
    {
        QStringList names;
        for (const ZVPhotoAlbumViewModelPtr &album : page->pmodelAlbums()->itemlist())
            names << album->displayname();
        return names;
    }

    WindowFixture f;
    ZVPhotoViewController *page = nullptr;
};

TEST_F(PhotoAlbumAddWindowTest, ReturnEndsTheNameBeingTypedAndDoesNotPressAddAlbumAgain)
{
    const QString name = platform::L(QStringLiteral("NewAlbum"));
    for (const QString &typed : {QStringLiteral("Beach"), QStringLiteral("Garden")}) {
        QTest::mouseClick(page->addAlbumButton(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitFor([] {
            ZVFileNameEditor *editor = ZVPhotoAlbumItemView::renameEditor();
            return editor && QApplication::focusWidget() == editor && !editor->text().isEmpty();
        }));
        EXPECT_EQ(ZVPhotoAlbumItemView::renameEditor()->text(), name);
        // The default name is selected: typing replaces it.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(testsupport::waitFor([&] { return albumNames().contains(typed); }))
            << albumNames().join(QLatin1Char(',')).toStdString();
        testsupport::runQueuedEvents();
        EXPECT_EQ(ZVPhotoAlbumItemView::renameEditor(), nullptr);
        EXPECT_TRUE(page->currentNewAlbumName().isEmpty()) << page->currentNewAlbumName().toStdString();
    }

    // One album per click, each with the name typed; none left as "New Album".
    EXPECT_EQ(albumFolders(), (QStringList{QStringLiteral("Picture___Beach"), QStringLiteral("Picture___Garden"),
                                           QStringLiteral("Pictures___Trip")}));
    for (const QString &shown : albumNames())
        EXPECT_FALSE(shown.startsWith(name)) << shown.toStdString();
}

} // namespace
