// The album list of a photo page: which album is which, the fixed order of the
// list (special albums, then phone albums as they came, then computer folders
// newest first, the recycle bin last), reloads, counting, adding and deleting
// albums, the phone's change reports, the albums made for the video page and
// the photo usage report.
#include "photos/data/ZVPhotoAlbumsViewModel.h"

#include "UsageStatistics/FRLog.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace VA = ZVImageAlbumVirtualAlbum;

namespace {

// A photo of the computer-side library: its uniPath is its key.
ZVFilePtr photo(const QString &uniPath, qint64 size = 1000, qint64 createdSecs = 1700000000)
{
    // Size and creation date have fixed defaults, so building a photo again from the same uniPath
    // gives a second object with the same values. The change report test uses this to name photos
    // to delete without holding the originals.
    auto file = std::make_shared<ZVImageFile>(uniPath);
    file->setUniPath(uniPath);
    file->setSize(size);
    file->setCreatedDate(QDateTime::fromSecsSinceEpoch(createdSecs));
    return file;
}

// An album with photos named after it ("<uniPath>/<i>.jpg").
ZVImageAlbumPtr album(const QString &name, const QString &uniPath, int photos = 1, const QString &folder = {},
                      qint64 albumId = 0)
{
    // The path goes in as the constructor argument and again as the uniPath. With the defaults an
    // album has one photo, no computer folder and the id 0, so tests that look albums up by id
    // must pass one.
    auto file = std::make_shared<ZVImageAlbum>(uniPath);
    file->setName(name);
    file->setUniPath(uniPath);
    file->setLocalAbsPath(folder);
    file->setAlbumId(albumId);
    ZVFileList children;
    // One trailing "/" is dropped before the photo names are added, so "/ROOT__DIR/DCIM/Camera/"
    // and "/ROOT__DIR/DCIM/Camera" both give "/ROOT__DIR/DCIM/Camera/0.jpg" and never a double
    // slash. The count may be 0, which leaves the album with an empty child list.
    const QString base = uniPath.endsWith(QLatin1Char('/')) ? uniPath.chopped(1) : uniPath;
    for (int i = 0; i < photos; ++i)
        children << photo(base + QStringLiteral("/%1.jpg").arg(i));
    file->setChildren(children);
    return file;
}

// The library result of these albums: every child also listed in "photos".
ZVFileListMap library(const QList<ZVImageAlbumPtr> &albums)
{
    // Both lists hold the same photo objects, not copies, so a size set on an album's child is
    // also seen through the photo list. Nothing is merged: a photo in two albums would be listed
    // twice. Both keys are present even for no albums, which the model treats differently from a
    // missing album key.
    ZVFileList photos;
    ZVFileList albumFiles;
    for (const ZVImageAlbumPtr &a : albums) {
        photos += a->children();
        albumFiles << a;
    }
    return {{ZVPhotoLibraryPhotosKey, photos}, {ZVPhotoLibraryAlbumsKey, albumFiles}};
}

QStringList names(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result << QString::fromUtf8(text);
    return result;
}

QStringList namesOf(const ZVPhotoAlbumViewModelList &albums)
{
    QStringList names;
    for (const ZVPhotoAlbumViewModelPtr &a : albums)
        names << (a && a->zvfile() ? a->zvfile()->name() : QStringLiteral("<none>"));
    return names;
}

// googletest builds a new fixture for each test, so the model, its provider and the temporary
// folder start fresh every time. What outlives a test are the process-wide objects, which the
// usage report fixture further down has to reset itself.
class PhotoAlbumsViewModelTest : public ::testing::Test
{
protected:
    // Declared before the model because members are initialised in order of declaration and the
    // model is given this object's address. For the same reason it is destroyed after the
    // fixture's hold on the model is released.
    ZVPhotoLocalDataProvider provider;
    ZVPhotoAlbumsViewModelPtr model = ZVPhotoAlbumsViewModel::initWithProvider(&provider);
    testsupport::TempDir folders;

