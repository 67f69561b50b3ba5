// The album contents model: creation, the operations that change its items
// (each leaves the items as models of the album file's children, in sort
// order, with groups to match), the grid's questions by section and index,
// and the album's own path, name and mark file.

#include "app/photos/PhotoAlbumTestSupport.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVPhotoDataProvider.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using namespace photoalbumtest;

// Builds a date in March 2026, so a larger day means a newer file and the tests can state the sort
// order by day alone: at(9) is 9 March, 12:00 UTC, and sorts ahead of at(5). The day must lie in 1
// to 31, otherwise the date is invalid.
QDateTime at(int day, int hour = 12)
{
    // The fixed UTC spec keeps the moment the same on every machine. Noon also stays on the same
    // calendar day when it is shown in any zone from UTC-12 to just below UTC+12.
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0), Qt::UTC);
}

// Takes a full path and leaves uniPath unset, which the video album tests rely on: their files can
// be told apart by path or by object, not by uniPath.
ZVVideoFilePtr video(const QString &path, const QDateTime &created, double duration = 1)
{
    auto file = std::make_shared<ZVVideoFile>(path);
    file->setCreatedDate(created);
    file->setDuration(duration);
    return file;
}

// Returns a new object on each call, so models built in the same test do not share children. It
// sets no local folder; tests about local paths or the mark file have to add one themselves.
ZVImageAlbumPtr cameraAlbum()
{
    auto album = std::make_shared<ZVImageAlbum>(CameraPath);
    album->setUniPath(CameraUni);
    album->setAlbumId(7);
    return album;
}

// What every change operation promises: the items are models of exactly the
// album file's children, newest first when sorted by date added, and the
// groups match the group type.
void expectInvariant(const ZVPhotoAlbumViewModel &album)
{
    const ZVFileList children = album.zvfile()->children();
    QList<ZVFile *> childObjects;
    // Raw pointers make the comparison one of identity. A child and an item that merely have the
    // same name or path count as different.
    for (const ZVFilePtr &child : children)
        childObjects << child.get();
    QList<ZVFile *> itemObjects;
    for (const ZVViewModelPtr &item : album.itemlist())
        itemObjects << item->zvfile().get();
    // The sets compare membership without order; the order is checked further down, and only for
    // the sort by date added.
    EXPECT_EQ(QSet<ZVFile *>(itemObjects.begin(), itemObjects.end()),
              QSet<ZVFile *>(childObjects.begin(), childObjects.end()));
    // Sets hide duplicates, so the sizes are compared too. Items {a, a} against children {a} give
    // equal sets but sizes 2 and 1. A list that may rightly hold an item twice, as in the video
    // album test, therefore cannot be passed to this function.
    EXPECT_EQ(itemObjects.size(), childObjects.size());
    if (album.sortType() == ZVPhotoAlbumViewModel::SortAddedDate) {
        // Starting at 1 lets empty and one-item lists pass without an index out of range. Equal
        // dates are accepted, since nothing here fixes the order of ties.
        for (qsizetype i = 1; i < album.itemlist().size(); ++i)
            EXPECT_GE(album.itemlist().at(i - 1)->createdDate(), album.itemlist().at(i)->createdDate());
        // The child list has to follow the same order as the items, because callers may read the
        // photos from either one.
        for (qsizetype i = 1; i < children.size(); ++i)
            EXPECT_GE(children.at(i - 1)->createdDate(), children.at(i)->createdDate());
    }
    if (album.groupType() == ZVPhotoAlbumViewModel::GroupNone) {
        // An ungrouped album has no group list at all, which differs from a grouped album without
        // items: that one has a list that is empty.
        EXPECT_FALSE(album.grouplist().has_value());
    } else {
        // Guards the dereference below. ASSERT leaves just this helper, so the calling test still
        // runs on after a failure.
        ASSERT_TRUE(album.grouplist().has_value());
        qint64 grouped = 0;
        // The group sizes must add up to the item count, so an item lost from the groups or
        // counted in two of them shows up. Which item sits in which group is left to the
        // individual tests.
        for (const ZVPhotoTimeGroupModelPtr &group : *album.grouplist())
            grouped += group->itemNumber();
        EXPECT_EQ(grouped, album.totalItemNumber());
    }
}

