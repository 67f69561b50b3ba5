// Drag and drop on the computer page's grid over the real library: which
// drags are taken, the album tile under the pointer lit as the target, a file
// manager's URI list dropped through real drag events imported into that
// album, photos dragged out written into a folder, and the refusals for the
// recycle bin.

#include "app/photos/LocalPhotoIOTestSupport.h"
#include "app/photos/PhotoMenuTestSupport.h"
#include "support/CaseName.h"

#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "platform/Localization.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

using namespace photosynctest;
using syncharness::SyncHarness;

QMimeData *uriList(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Parent folders are made first, since opening a file does not create them. The ASSERT leaves only
// this helper, so a calling test goes on after a failed open, with the failure recorded. The file
// is closed when the helper returns, which puts the bytes on disk before anyone looks.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One drag, described by what lies behind its paths. The names are relative to a temporary folder
// made for the case.
struct QuickCheckCase
{
    const char *name;
    std::vector<const char *> files;   // made as files
    std::vector<const char *> folders; // made as folders
    std::vector<const char *> missing; // named but never made
    bool accepted;
};

class PhotoDropQuickCheckTest : public ::testing::TestWithParam<QuickCheckCase>
{
};

TEST_P(PhotoDropQuickCheckTest, ImagesAndFoldersAreTakenAndLargeDragsWithoutLooking)
{
    QTemporaryDir dir;
    QStringList paths;
    for (const char *entry : GetParam().files) {
        const QString name = QString::fromLatin1(entry);
        // The content is a single letter even for a.jpg, so an accepted picture shows that the
        // check does not depend on decodable image data.
        writeFile(dir.filePath(name), "x");
        paths << dir.filePath(name);
    }
    for (const char *entry : GetParam().folders) {
        const QString name = QString::fromLatin1(entry);
        QDir().mkpath(dir.filePath(name));
        paths << dir.filePath(name);
    }
    // These paths join the drag without anything being created, as when a file disappears between
    // being picked up and being checked.
    for (const char *entry : GetParam().missing)
        paths << dir.filePath(QString::fromLatin1(entry));
    std::unique_ptr<QMimeData> data(uriList(paths));
    EXPECT_EQ(ZVPhotoViewController::quickCheckIfCanDropFileForPasteboard(data.get()), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoDropQuickCheckTest,
    ::testing::Values(
        QuickCheckCase{"SixFilesOfAnyKind", {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt"}, {}, {}, true},
        QuickCheckCase{"FiveTextFiles", {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}, {}, {}, false},
        QuickCheckCase{"TextAndFolder", {"1.txt"}, {"holiday"}, {}, true},
        QuickCheckCase{"OneJpeg", {"a.jpg"}, {}, {}, true},
        QuickCheckCase{"MissingPathSkippedNotRefused", {"a.png"}, {}, {"gone.txt"}, true},
        QuickCheckCase{"OnlyMissingPaths", {}, {}, {"gone.jpg"}, false}),
    testsupport::CaseName());

class PhotoDragDropTest : public photomenutest::ComputerPageTest
{
};

// Where the tile's centre is in the grid's viewport, scrolled into view.
QPoint tileCentre(IBCollectionView *grid, const IBSectionIndexSet &pair)
{
    // Scrolling comes first because the scroll bar's value is subtracted from the tile's position
    // in the whole grid. A centre at y 900 with the grid scrolled by 600 lies at y 300 in the
    // viewport. Only the vertical offset is taken into account.
    grid->scrollToIndexSet(pair);
    return (grid->itemRectWithIndexSet(pair).center() - QPointF(0, grid->verticalScrollBar()->value())).toPoint();
}

// Sends enter, move and drop in the order a real drag has, all at the same point and with the same
// data. The steps in between check what the page remembers: the operation after the enter, the lit
// tile after the move.
TEST_F(PhotoDragDropTest, AFileManagersUriListDroppedOnAnAlbumTileIsImportedIntoThatAlbum)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    // A second album is there so that an import into the wrong one would be noticed.
    SyncHarness::putInLibrary(QStringLiteral("Picture/Home/b.jpg"), photoBytes(2));
    page = loadedComputerPage();
    // Album tiles are what the drop aims at, so the page has to show the folder tab before a
    // tile's position is looked up.
    showTab(*page, ZVPhotoViewController::FolderAlbum);
    QTemporaryDir outside;
    // A camera-size photo: the library leaves out files of 10 KiB or less.
    writeFile(outside.filePath(QStringLiteral("beach.jpg")), localphotoio::largeJpeg(7));
    std::unique_ptr<QMimeData> data(uriList({outside.filePath(QStringLiteral("beach.jpg"))}));

    // A scroll area gets its drag events through its viewport, so the events are sent there and
    // their positions are in its coordinates.
    QWidget *viewport = page->gridView()->viewport();
    const QPoint home = tileCentre(page->gridView(), IBSectionIndexSet(0, indexOfAlbum(*page, QStringLiteral("Home"))));
    QDragEnterEvent enter(home, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // 1 is the answer for a drag that would be taken; the text file in the next test gets 0.
    EXPECT_EQ(page->dropOperation(), 1u);
    QDragMoveEvent over(home, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &over);
    EXPECT_TRUE(over.isAccepted());
    // Has to hold before the next line follows the pointer.
    ASSERT_NE(page->lastDropItemView(), nullptr);
    EXPECT_TRUE(page->lastDropItemView()->dropOn());

    QDropEvent drop(QPointF(home), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop event returns before the import is known to be finished, so the test waits up to 20
    // seconds for the file to appear in the album.
    ASSERT_TRUE(testsupport::waitFor(
        [] { return !SyncHarness::inLibrary(QStringLiteral("Picture/Home/beach.jpg")).isEmpty(); }, 20000));
    EXPECT_TRUE(SyncHarness::inLibrary(QStringLiteral("Picture/Trip/beach.jpg")).isEmpty());
    // The drop's album does not stay the target of later imports.
    EXPECT_EQ(page->lastDropItemView(), nullptr);
}

TEST_F(PhotoDragDropTest, HoveringLightsAnAlbumTileAndLeavingPutsItOut)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    page = loadedComputerPage();
    showTab(*page, ZVPhotoViewController::FolderAlbum);
    QTemporaryDir outside;
    // A single text file is well below the number at which a drag is taken without looking, so its
    // kind decides.
    writeFile(outside.filePath(QStringLiteral("notes.txt")), "words");
    std::unique_ptr<QMimeData> text(uriList({outside.filePath(QStringLiteral("notes.txt"))}));
    QWidget *viewport = page->gridView()->viewport();
    const QPoint trip = tileCentre(page->gridView(), IBSectionIndexSet(0, indexOfAlbum(*page, QStringLiteral("Trip"))));

    QDragEnterEvent enter(trip, Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_EQ(page->dropOperation(), 0u);
    QDragMoveEvent over(trip, Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &over);
    // A text file is refused, though the tile under it still shows where it is.
    EXPECT_FALSE(over.isAccepted());
    // The pointer is kept because the page forgets its tile when the drag leaves, and the tile
    // itself must then be asked whether its light went out.
    ZVPhotoAlbumItemView *lit = page->lastDropItemView();
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->dropOn());
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(lit->dropOn());
    EXPECT_EQ(page->lastDropItemView(), nullptr);
}

// Asks the grid directly for the promised files, first for an ordinary album and then for the bin,
// without simulating the drag itself.
TEST_F(PhotoDragDropTest, PhotosDraggedOutAreWrittenIntoTheFolderAndTheBinRefuses)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Old/c.jpg"), photoBytes(3));
    // Deleting this photo gives the bin something to hold, so the refusal later on is not merely
    // an empty selection.
    SyncHarness::deleteInLibrary(QStringLiteral("Picture/Old/c.jpg"));
    page = loadedComputerPage();
    showTab(*page, ZVPhotoViewController::FolderAlbum);
    page->doubleClickItem(albumNamed(*page, QStringLiteral("Trip")));
    testsupport::runQueuedEvents();
    // Selects both photos of the album just opened; the selection decides what is written out.
    page->gridView()->selectAll();
    testsupport::runQueuedEvents();

    QTemporaryDir folder;
    // Occupies the name of one of the two photos, which forces the export to deal with a clash.
    writeFile(folder.filePath(QStringLiteral("a.jpg")), "someone else's");
    // The returned names are those the files got in the folder, so they can be used below to open
    // them.
    const QStringList names =
        page->gridView()->namesOfPromisedFilesDroppedAtDestination(QUrl::fromLocalFile(folder.path()));
    EXPECT_EQ(names.size(), 2);
    // A file of the same name already there is kept; the photo takes a free name.
    QFile kept(folder.filePath(QStringLiteral("a.jpg")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("someone else's"));
    // The bytes are compared because the test does not fix which free name a.jpg receives. b.jpg
    // meets no clash and must keep its own name.
    QList<QByteArray> contents;
    for (const QString &name : names) {
        QFile written(folder.filePath(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << name.toStdString();
        contents << written.readAll();
    }
    EXPECT_TRUE(names.contains(QStringLiteral("b.jpg")));
    EXPECT_TRUE(contents.contains(SyncHarness::inLibrary(QStringLiteral("Picture/Trip/a.jpg"))));
    EXPECT_TRUE(contents.contains(SyncHarness::inLibrary(QStringLiteral("Picture/Trip/b.jpg"))));

    // The recycle bin gives nothing away.
    page->clickAlbumsItem(nullptr);
    testsupport::runQueuedEvents();
    // The bin's album may join the list some time after the page has loaded, so it can be opened
    // only once it has an index.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return photomenutest::indexOfAlbumAt(*page, ZVImageAlbumVirtualAlbum::garbageAlbumUniPath()) >= 0; },
        20000));
    openAlbumAt(ZVImageAlbumVirtualAlbum::garbageAlbumUniPath());
    page->gridView()->selectAll();
    // A fresh folder, so that finding it empty afterwards means nothing was written.
    QTemporaryDir other;
    EXPECT_TRUE(
        page->gridView()->namesOfPromisedFilesDroppedAtDestination(QUrl::fromLocalFile(other.path())).isEmpty());
    EXPECT_TRUE(QDir(other.path()).isEmpty());
    // An empty result alone would leave the user guessing, so an alert must have been asked as
    // well. Its text is looked up by key and therefore matches in any language.
    ASSERT_FALSE(prompter.askedAlerts().isEmpty());
    EXPECT_TRUE(
        alertTexts(prompter).join(QLatin1Char('\n')).contains(platform::L(QStringLiteral("ExportNotSupportGarbage"))));
}

} // namespace