    // A computer-side album folder whose creation date is `day`: made after
    // every earlier one (so its birth time, where the file system keeps one,
    // is later) and dated `day` (what is read where it keeps none).
    QString folderMadeOn(const QString &name, const QDate &day)
    {
        const QString path = folders.filePath(name);
        const QDateTime previous = latestFolderTime;
        // The first call has no earlier folder to compare with, as a default QDateTime is invalid,
        // so it skips the wait.
        if (previous.isValid()) {
            // The file system's clock is coarse: make the folder only once a
            // new entry is dated after the previous folder.
            const QString probe = folders.filePath(QStringLiteral(".probe"));
            EXPECT_TRUE(testsupport::waitFor([&] {
                // The probe is removed and made again on every poll. A probe left standing would
                // keep its first birth time, and the condition could then stay false however long
                // the wait lasted.
                QDir().rmdir(probe);
                QDir().mkdir(probe);
                const QFileInfo info(probe);
                // The time is chosen just as it is for the album folder below, birth time first
                // and modification time otherwise, so the two compared values are of the same
                // kind. An equal time is not enough, since two folders with one date would have no
                // defined newest.
                return (info.birthTime().isValid() ? info.birthTime() : info.lastModified()) > previous;
            }));
            QDir().rmdir(probe);
        }
        EXPECT_TRUE(QDir().mkpath(path));
        QFile folder(path);
        // Noon is used rather than midnight so the date stays on the wanted day even where a clock
        // change makes the twelve hours after the day's start end at 11:00 or 13:00.
        const QDateTime date = day.startOfDay().addSecs(12 * 3600);
        // The date is set only if the folder can be opened. Otherwise it keeps the time it was
        // made, which the wait above has already placed after the previous folder's.
        if (folder.open(QIODevice::ReadOnly)) {
            folder.setFileTime(date, QFileDevice::FileModificationTime);
            folder.close();
        }
        const QFileInfo info(path);
        // Read back from the disk instead of taken from the wanted day, because a birth time need
        // not match that day. The next call waits until the clock has passed this value.
        latestFolderTime = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
        return path;
    }
    QDateTime latestFolderTime;
};

// --- Classification and order ----------------------------------------------

TEST_F(PhotoAlbumsViewModelTest, ComputerLibraryListsSpecialAlbumsThenFoldersNewestFirstThenTheRecycleBin)
{
    // The order of these two calls matters: Monday has to be made first so that Tuesday is the
    // newer folder. The library below also names Monday first, so the expected Tuesday, Monday
    // cannot come from the input order.
    const QString monday = folderMadeOn(QStringLiteral("ROOT__DIR___Monday"), QDate(2026, 12, 7));
    const QString tuesday = folderMadeOn(QStringLiteral("ROOT__DIR___Tuesday"), QDate(2026, 12, 8));
    // The folders "c", "g", "f" and "s" are only paths and are never made on disk. The camera,
    // recycle bin, FromMac and screenshots albums must therefore find their places by kind, with
    // no folder date to help them.
    const QList<ZVImageAlbumPtr> albums = {
        album(QStringLiteral("Camera"), QStringLiteral("/ROOT__DIR/DCIM/Camera"), 2,
              folders.filePath(QStringLiteral("c"))),
        album(QStringLiteral("Bin"), VA::garbageAlbumUniPath(), 1, folders.filePath(QStringLiteral("g"))),
        album(QStringLiteral("FromMac"), QStringLiteral("/ROOT__DIR/DCIM/FromMac"), 1,
              folders.filePath(QStringLiteral("f"))),
        album(QStringLiteral("Star"), VA::starAlbumUniPath()),
        album(QStringLiteral("Monday"), QStringLiteral("/ROOT__DIR/Monday"), 1, monday),
        album(QStringLiteral("Tuesday"), QStringLiteral("/ROOT__DIR/Tuesday"), 1, tuesday),
        album(QStringLiteral("Screenshots"), QStringLiteral("/ROOT__DIR/Pictures/Screenshots"), 1,
              folders.filePath(QStringLiteral("s"))),
    };
    model->parserPhotoLibraryData(library(albums));

    EXPECT_EQ(namesOf(model->itemlist()),
              names({"Camera", "Star", "Screenshots", "FromMac", "Tuesday", "Monday", "Bin"}));
    // The same list given in reverse comes out in the same order.
    ZVPhotoAlbumViewModelList reversed = model->itemlist();
    // The reversal is done on a local copy and handed back through setItems, so this checks that
    // setItems sorts as well. The list then starts with the recycle bin and ends with the camera
    // album, and must come out turned round again.
    std::reverse(reversed.begin(), reversed.end());
    model->setItems(reversed);
    EXPECT_EQ(namesOf(model->itemlist()),
              names({"Camera", "Star", "Screenshots", "FromMac", "Tuesday", "Monday", "Bin"}));
}

TEST_F(PhotoAlbumsViewModelTest, PhoneAlbumsKeepTheirOrderBehindTheCameraAlbumWithoutATrailingSlash)
{
    // All albums but "Gone" have no computer folder and so no date. Zebra, Apple, Mango and Kiwi
    // must keep this order, which is not alphabetical, while Camera moves from third place to
    // first although its uniPath has no trailing "/".
    const QList<ZVImageAlbumPtr> albums = {
        album(QStringLiteral("Zebra"), QStringLiteral("/ROOT__DIR/Zebra")),
        album(QStringLiteral("Apple"), QStringLiteral("/ROOT__DIR/Apple")),
        album(QStringLiteral("Camera"), QStringLiteral("/ROOT__DIR/DCIM/Camera")),
        album(QStringLiteral("Mango"), QStringLiteral("/ROOT__DIR/Mango")),
        album(QStringLiteral("Gone"), QStringLiteral("/ROOT__DIR/Gone"), 1,
              folders.filePath(QStringLiteral("never-made"))),
        album(QStringLiteral("Kiwi"), QStringLiteral("/ROOT__DIR/Kiwi")),
    };
    model->parserPhotoLibraryData(library(albums));
    // A folder that cannot be read sorts behind the readable ones and the
    // albums without a folder, never in among them.
    EXPECT_EQ(namesOf(model->itemlist()), names({"Camera", "Zebra", "Apple", "Mango", "Kiwi", "Gone"}));
    // An assertion that ends the test, because the next line reads through the pointer.
    ASSERT_TRUE(model->cameraAlbum());
    EXPECT_EQ(model->cameraAlbum()->zvfile()->name(), QStringLiteral("Camera"));
}

struct ClassificationCase
{
    const char *name;
    QString uniPath;
    // Which reference the album becomes; empty for none.
    QString reference;
    // The cases expect 0 for most albums, 2 for the phone camera and for paths on the SD card, and
    // 3 for the recycle bin. The number alone is not the place in the list: the camera album has 2
    // and comes first, and star and ordinary albums share 0 although star is listed ahead.
    qint64 sortType;
};

class AlbumClassificationTest : public PhotoAlbumsViewModelTest,
                                public ::testing::WithParamInterface<ClassificationCase>
{
protected:
    // Turns a case's text into the model's getter. The texts must match those in the cases and in
    // the test's list of references: an unknown one gives null, which differs from every listed
    // album and so would satisfy the "not this one" check.
    ZVPhotoAlbumViewModelPtr referenceNamed(const QString &name)
    {
        if (name == QLatin1String("camera"))
            return model->cameraAlbum();
        if (name == QLatin1String("sdcardCamera"))
            return model->sdcardCameraAlbum();
        if (name == QLatin1String("screenshots"))
            return model->screenshotsAlbum();
        if (name == QLatin1String("fromMac"))
            return model->fromMacAlbum();
        if (name == QLatin1String("star"))
            return model->starAlbum();
        if (name == QLatin1String("garbage"))
            return model->garbageAlbum();
        if (name == QLatin1String("selfie"))
            return model->selfieAlbum();
        if (name == QLatin1String("panorama"))
            return model->panoramaAlbum();
        return nullptr;
    }
};

TEST_P(AlbumClassificationTest, AlbumBecomesItsReferenceAndIsSortedByItsKind)
{
    const ClassificationCase &c = GetParam();
    model->parserPhotoLibraryData(library({album(QStringLiteral("Under test"), c.uniPath, 2)}));
    // Must hold before first() is called, which is not allowed on an empty list.
    ASSERT_EQ(model->itemlist().size(), 1);
    const ZVPhotoAlbumViewModelPtr listed = model->itemlist().first();
    EXPECT_EQ(listed->sortType(), c.sortType);
    const QStringList references =
        names({"camera", "sdcardCamera", "screenshots", "fromMac", "star", "garbage", "selfie", "panorama"});
    // All eight references are compared, not only the expected one, so an album cannot be taken
    // for two kinds at once. For "Camera" one comparison expects the listed album and seven expect
    // something else; a case with an empty reference expects eight differences.
    for (const QString &reference : references) {
        const ZVPhotoAlbumViewModelPtr held = referenceNamed(reference);
        if (reference == c.reference)
            EXPECT_EQ(held, listed) << reference.toStdString();
        else
            EXPECT_NE(held, listed) << reference.toStdString();
    }
}

// Several cases work as contrasts. The camera path counts with or without its trailing "/", but
// the star uniPath shortened by one character is an ordinary album. "/SDCARD__DIR/Trips" becomes
// no reference and yet sorts as 2, while "/ROOT__DIR/Trips" sorts as 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AlbumClassificationTest,
    ::testing::Values(
        ClassificationCase{"Camera", QStringLiteral("/ROOT__DIR/DCIM/Camera"), QStringLiteral("camera"), 2},
        ClassificationCase{"CameraWithSlash", QStringLiteral("/ROOT__DIR/DCIM/Camera/"), QStringLiteral("camera"), 2},
        ClassificationCase{"Screenshots", QStringLiteral("/ROOT__DIR/Pictures/Screenshots"),
                           QStringLiteral("screenshots"), 0},
        ClassificationCase{"SDCardCamera", QStringLiteral("/SDCARD__DIR/DCIM/Camera"), QStringLiteral("sdcardCamera"),
                           2},
        ClassificationCase{"OtherSDCardAlbum", QStringLiteral("/SDCARD__DIR/Trips"), QString(), 2},
        ClassificationCase{"FromMac", QStringLiteral("/ROOT__DIR/DCIM/FromMac"), QStringLiteral("fromMac"), 0},
        ClassificationCase{"Star", VA::starAlbumUniPath(), QStringLiteral("star"), 0},
        ClassificationCase{"RecycleBin", VA::garbageAlbumUniPath(), QStringLiteral("garbage"), 3},
        ClassificationCase{"SelfTaken", VA::selfTokenAlbumUniPath(), QStringLiteral("selfie"), 0},
        ClassificationCase{"Panorama", VA::panoramaAlbumUniPath(), QStringLiteral("panorama"), 0},
        // Virtual albums are told by their exact uniPath, trailing "/" included.
        ClassificationCase{"StarWithoutSlash", VA::starAlbumUniPath().chopped(1), QString(), 0},
        ClassificationCase{"Ordinary", QStringLiteral("/ROOT__DIR/Trips"), QString(), 0}),
    testsupport::CaseName());