// Language and clock are set through static calls and so outlive a test. SetUp pins both before a
// model is built, and TearDown hands them back. The parameterised suite below derives from this
// class to get the same conditions.
class PhotoAlbumViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The section titles are compared with English month names such as "March", so the result
        // must not depend on the language of the machine.
        platform::Localization::setLanguage(QStringLiteral("en"));
        // "Now" becomes 20 March 2026, later than the photo dates in these tests, so no photo lies
        // in the future and the current year is known.
        platform::Clock::setOverride([] { return QDateTime(QDate(2026, 3, 20), QTime(12, 0), Qt::UTC); });
    }
    void TearDown() override
    {
        // Passing an empty function drops the lambda set in SetUp, so later tests in the same
        // process do not keep running on the pinned time.
        platform::Clock::setOverride({});
        platform::Localization::setLanguage(QString());
    }
};

// ------------------------------------------------------------ creation

TEST_F(PhotoAlbumViewModelTest, NewModelStartsEmptyUngroupedAndEmptiesTheAlbumFilesChildren)
{
    auto file = cameraAlbum();
    // The file gets two children before the model exists, so that the emptying is visible. Code
    // that still needs the children of an album file has to read them before it creates a model
    // for it.
    file->setChildren({photo(QStringLiteral("a.jpg"), at(1)), photo(QStringLiteral("b.jpg"), at(2))});
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(file, nullptr);
    EXPECT_TRUE(album->itemlist().isEmpty());
    EXPECT_TRUE(file->children().isEmpty());
    EXPECT_EQ(album->groupType(), 0);
    EXPECT_EQ(album->sortType(), 0);
    EXPECT_FALSE(album->grouplist().has_value());
    EXPECT_TRUE(album->pathDict().isEmpty());
    EXPECT_FALSE(album->inSDCard());

    // With a group type given at creation the group list exists from the start, though it has no
    // groups yet.
    const auto grouped = ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(cameraAlbum(), nullptr, 2);
    EXPECT_EQ(grouped->groupType(), 2);
    ASSERT_TRUE(grouped->grouplist().has_value());
    EXPECT_TRUE(grouped->grouplist()->isEmpty());
}

TEST_F(PhotoAlbumViewModelTest, ProviderDecidesTheClientAndUnknownProvidersGiveNoModel)
{
    ZVPhotoLocalDataProvider local;
    ZVPhotoPhoneDataProvider phone;
    // A plain base-class provider is neither the local nor the phone kind, so no client can be
    // chosen and the result is a null model. Callers have to check for that.
    ZVPhotoDataProvider other;
    const auto fromLocal = ZVPhotoAlbumViewModel::initWithZVFileDataProvider(cameraAlbum(), &local);
    ASSERT_TRUE(fromLocal);
    EXPECT_EQ(fromLocal->client(), nullptr);
    // A phone provider without a client still gives a model; the kind of provider decides, not
    // whether a phone is attached.
    EXPECT_TRUE(ZVPhotoAlbumViewModel::initWithZVFileDataProvider(cameraAlbum(), &phone));
    EXPECT_FALSE(ZVPhotoAlbumViewModel::initWithZVFileDataProvider(cameraAlbum(), &other));
    EXPECT_FALSE(ZVPhotoAlbumViewModel::initWithZVFileDataProvider(cameraAlbum(), nullptr));
}