// --- Reloads -----------------------------------------------------------------

TEST_F(PhotoAlbumsViewModelTest, ReloadsKeepGroupingAndAMissingAlbumListLeavesTheListAlone)
{
    model->parserPhotoLibraryData(
        library({album(QStringLiteral("Camera"), QStringLiteral("/ROOT__DIR/DCIM/Camera")),
                 album(QStringLiteral("Trips"), QStringLiteral("/ROOT__DIR/Trips"), 1, {}, 7)}));
    ASSERT_EQ(model->itemlist().size(), 2);
    // The grouping is set on the view model, not on the file. The reload below brings new file
    // objects with the same uniPath and the id 7, so the value survives only if the model carries
    // it over. The count of 3 afterwards shows that the photos themselves were replaced.
    model->itemlist().at(1)->setGroupType(2);
    // Holding the old album keeps it alive through the reload, so the new one cannot be given the
    // same address and the inequality below is a real test.
    const ZVPhotoAlbumViewModelPtr camera = model->cameraAlbum();

    // Reloaded: the user's month grouping of "Trips" stays.
    model->parserPhotoLibraryData(
        library({album(QStringLiteral("Camera"), QStringLiteral("/ROOT__DIR/DCIM/Camera")),
                 album(QStringLiteral("Trips"), QStringLiteral("/ROOT__DIR/Trips"), 3, {}, 7)}));
    ASSERT_EQ(namesOf(model->itemlist()), names({"Camera", "Trips"}));
    EXPECT_EQ(model->itemlist().at(1)->groupType(), 2);
    EXPECT_EQ(model->itemlist().at(1)->itemlist().size(), 3);
    EXPECT_NE(model->cameraAlbum(), camera) << "the new camera album replaces the old one";

    // No "albums" entry: only the all-photos album changes.
    const ZVPhotoAlbumViewModelList before = model->itemlist();
    // The one photo belongs to no listed album. The lists compare equal only if they hold the same
    // album objects in the same order, so rebuilding equal albums would fail here.
    model->parserPhotoLibraryData({{ZVPhotoLibraryPhotosKey, {photo(QStringLiteral("/ROOT__DIR/x/1.jpg"))}}});
    EXPECT_EQ(model->itemlist(), before);
    EXPECT_EQ(model->entireAlbum()->itemlist().size(), 1);

    // An empty "albums" entry empties the list; the camera album is then the
    // one made on request, which is not listed.
    model->parserPhotoLibraryData({{ZVPhotoLibraryPhotosKey, {}}, {ZVPhotoLibraryAlbumsKey, {}}});
    EXPECT_TRUE(model->itemlist().isEmpty());
    ASSERT_TRUE(model->cameraAlbum());
    EXPECT_EQ(model->cameraAlbum()->albumId(), ZVPhotoAlbumsViewModel::PhotoCameraAlbumId);
    // Asking for the camera album must not put it in the list as a side effect, so its index stays
    // -1 even after the getter has returned it twice.
    EXPECT_EQ(model->indexForItem(model->cameraAlbum()), -1);
}