TEST_F(PhotoAlbumViewModelTest, AlbumsOnThePhonesCardAreToldApart)
{
    testsupport::SimulatedPhone phone;
    ZVDeviceClient *client = phone.client();
    // Builds a new album and model for each question, so no answer can be carried over from before
    // the card was put in.
    const auto inSDCard = [client](const QString &path, const QString &uniPath = QString()) {
        auto file = std::make_shared<ZVImageAlbum>(path);
        file->setUniPath(uniPath);
        return ZVPhotoAlbumViewModel::initWithZVFileWithClient(file, client)->inSDCard();
    };
    // Without a card: an album outside the storage of the root folder lies on
    // removable storage; the albums that are no folder of their own never do.
    EXPECT_FALSE(inSDCard(QStringLiteral("/storage/emulated/0/DCIM/Camera")));
    EXPECT_TRUE(inSDCard(QStringLiteral("/storage/1A2B-3C4D/DCIM/Camera")));
    EXPECT_FALSE(inSDCard(QStringLiteral("PhotoAlbumScreenshot")));
    EXPECT_FALSE(inSDCard(QStringLiteral("Panorama"), ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath()));
    // Without a client the answer is false, even for a path on the same volume that counted as
    // removable above.
    EXPECT_FALSE(ZVPhotoAlbumViewModel::initWithZVFileWithClient(
                     std::make_shared<ZVImageAlbum>(QStringLiteral("/storage/1A2B-3C4D/DCIM")), nullptr)
                     ->inSDCard());

    // Once the phone reports a card, the test is whether the path lies on that card.
    // "/storage/sdcard1" itself and folders below it count, while
    // "/storage/1A2B-3C4D/DCIM/Camera", true a moment ago, is now false.
    phone.folder().setSDCardPresent(true);
    EXPECT_TRUE(inSDCard(QStringLiteral("/storage/sdcard1/DCIM/Camera")));
    EXPECT_TRUE(inSDCard(QStringLiteral("/storage/sdcard1")));
    EXPECT_FALSE(inSDCard(QStringLiteral("/storage/emulated/0/DCIM/Camera")));
    EXPECT_FALSE(inSDCard(QStringLiteral("/storage/1A2B-3C4D/DCIM/Camera")));

    // The phone provider hands its client to the model.
    ZVPhotoPhoneDataProvider provider;
    // The client is set before the model is created, because the model is given it at creation.
    provider.setClient(client);
    const auto fromPhone = ZVPhotoAlbumViewModel::initWithZVFileDataProvider(cameraAlbum(), &provider);
    ASSERT_TRUE(fromPhone);
    EXPECT_EQ(fromPhone->client(), client);
}

// ------------------------------------------------------------ changes

TEST_F(PhotoAlbumViewModelTest, SetItemsReplacesEverythingSortsNewestFirstAndCountsSizes)
{
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(cameraAlbum(), nullptr);
    // The items go in as days 1, 9 and 5 and must come out as 9, 5, 1. Their sizes add up to 100 +
    // 20 + 3 = 123.
    album->setItems({model(photo(QStringLiteral("old.jpg"), at(1), 100)),
                     model(photo(QStringLiteral("new.jpg"), at(9), 20)),
                     model(photo(QStringLiteral("mid.jpg"), at(5), 3))});
    EXPECT_EQ(names(album->itemlist()), S({"new.jpg", "mid.jpg", "old.jpg"}));
    EXPECT_EQ(names(album->zvfile()->children()), S({"new.jpg", "mid.jpg", "old.jpg"}));
    EXPECT_EQ(album->totalItemSize(), 123);
    QStringList enumerated;
    for (const ZVViewModelPtr &item : *album)
        enumerated << item->zvfile()->name();
    EXPECT_EQ(enumerated, names(album->itemlist()));
    // The lookup key is the uniPath of the photo, not its path on the phone.
    EXPECT_EQ(album->itemForPath(CameraUni + QStringLiteral("mid.jpg")), album->itemlist().at(1));
    expectInvariant(*album);

    album->setItems({model(photo(QStringLiteral("only.jpg"), at(2), 7))});
    EXPECT_EQ(names(album->itemlist()), S({"only.jpg"}));
    // The size is 7 and not 130: a second setItems counts afresh instead of adding to the old
    // total.
    EXPECT_EQ(album->totalItemSize(), 7);
    expectInvariant(*album);
}

TEST_F(PhotoAlbumViewModelTest, SetItemsOnAModelWithoutAFileGivesItAnAlbum)
{
    // With a null file there is no child list to fill, so setItems has to create an album file
    // first; the items and children then agree as usual.
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(nullptr, nullptr);
    album->setItems({model(photo(QStringLiteral("a.jpg"), at(1)))});
    ASSERT_TRUE(album->zvfile());
    EXPECT_EQ(album->zvfile()->children().size(), 1);
    expectInvariant(*album);
}