// --- Counting and lookups ----------------------------------------------------

TEST_F(PhotoAlbumsViewModelTest, CountingWithoutEmptyAlbumsDropsThemForGood)
{
    model->parserPhotoLibraryData(library({album(QStringLiteral("Full"), QStringLiteral("/ROOT__DIR/Full"), 2),
                                           album(QStringLiteral("Empty"), QStringLiteral("/ROOT__DIR/Empty"), 0)}));
    // The order of the calls is the point of this test. Asked to include empty albums, the model
    // counts 2 and changes nothing; the plain count below gives 1 and removes "Empty", so
    // repeating this first call then gives 1 as well.
    EXPECT_EQ(model->totalItemNumberWithContainedEmptyContainedGarbage(true, false), 2);
    EXPECT_EQ(model->itemlist().size(), 2) << "counting with empty albums keeps them";
    EXPECT_EQ(model->totalItemNumber(), 1);
    EXPECT_EQ(namesOf(model->itemlist()), names({"Full"}));
    EXPECT_EQ(model->totalItemNumberWithContainedEmptyContainedGarbage(true, false), 1);
    // The albums all sit in section 0, so asking for another section gives 0.
    EXPECT_EQ(model->itemNumberForSection(1), 0);
}

TEST_F(PhotoAlbumsViewModelTest, LookupsByIndexIdUniPathAndPath)
{
    // Names, ids and uniPaths are all different here ("A", 11, "Alpha"), so a lookup that compared
    // the wrong property would find nothing.
    model->parserPhotoLibraryData(library({album(QStringLiteral("A"), QStringLiteral("/ROOT__DIR/Alpha"), 1, {}, 11),
                                           album(QStringLiteral("B"), QStringLiteral("/ROOT__DIR/Beta"), 1, {}, 12)}));
    EXPECT_FALSE(model->itemForIndex(model->itemlist().size())) << "one past the end gives none";
    EXPECT_FALSE(model->itemForIndex(-1));
    ASSERT_TRUE(model->itemForIndex(1));
    EXPECT_EQ(model->itemForIndex(1)->zvfile()->name(), QStringLiteral("B"));
    EXPECT_EQ(model->itemForAlbumId(12), model->itemForIndex(1));
    // Letter case is ignored, so "alpha" finds "Alpha". The root still counts: the same folder
    // name under "/SDCARD__DIR" finds nothing. The lookup by path below also accepts a trailing
    // "/".
    EXPECT_EQ(model->itemForAlbumUniPath(QStringLiteral("/ROOT__DIR/alpha")), model->itemForIndex(0));
    EXPECT_FALSE(model->itemForAlbumUniPath(QStringLiteral("/SDCARD__DIR/Alpha")));
    EXPECT_EQ(model->albumByPath(QStringLiteral("/root__dir/beta/")), model->itemForIndex(1));
    EXPECT_EQ(model->indexSetForItem(model->itemForIndex(1)), IBSectionIndexSet(0, 1));
    // The result follows the order of the request, not of the list, and an index past the end is
    // skipped without leaving a null entry: asking for 1, 5 and 0 gives "B" and "A".
    EXPECT_EQ(
        namesOf(model->itemsForIndexSets({IBSectionIndexSet(0, 1), IBSectionIndexSet(0, 5), IBSectionIndexSet(0, 0)})),
        names({"B", "A"}));
}

// --- Adding and deleting albums ---------------------------------------------

struct AddAlbumCase
{
    const char *name;
    QString uniPath;
    bool added;
};

class AddAlbumTest : public PhotoAlbumsViewModelTest, public ::testing::WithParamInterface<AddAlbumCase>
{
};

TEST_P(AddAlbumTest, AnAlbumOfAListedUniPathIsNotAddedTwice)
{
    model->parserPhotoLibraryData(library({album(QStringLiteral("Trip"), QStringLiteral("/ROOT__DIR/Trip"))}));
    // The extra album is made outside the model, so it is a different object from the listed one
    // in every case. Only its uniPath can tell the model that the album is already there.
    const ZVPhotoAlbumViewModelPtr extra =
        ZVPhotoAlbumViewModel::initWithZVFileDataProvider(album(QStringLiteral("New"), GetParam().uniPath), &provider);
    model->addAlbum(extra);
    EXPECT_EQ(model->itemlist().size(), GetParam().added ? 2 : 1);
    // The count alone would not show which album was kept. When the uniPath is already listed, the
    // newcomer must have no index, so the album from the library is the one that stays.
    EXPECT_EQ(model->indexForItem(extra) >= 0, GetParam().added);
}

// The first three cases are the same path written differently, in case or with a trailing "/".
// "Trips" begins with "Trip" and must still be added, so comparing only the beginning of the path
// would fail.
INSTANTIATE_TEST_SUITE_P(UniPaths, AddAlbumTest,
                         ::testing::Values(AddAlbumCase{"Same", QStringLiteral("/ROOT__DIR/Trip"), false},
                                           AddAlbumCase{"OtherCase", QStringLiteral("/root__dir/TRIP"), false},
                                           AddAlbumCase{"TrailingSlash", QStringLiteral("/ROOT__DIR/Trip/"), false},
                                           AddAlbumCase{"Other", QStringLiteral("/ROOT__DIR/Trips"), true}),
                         testsupport::CaseName());