TEST_F(PhotoAlbumViewModelTest, AddingAPhotoWithAUniPathAlreadyThereReplacesTheOldItemOnce)
{
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(cameraAlbum(), nullptr);
    const ZVViewModelPtr first = model(photo(QStringLiteral("a.jpg"), at(1)));
    const ZVViewModelPtr other = model(photo(QStringLiteral("b.jpg"), at(3)));
    album->setItems({first, other});

    // Another object for the same photo (same uniPath) takes the old one's place.
    const ZVViewModelPtr again = model(photo(QStringLiteral("a.jpg"), at(5)));
    album->addItems({again});
    EXPECT_EQ(names(album->itemlist()), S({"a.jpg", "b.jpg"}));
    // The names alone could not tell the old object from the new one, so the pointers are
    // compared.
    EXPECT_EQ(album->itemlist().first(), again);
    EXPECT_FALSE(album->itemlist().contains(first));
    EXPECT_EQ(album->zvfile()->children().size(), 2);
    expectInvariant(*album);

    // The same object twice leaves one entry.
    album->addItems({other, other});
    EXPECT_EQ(album->itemlist().count(other), 1);
    EXPECT_EQ(album->totalItemNumber(), 2);
    expectInvariant(*album);

    // A new photo joins in its place in the order.
    album->addItems({model(photo(QStringLiteral("c.jpg"), at(4)))});
    EXPECT_EQ(names(album->itemlist()), S({"a.jpg", "c.jpg", "b.jpg"}));
    expectInvariant(*album);
}

TEST_F(PhotoAlbumViewModelTest, AddingToAVideoAlbumAppendsEveryItemAndMatchesChildrenByPath)
{
    auto file = std::make_shared<ZVVideoAlbum>(QStringLiteral("/storage/emulated/0/Movies"));
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(file, nullptr);
    const ZVViewModelPtr clip = model(video(QStringLiteral("/storage/emulated/0/Movies/a.mp4"), at(1)));
    // Videos have no uniPath: matching them by it would merge them all.
    const ZVViewModelPtr other = model(video(QStringLiteral("/storage/emulated/0/Movies/b.mp4"), at(2)));
    album->addItems({clip, other});
    EXPECT_EQ(names(album->itemlist()), S({"b.mp4", "a.mp4"}));
    album->addItems({clip});
    // Unlike a photo album, a video album keeps the repeated item: three items stand against two
    // children. That breaks the rule of expectInvariant, which is why it is not called here.
    EXPECT_EQ(album->itemlist().count(clip), 2);
    // The child list holds each file once: the child with the same path was replaced.
    EXPECT_EQ(names(file->children()), S({"b.mp4", "a.mp4"}));
}

TEST_F(PhotoAlbumViewModelTest, DeleteItemsRemovesByObjectOrByUniPathAndRegroups)
{
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(cameraAlbum(), nullptr, 2);
    const ZVViewModelPtr a = model(photo(QStringLiteral("a.jpg"), at(1)));
    const ZVViewModelPtr b = model(photo(QStringLiteral("b.jpg"), at(2)));
    // This photo is from January 2025 while a and b are from March 2026, so the month groups are
    // {b, a} and {c}, the two sections asserted below.
    const ZVViewModelPtr c = model(photo(QStringLiteral("c.jpg"), QDateTime(QDate(2025, 1, 1), QTime(9, 0))));
    album->setItems({a, b, c});
    ASSERT_EQ(album->sectionNumber(), 2);

    // A different object of the same photo finds it by uniPath.
    album->deleteItems({a, model(photo(QStringLiteral("c.jpg"), at(3)))});
    EXPECT_EQ(names(album->itemlist()), S({"b.jpg"}));
    EXPECT_EQ(names(album->zvfile()->children()), S({"b.jpg"}));
    // Removing c.jpg leaves its month without items, and the empty section goes with it.
    EXPECT_EQ(album->sectionNumber(), 1);
    expectInvariant(*album);
    // The path index still names the deleted items until a lookup notices.
    EXPECT_FALSE(album->itemForPath(CameraUni + QStringLiteral("a.jpg")));
    EXPECT_EQ(album->itemForPath(CameraUni + QStringLiteral("b.jpg")), b);
}