TEST_F(PhotoAlbumsViewModelTest, AddedAlbumsTakeTheirPlaceInTheFixedOrderAndTheSameObjectIsAddedOnce)
{
    model->parserPhotoLibraryData(library({album(QStringLiteral("Trip"), QStringLiteral("/ROOT__DIR/Trip"))}));
    const ZVPhotoAlbumViewModelPtr star = model->starAlbum();
    EXPECT_EQ(model->indexForItem(star), -1) << "made on request, not listed";
    // The star album is added after "Trip" but expected ahead of it, so adding has to sort the
    // list again. The second call passes the same object and must leave the list at two entries.
    model->addAlbum(star);
    model->addAlbum(star);
    EXPECT_EQ(namesOf(model->itemlist()), QStringList({VA::starAlbumName(), QStringLiteral("Trip")}));
}

TEST_F(PhotoAlbumsViewModelTest, DeletedAlbumsLeaveTheListEmptied)
{
    model->parserPhotoLibraryData(library({album(QStringLiteral("A"), QStringLiteral("/ROOT__DIR/A"), 2),
                                           album(QStringLiteral("B"), QStringLiteral("/ROOT__DIR/B"), 2),
                                           album(QStringLiteral("C"), QStringLiteral("/ROOT__DIR/C"), 2)}));
    // Both albums are held here before the deletion, because afterwards the list no longer gives
    // access to them and the test still has to look at their contents.
    const ZVPhotoAlbumViewModelPtr a = model->itemForIndex(0);
    const ZVPhotoAlbumViewModelPtr c = model->itemForIndex(2);
    // "C" is named by another model of the same uniPath.
    const ZVPhotoAlbumViewModelPtr otherC = ZVPhotoAlbumViewModel::initWithZVFileDataProvider(
        album(QStringLiteral("C2"), QStringLiteral("/ROOT__DIR/C")), &provider);
    // All the albums have the id 0, so "C" can only be matched through the uniPath it shares with
    // otherC. The checks below look at c, the album that was listed, and not at the object passed
    // in.
    model->deleteAlbums({a, otherC});
    EXPECT_EQ(namesOf(model->itemlist()), names({"B"}));
    EXPECT_TRUE(a->itemlist().isEmpty());
    EXPECT_TRUE(a->zvfile()->children().isEmpty());
    EXPECT_TRUE(c->itemlist().isEmpty());
}

// --- Change reports ----------------------------------------------------------