TEST_F(PhotoAlbumViewModelTest, DeletingFromAVideoAlbumLooksAtEveryItem)
{
    auto file = std::make_shared<ZVVideoAlbum>(QStringLiteral("/storage/emulated/0/Movies"));
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(file, nullptr, 2);
    const ZVViewModelPtr a = model(video(QStringLiteral("/storage/emulated/0/Movies/a.mp4"), at(1)));
    const ZVViewModelPtr b = model(video(QStringLiteral("/storage/emulated/0/Movies/b.mp4"), at(2)));
    const ZVViewModelPtr c = model(video(QStringLiteral("/storage/emulated/0/Movies/c.mp4"), at(3)));
    album->setItems({a, b, c});
    // A model that is not in the list stands first; the items after it still go.
    const ZVViewModelPtr stranger = model(video(QStringLiteral("/storage/emulated/0/Movies/x.mp4"), at(4)));
    album->deleteItems({stranger, a, c});
    EXPECT_EQ(names(album->itemlist()), S({"b.mp4"}));
    EXPECT_EQ(names(file->children()), S({"b.mp4"}));
    ASSERT_TRUE(album->grouplist().has_value());
    EXPECT_EQ(album->itemNumberForSection(0), 1);
}

TEST_F(PhotoAlbumViewModelTest, DeleteZVFileRemovesTheChildAndItsItemAndLowersTheSize)
{
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(cameraAlbum(), nullptr);
    album->setItems(
        {model(photo(QStringLiteral("a.jpg"), at(1), 40)), model(photo(QStringLiteral("b.jpg"), at(2), 2))});
    // Found by path, with a trailing "/" on the caller's side.
    album->deleteZVFile(ZVFile::fileWithPath(CameraPath + QStringLiteral("/a.jpg/")));
    EXPECT_EQ(names(album->itemlist()), S({"b.jpg"}));
    EXPECT_EQ(album->totalItemSize(), 2);
    expectInvariant(*album);
    // A path that no child has is accepted quietly and leaves the list as it was.
    album->deleteZVFile(ZVFile::fileWithPath(CameraPath + QStringLiteral("/none.jpg")));
    EXPECT_EQ(album->totalItemNumber(), 1);
}

// Files are named below "/storage/emulated/0/".
struct ChangeCase
{
    const char *what;
    const char *albumPath;
    Texts present;
    Texts added;
    Texts deleted;
    Texts expected; // names, newest first
    // True when the item list afterwards differs from the one before. Models are compared as
    // objects, so new models for the same photos count as a change even though the names are
    // equal.
    bool rebuilt;
};

class ChangeReportTest : public PhotoAlbumViewModelTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(ChangeReportTest, AppliesTheFilesOfTheAlbumsFolder)
{
    const ChangeCase &c = GetParam();
    auto file = std::make_shared<ZVImageAlbum>(QString::fromUtf8(c.albumPath));
    const QString root = QStringLiteral("/storage/emulated/0/");
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(file, nullptr);
    // Dates follow the name's digit, so the order is known.
    const auto make = [&root](const QString &relative) {
        const QString path = root + relative;
        // The fifth character from the end is the one before ".jpg": "a1.jpg" gives 1 and so 1
        // March, "s3.jpg" gives 3 March. Another kind of name would give -1 and an invalid date.
        const int day = path.at(path.size() - 5).digitValue();
        // Each call makes a new file without a uniPath, so a reported file that is already in the
        // album can be recognised by its path but not by identity.
        auto photoFile = std::make_shared<ZVImageFile>(path);
        photoFile->setCreatedDate(at(day));
        return photoFile;
    };
    ZVViewModelList items;
    for (const QString &path : c.present.list)
        items << model(make(path));
    album->setItems(items);
    // The copy keeps the old models alive during the change. A new model therefore cannot end up
    // at the address of a freed one and pass for unchanged.
    const ZVViewModelList before = album->itemlist();

    ZVFileList added;
    ZVFileList deleted;
    for (const QString &path : c.added.list)
        added << make(path);
    for (const QString &path : c.deleted.list)
        deleted << make(path);
    album->addedZVFilesDeletedZVFiles(added, deleted);

    EXPECT_EQ(names(album->itemlist()), c.expected.list) << c.what;
    EXPECT_EQ(album->itemlist() != before, c.rebuilt) << c.what;
    expectInvariant(*album);
}