TEST_F(PhotoAlbumsViewModelTest, ChangeReportsAddOneAlbumPerNewFolderAndDropAlbumsTheyEmpty)
{
    model->parserPhotoLibraryData(library({album(QStringLiteral("Trip"), QStringLiteral("/ROOT__DIR/Trip"), 2),
                                           album(QStringLiteral("Home"), QStringLiteral("/ROOT__DIR/Home"), 1)}));
    const ZVFileList tripPhotos = model->itemForIndex(0)->zvfile()->children();

    // Two photos of one unlisted folder must make a single album, named after that folder and
    // given the group type passed as the last argument. The library began with 2 + 1 photos, so
    // the all-photos album now holds 5.
    model->addedZVFilesDeletedZVFilesWithGroupType(
        {photo(QStringLiteral("/ROOT__DIR/New/1.jpg")), photo(QStringLiteral("/ROOT__DIR/New/2.jpg"))}, {}, 1);
    ASSERT_EQ(namesOf(model->itemlist()), names({"Trip", "Home", "New"}));
    const ZVPhotoAlbumViewModelPtr added = model->itemlist().last();
    EXPECT_EQ(added->itemlist().size(), 2);
    EXPECT_EQ(added->groupType(), 1);
    EXPECT_EQ(model->entireAlbum()->itemlist().size(), 5);

    // A later report into the same folder finds the album it made.
    model->addedZVFilesDeletedZVFiles({photo(QStringLiteral("/ROOT__DIR/New/3.jpg"))}, {});
    ASSERT_EQ(namesOf(model->itemlist()), names({"Trip", "Home", "New"}));
    EXPECT_EQ(model->itemlist().last()->itemlist().size(), 3);

    // Deleting every photo of "Trip" takes the album out.
    model->addedZVFilesDeletedZVFiles(
        {}, {photo(QStringLiteral("/ROOT__DIR/Trip/0.jpg")), photo(QStringLiteral("/ROOT__DIR/Trip/1.jpg"))});
    EXPECT_EQ(namesOf(model->itemlist()), names({"Home", "New"}));
    EXPECT_EQ(model->entireAlbum()->itemlist().size(), 4);
}

// --- Albums made for the video page and the import ---------------------------

TEST_F(PhotoAlbumsViewModelTest, FromMacAlbumIsListedOnceAndCarriesItsComputerFolder)
{
    model->parserPhotoLibraryData(library({album(QStringLiteral("Trip"), QStringLiteral("/ROOT__DIR/Trip"))}));
    // The first call makes the album and lists it; the second must return that same object. The
    // list therefore ends with two entries, "Trip" and this one.
    const ZVPhotoAlbumViewModelPtr first = model->fromMacAlbumUsedInVideo(false);
    const ZVPhotoAlbumViewModelPtr second = model->fromMacAlbumUsedInVideo(false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(model->itemlist().count(first), 1);
    EXPECT_EQ(model->itemlist().size(), 2);
    EXPECT_EQ(first->albumId(), ZVPhotoAlbumsViewModel::FromMacAlbumId);
    EXPECT_EQ(first->zvfile()->uniPath(), provider.fromMacDirWithIncludedSDCard(false));
    // Only the end of the folder is compared, since the part before it depends on the computer the
    // test runs on.
    EXPECT_TRUE(first->zvfile()->localAbsPath().endsWith(QStringLiteral("/DCIM___FromMac/")))
        << first->zvfile()->localAbsPath().toStdString();
}

TEST_F(PhotoAlbumsViewModelTest, RecycleBinTakesThePhotosOfItsAlbumsOnly)
{
    auto binAlbum = album(QStringLiteral("Bin"), VA::garbageAlbumUniPath(), 2);
    ZVFileListMap bin = library({binAlbum});
    // The photo list now has 3 entries while the album has 2 children. A count of 2 below shows
    // that the photos were taken from the album and not from the photo list.
    bin[ZVPhotoLibraryPhotosKey] << photo(QStringLiteral("/ROOT__DIR/Loose/1.jpg"));
    const ZVPhotoAlbumViewModelPtr garbage = model->getGarbageAlbumWithPhotoLibraryData(bin);
    ASSERT_TRUE(garbage);
    EXPECT_EQ(garbage, model->garbageAlbum());
    EXPECT_EQ(garbage->itemlist().size(), 2);
    EXPECT_EQ(garbage->sortType(), 3);
    EXPECT_EQ(garbage->groupType(), 1);
}

// --- The photo usage report --------------------------------------------------

class PhotoUsageReportTest : public PhotoAlbumsViewModelTest
{
protected:
    // The steps have an order: the addresses are replaced before anything can be reported, then
    // the earlier report and its stored values are cleared, and only then is the number of
    // existing records taken.
    void SetUp() override
    {
        // A local address that is never contacted: events only wait in the list.
        FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), QStringLiteral("http://127.0.0.1:9/feedback/"));
        FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"), QStringLiteral("http://127.0.0.1:9/apptracker"));
        // A run of its own: no report made yet, nothing stored from one. The
        // usage log keeps the records other tests made in this process, so
        // only records added from here on count.
        ZVPhotoAlbumsViewModel::forgetPhotoUsageReport();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        for (const QString &key : {ZVPhotoAlbumsViewModel::PhotoNumKey, ZVPhotoAlbumsViewModel::PhotoSizeKey,
                                   ZVPhotoAlbumsViewModel::SyncOpenKey})
            defaults.removeObjectForKey(key);
        eventsBefore = allUsageEvents().size();
        macUUID = ZVSyncMacDevice::sharedInstance()->deviceUUID();
    }
    // Both devices are shared by the whole process, so they are put back here, where it also
    // happens after a failed assertion. The simulated phone is a local of the test and is gone by
    // now, so its client must not stay set.
    void TearDown() override
    {
        ZVSyncMacDevice::sharedInstance()->setDeviceUUID(macUUID);
        ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);
    }
    // The photo usage records this test added.
    QList<QVariantMap> usageEvents() const { return allUsageEvents().mid(eventsBefore); }
    static QList<QVariantMap> allUsageEvents()
    {
        QList<QVariantMap> result;
        // The event list is read from its file, so pending writes have to finish first or a record
        // made a moment ago could be missing. A file that cannot be read gives an empty list.
        FRLog::sharedReporter()->waitForEventListWrites();
        const QVariantList list =
            platform::PropertyList::readFile(FRLog::sharedReporter()->eventsFilePath()).value_or(QVariant()).toList();
        for (const QVariant &entry : list) {
            const QVariantMap record = entry.toMap();
            if (record.value(QStringLiteral("event_id")).toString() == ZVPhotoAlbumsViewModel::PhotoUsageEventId)
                result << record.value(QStringLiteral("event_data")).toMap();
        }
        return result;
    }
    QString macUUID;
    qsizetype eventsBefore = 0;
};

TEST_F(PhotoUsageReportTest, OnlyTheFirstParseWithBothSidesKnownReportsAndStoresTheValues)
{
    ZVSyncMacDevice::sharedInstance()->setDeviceUUID(QStringLiteral("Mac"));
    ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);
    model->parserPhotoLibraryData(library({album(QStringLiteral("Trip"), QStringLiteral("/ROOT__DIR/Trip"), 2)}));
    // This parse must also not use up the run's single report, or the one made after the phone is
    // known would find nothing left to send.
    EXPECT_TRUE(usageEvents().isEmpty()) << "no phone known yet: no report";

    testsupport::SimulatedPhone phone;
    ZVSyncPhoneDevice::sharedInstance()->setClient(phone.client());
    // The phone is known once its device information is read.
    phone.client()->updateDeviceInfoWithCallback([](const QVariantMap &, const platform::Error &) {});
    // Reading the device information may finish later, and the callback above does nothing, so the
    // test polls for the result. Parsing before the phone has its UUID would repeat the case
    // without a phone.
    ASSERT_TRUE(testsupport::waitFor([] { return !ZVSyncPhoneDevice::sharedInstance()->deviceUUID().isEmpty(); }));
    auto big = album(QStringLiteral("Trip"), QStringLiteral("/ROOT__DIR/Trip"), 3);
    // Three photos of 1048576 bytes make 3145728 bytes, which divided by 1048576 is reported as
    // the text "3.00". The children are shared with the library's photo list, so the sizes count
    // there too.
    for (const ZVFilePtr &child : big->children())
        child->setSize(1048576);
    model->parserPhotoLibraryData(library({big}));
    const QList<QVariantMap> events = usageEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().value(ZVPhotoAlbumsViewModel::PhotoNumKey).toLongLong(), 3);
    EXPECT_EQ(events.first().value(ZVPhotoAlbumsViewModel::PhotoSizeKey).toString(), QStringLiteral("3.00"));
    EXPECT_EQ(events.first().value(ZVPhotoAlbumsViewModel::SyncOpenKey).toLongLong(), 0);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey(ZVPhotoAlbumsViewModel::PhotoNumKey), 3);
    EXPECT_EQ(defaults.stringForKey(ZVPhotoAlbumsViewModel::PhotoSizeKey), QStringLiteral("3.00"));
    EXPECT_EQ(defaults.integerForKey(ZVPhotoAlbumsViewModel::SyncOpenKey), 0);

    // Later parses of the run report nothing, whatever changed.
    model->parserPhotoLibraryData(library({album(QStringLiteral("Trip"), QStringLiteral("/ROOT__DIR/Trip"), 5)}));
    EXPECT_EQ(usageEvents().size(), 1);
    // The library now has 5 photos, yet the stored number stays 3: later parses neither report nor
    // overwrite the stored values.
    EXPECT_EQ(defaults.integerForKey(ZVPhotoAlbumsViewModel::PhotoNumKey), 3);
}

} // namespace