// Two cases use names on purpose. In "another folder", the deleted Screenshots/a1.jpg has the same
// file name as the album's own a1.jpg, so matching by name alone would remove the wrong photo.
// Some album paths end in "/" to show that the slash makes no difference. The last case expects
// new models even from an empty report.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeReportTest,
    ::testing::Values(
        ChangeCase{"a new file of the folder joins",
                   "/storage/emulated/0/DCIM/Camera",
                   {"DCIM/Camera/a1.jpg"},
                   {"DCIM/Camera/b2.jpg"},
                   {},
                   {"b2.jpg", "a1.jpg"},
                   true},
        ChangeCase{"a file of another folder is ignored",
                   "/storage/emulated/0/DCIM/Camera",
                   {"DCIM/Camera/a1.jpg"},
                   {"Pictures/Screenshots/s3.jpg"},
                   {"Pictures/Screenshots/a1.jpg"},
                   {"a1.jpg"},
                   false},
        ChangeCase{"a deleted file leaves",
                   "/storage/emulated/0/DCIM/Camera",
                   {"DCIM/Camera/a1.jpg", "DCIM/Camera/b2.jpg"},
                   {},
                   {"DCIM/Camera/a1.jpg"},
                   {"b2.jpg"},
                   true},
        ChangeCase{"a file already there is replaced, not doubled",
                   "/storage/emulated/0/DCIM/Camera/",
                   {"DCIM/Camera/a1.jpg"},
                   {"DCIM/Camera/a1.jpg"},
                   {},
                   {"a1.jpg"},
                   true},
        ChangeCase{"an empty report changes nothing",
                   "/storage/emulated/0/DCIM/Camera",
                   {"DCIM/Camera/a1.jpg"},
                   {},
                   {},
                   {"a1.jpg"},
                   false},
        ChangeCase{"all photos takes files of every folder",
                   "AllPhotos",
                   {"DCIM/Camera/a1.jpg"},
                   {"Pictures/Screenshots/s3.jpg"},
                   {},
                   {"s3.jpg", "a1.jpg"},
                   true},
        ChangeCase{"all photos always rebuilds", "AllPhotos/", {"DCIM/Camera/a1.jpg"}, {}, {}, {"a1.jpg"}, true}),
    testsupport::CaseName());

TEST_F(PhotoAlbumViewModelTest, MovedItemsGetTheTargetFoldersPathsJoinedWithOneSlash)
{
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(cameraAlbum(), nullptr);
    auto file = photo(QStringLiteral("a.jpg"), at(1));
    file->setLocalAbsPath(QStringLiteral("/home/u/Library/DCIM/Camera/a.jpg"));
    const ZVViewModelPtr item = model(file);
    album->setItems({item});
    // One target ends in "/" and the other does not; both results must have a single slash before
    // a.jpg.
    album->updatePathsOfItemsUniPathLocalAbsPath({item}, QStringLiteral("/ROOT__DIR/DCIM/Trip/"),
                                                 QStringLiteral("/home/u/Library/DCIM/Trip"));
    EXPECT_EQ(file->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Trip/a.jpg"));
    EXPECT_EQ(file->localAbsPath(), QStringLiteral("/home/u/Library/DCIM/Trip/a.jpg"));
    // The model's own path and the order stay.
    EXPECT_EQ(item->path(), CameraPath + QStringLiteral("/a.jpg"));
}

TEST_F(PhotoAlbumViewModelTest, MovedIntoTheRecycleBinKeepsTheUniPathUnderItsTwoFolders)
{
    auto bin = std::make_shared<ZVImageAlbum>(QStringLiteral("RecycleBin"));
    // The bin is given its special uniPath, and its local folder is the base for the new place of
    // the photo. The two target arguments further down can therefore stay empty.
    bin->setUniPath(ZVImageAlbumVirtualAlbum::garbageAlbumUniPath());
    bin->setLocalAbsPath(QStringLiteral("/home/u/Library/.bin"));
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(bin, nullptr);
    auto file = photo(QStringLiteral("a.jpg"), at(1));
    file->setLocalAbsPath(QStringLiteral("/home/u/Library/DCIM/Camera/a.jpg"));
    const ZVViewModelPtr item = model(file);
    album->setItems({item});
    album->updatePathsOfItemsUniPathLocalAbsPath({item}, QString(), QString());
    EXPECT_EQ(file->uniPath(), CameraUni + QStringLiteral("a.jpg"));
    // The folders DCIM and Camera are repeated below the bin's local folder. Together with the
    // unchanged uniPath this keeps the place the photo came from.
    EXPECT_EQ(file->localAbsPath(), QStringLiteral("/home/u/Library/.bin/DCIM/Camera/a.jpg"));
}

TEST_F(PhotoAlbumViewModelTest, RemoveAllObjectsEmptiesItemsGroupsAndIndexButKeepsChildren)
{
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(cameraAlbum(), nullptr, 1);
    album->setItems({model(photo(QStringLiteral("a.jpg"), at(1), 5))});
    album->removeAllObjects();
    EXPECT_TRUE(album->itemlist().isEmpty());
    // The group list is gone although the group type is still set, so the usual match between type
    // and groups does not hold after this call.
    EXPECT_FALSE(album->grouplist().has_value());
    EXPECT_TRUE(album->pathDict().isEmpty());
    EXPECT_EQ(album->zvfile()->children().size(), 1);
    // The size still counts the removed item, in line with the children that stay; code that shows
    // totals cannot take it as zero here.
    EXPECT_EQ(album->totalItemSize(), 5);
}

// ------------------------------------------------------------ questions

TEST_F(PhotoAlbumViewModelTest, UngroupedAlbumAnswersByItemIndexWhateverTheSection)
{
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(cameraAlbum(), nullptr);
    const ZVViewModelPtr a = model(photo(QStringLiteral("a.jpg"), at(3)));
    const ZVViewModelPtr b = model(photo(QStringLiteral("b.jpg"), at(2)));
    album->setItems({a, b});
    EXPECT_EQ(album->sectionNumber(), 0);
    // Without groups the section number is ignored: section 5 reports both items, though the album
    // claims to have 0 sections.
    EXPECT_EQ(album->itemNumberForSection(5), 2);
    EXPECT_EQ(album->itemForSectionAndIndex(9, 1), b);
    EXPECT_EQ(album->titleLabelForSection(0), QStringLiteral(""));
    // QString treats a null and an empty string as equal, so the comparison above would pass for
    // both. This line pins down that the title is empty but not null.
    EXPECT_FALSE(album->titleLabelForSection(0).isNull());
    // The answer follows the order of the request: {3, 1} gives b, {0, 7} is past the end and is
    // skipped, {0, 0} gives a.
    EXPECT_EQ(album->itemsForIndexSets({{3, 1}, {0, 7}, {0, 0}}), ZVViewModelList({b, a}));
    EXPECT_EQ(album->indexSetForItem(b), IBSectionIndexSet(0, 1));
    // Another model of the same photo is found by its uniPath.
    EXPECT_EQ(album->indexSetForItem(model(photo(QStringLiteral("b.jpg"), at(1)))), IBSectionIndexSet(0, 1));
    EXPECT_FALSE(album->indexSetForItem(model(photo(QStringLiteral("z.jpg"), at(1)))).has_value());
    // A slash at the end is ignored, but upper and lower case are told apart, as the next check
    // shows.
    EXPECT_TRUE(album->containsFilePath(CameraPath + QStringLiteral("/a.jpg/")));
    EXPECT_FALSE(album->containsFilePath(CameraPath + QStringLiteral("/A.jpg")));
}

TEST_F(PhotoAlbumViewModelTest, GroupedAlbumAnswersBySectionAndIndex)
{
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(cameraAlbum(), nullptr, 2);
    const ZVViewModelPtr march = model(photo(QStringLiteral("m.jpg"), at(3)));
    const ZVViewModelPtr january = model(photo(QStringLiteral("j.jpg"), QDateTime(QDate(2026, 1, 5), QTime(9, 0))));
    const ZVViewModelPtr january2 = model(photo(QStringLiteral("k.jpg"), QDateTime(QDate(2026, 1, 4), QTime(9, 0))));
    // Sorted by date this becomes m (3 March), j (5 January), k (4 January), which makes section 0
    // {m} and section 1 {j, k}. The later answers by section and index rest on this layout.
    album->setItems({january, march, january2});
    ASSERT_EQ(album->sectionNumber(), 2);
    EXPECT_EQ(album->titleLabelForSection(0), QStringLiteral("March"));
    EXPECT_EQ(album->titleLabelForSection(1), QStringLiteral("January"));
    EXPECT_EQ(album->titleLabelForSection(2), QStringLiteral(""));
    EXPECT_EQ(album->itemNumberForSection(1), 2);
    EXPECT_EQ(album->itemForSectionAndIndex(1, 1), january2);
    // Both kinds of bad request are skipped without a gap in the result: index 5 in a section of
    // two items, and section 4 of an album with two sections.
    EXPECT_EQ(album->itemsForIndexSets({{1, 0}, {0, 0}, {1, 5}, {4, 0}}), ZVViewModelList({january, march}));
    EXPECT_EQ(album->indexSetForItem(january2), IBSectionIndexSet(1, 1));
    EXPECT_TRUE(album->containsFilePath(CameraPath + QStringLiteral("/k.jpg")));
    EXPECT_FALSE(album->containsFilePath(CameraPath + QStringLiteral("/x.jpg")));
}

TEST_F(PhotoAlbumViewModelTest, PathNameAndIdOfTheAlbum)
{
    auto file = cameraAlbum();
    // The name differs from the folder name on purpose: filename() must give "Camera roll", while
    // the model from dir() below is named "Camera" after the folder.
    file->setName(QStringLiteral("Camera roll"));
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(file, nullptr);
    // An album with photos is known by its uniPath.
    album->setItems({model(photo(QStringLiteral("a.jpg"), at(1)))});
    EXPECT_EQ(album->path(), CameraUni);
    EXPECT_EQ(album->filename(), QStringLiteral("Camera roll"));
    EXPECT_EQ(album->albumId(), 7);
    EXPECT_TRUE(album->isDir());
    const ZVViewModelPtr dir = album->dir();
    ASSERT_TRUE(dir);
    EXPECT_TRUE(dir->isDir());
    EXPECT_EQ(dir->path(), CameraUni);
    EXPECT_EQ(dir->zvfile()->name(), QStringLiteral("Camera"));

    // A folder without uniPath is known by its path; a folder has no album id.
    const auto folder = ZVPhotoAlbumViewModel::initWithZVFileWithClient(
        ZVDirectoryFile::directoryWithPath(QStringLiteral("/storage/emulated/0/Download")), nullptr);
    EXPECT_EQ(folder->path(), QStringLiteral("/storage/emulated/0/Download"));
    EXPECT_EQ(folder->filename(), QStringLiteral("Download"));
    EXPECT_EQ(folder->albumId(), -1);
    EXPECT_TRUE(folder->description().startsWith(QStringLiteral("zvfile=")));
}

TEST_F(PhotoAlbumViewModelTest, MarkFileModelOnlyWhenTheMarkFileExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto file = cameraAlbum();
    file->setLocalAbsPath(dir.path());
    const auto album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(file, nullptr);
    EXPECT_FALSE(album->getAlbumMarkFileViewModel());

    // A folder of that name is not a mark file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".album")));
    EXPECT_FALSE(album->getAlbumMarkFileViewModel());
    // The folder has to go first, because a file of the same name could not be opened for writing
    // beside it.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral(".album")));

    QFile mark(dir.filePath(QStringLiteral(".album")));
    // Opening for writing creates the file, and nothing is written to it: the mark counts by
    // existing, not by its content.
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    const ZVViewModelPtr markModel = album->getAlbumMarkFileViewModel();
    ASSERT_TRUE(markModel);
    EXPECT_EQ(markModel->zvfile()->localAbsPath(), dir.filePath(QStringLiteral(".album")));
    // The mark file is known by its place on this computer alone, so its phone path stays empty
    // and its model has no client.
    EXPECT_TRUE(markModel->zvfile()->path().isEmpty());
    EXPECT_EQ(markModel->client(), nullptr);

    // An album with no folder on this computer has none.
    EXPECT_FALSE(ZVPhotoAlbumViewModel::initWithZVFileWithClient(cameraAlbum(), nullptr)->getAlbumMarkFileViewModel());
}

} // namespace
