// The phone's photo provider over simulated phones: every album and photo
// gets its uniPath on the phone's storages, photos keep their dates, sizes,
// rotation and stars, and the self-taken and panorama albums collect the
// photos their rules pick, listed after the phone's own albums when not empty.

#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVViewModel+DataProvider.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVMediaProbe.h"
#include "zorviacore/ZVVisualFile.h"

#include <QBuffer>
#include <QImage>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using testsupport::SimulatedPhone;
using testsupport::SimulatedPhoneOptions;
using testsupport::waitFor;

// A real JPEG of that pixel size, with EXIF tags when given.
QByteArray jpeg(int width, int height, const QMap<QString, QString> &exif = {})
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 50);
    // Without tags the plain bytes are returned, so such a photo brings neither a date nor a
    // rotation of its own.
    return exif.isEmpty() ? bytes : ZVMediaProbe::withExif(bytes, exif);
}

// Holds one answer of the provider. The lookups return the first match or null, so a test asserts
// the pointer before using it.
struct Fetched
{
    ZVFileListMap library;
    platform::Error error;
    bool arrived = false;

    ZVFilePtr album(const QString &uniPath) const
    {
        for (const ZVFilePtr &album : library.value(ZVPhotoLibraryAlbumsKey))
            if (album->uniPath() == uniPath)
                return album;
        return nullptr;
    }
    // Photos are found by their path on the phone, albums by uniPath. The result is also null when
    // the listed file is not a ZVVisualFile.
    ZVVisualFilePtr photo(const QString &path) const
    {
        for (const ZVFilePtr &file : library.value(ZVPhotoLibraryPhotosKey))
            if (file->path() == path)
                return std::dynamic_pointer_cast<ZVVisualFile>(file);
        return nullptr;
    }
    // Keeps the order of the library's list, which the tests on album order depend on.
    QStringList albumUniPaths() const
    {
        QStringList paths;
        for (const ZVFilePtr &album : library.value(ZVPhotoLibraryAlbumsKey))
            paths << album->uniPath();
        return paths;
    }
};

// Turns the callback into a plain return value by waiting up to 30 seconds for it. The callback
// holds shared copies of the result and the flag, so an answer that comes after the wait has ended
// still writes to live memory.
Fetched fetch(ZVPhotoPhoneDataProvider &provider)
{
    auto result = std::make_shared<Fetched>();
    auto arrived = std::make_shared<std::atomic<bool>>(false);
    provider.fetchPhotoLibraryWithIgnoreCacheCallback(
        false, [result, arrived](const ZVFileListMap &library, const platform::Error &error) {
            result->library = library;
            result->error = error;
            result->arrived = true;
            // The atomic flag is set last: whoever sees it true also sees the library and the
            // error filled in, even if the callback runs on another thread.
            arrived->store(true);
        });
    EXPECT_TRUE(waitFor([&] { return arrived->load(); }, 30000)) << "the fetch never answered";
    return *result;
}

// A null album gives an empty list, the same as an album without children.
QStringList childPaths(const ZVFilePtr &album)
{
    QStringList paths;
    if (album)
        for (const ZVFilePtr &child : album->children())
            paths << child->path();
    return paths;
}

// The fourth argument is the answer for a path under neither root. Passing "kept" makes that
// fallback easy to tell from a rebased path.
TEST(PhoneUniPathTest, RebasingOnTheInternalAndSDCardRoots)
{
    const QString root = QStringLiteral("/storage/emulated/0/");
    const QString sd = QStringLiteral("/storage/sdcard1/");
    struct Case
    {
        const char *what;
        QString path, root, sd, expected;
    };
    // The nested card path starts with both roots, so the card must win, or the result would be
    // /ROOT__DIR/ext/DCIM/c.jpg. The path with 0ther shares the root's characters but not its
    // closing slash. An empty root must match nothing, although every string starts with an empty
    // one.
    const QList<Case> cases{
        {"internal album", QStringLiteral("/storage/emulated/0/DCIM/Camera"), root, sd,
         QStringLiteral("/ROOT__DIR/DCIM/Camera")},
        {"internal photo", QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_1.jpg"), root, sd,
         QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.jpg")},
        {"root without its slash", QStringLiteral("/storage/emulated/0/Pictures/a b/x.png"),
         QStringLiteral("/storage/emulated/0"), sd, QStringLiteral("/ROOT__DIR/Pictures/a b/x.png")},
        {"letter case kept", QStringLiteral("/storage/emulated/0/DCIM/MyAlbum/Photo.JPG"), root, sd,
         QStringLiteral("/ROOT__DIR/DCIM/MyAlbum/Photo.JPG")},
        {"SD-card photo", QStringLiteral("/storage/sdcard1/DCIM/Camera/b.jpg"), root, sd,
         QStringLiteral("/SDCARD__DIR/DCIM/Camera/b.jpg")},
        {"SD card inside internal storage wins", QStringLiteral("/storage/emulated/0/ext/DCIM/c.jpg"), root,
         QStringLiteral("/storage/emulated/0/ext/"), QStringLiteral("/SDCARD__DIR/DCIM/c.jpg")},
        {"a sibling of the root is not under it", QStringLiteral("/storage/emulated/0ther/d.jpg"), root, sd,
         QStringLiteral("kept")},
        {"under neither", QStringLiteral("/mnt/other/e.jpg"), root, sd, QStringLiteral("kept")},
        {"no SD card", QStringLiteral("/storage/sdcard1/f.jpg"), root, QString(), QStringLiteral("kept")},
        {"no phone roots", QStringLiteral("/storage/emulated/0/g.jpg"), QString(), QString(), QStringLiteral("kept")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZVPhotoPhoneDataProvider::uniPathForPathRootSDCardRoot(c.path, c.root, c.sd, QStringLiteral("kept"))
                      .toStdString(),
                  c.expected.toStdString())
            << c.what;
}

// The base name is the lower-cased file name up to its last dot, so img_1.f.jpg gives img_1.f. The
// names accepted here all start with img and end in f.
TEST(PhoneUniPathTest, BaseNamesAndTheSelfTakenRule)
{
    struct Case
    {
        QString uniPath;
        QString baseName; // null: no "." in the name
        bool selfTaken;
    };
    // IMGF without a dot has a null base name and is refused, although imgf is accepted when an
    // extension follows. In .f the dot comes first, which leaves an empty but not null name.
    const QList<Case> cases{
        {QStringLiteral("/ROOT__DIR/Pictures/IMG_20170101_120000F.jpg"), QStringLiteral("img_20170101_120000f"), true},
        {QStringLiteral("/ROOT__DIR/DCIM/Camera/IMGF.JPG"), QStringLiteral("imgf"), true},
        {QStringLiteral("/ROOT__DIR/DCIM/Camera/img_1.f.jpg"), QStringLiteral("img_1.f"), true},
        {QStringLiteral("/ROOT__DIR/DCIM/Camera/selfie.jpg"), QStringLiteral("selfie"), false},
        {QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_2.jpg"), QStringLiteral("img_2"), false},
        {QStringLiteral("/ROOT__DIR/DCIM/Camera/IMGF"), QString(), false},
        {QStringLiteral("/ROOT__DIR/DCIM/Camera/.f"), QStringLiteral(""), false},
    };
    for (const Case &c : cases) {
        const QString baseName = ZVPhotoPhoneDataProvider::baseNameForUniPath(c.uniPath);
        // Null is checked on its own because a null and an empty string both convert to an empty
        // std::string, and the next comparison could not tell them apart.
        EXPECT_EQ(baseName.isNull(), c.baseName.isNull()) << c.uniPath.toStdString();
        EXPECT_EQ(baseName.toStdString(), c.baseName.toStdString());
        EXPECT_EQ(ZVPhotoPhoneDataProvider::isSelfTakenBaseName(baseName), c.selfTaken) << c.uniPath.toStdString();
    }
}

// One phone holds a photo for each case of the two rules; one fetch sorts them.
class PhoneAlbumRulesTest : public ::testing::Test
{
protected:
    // The path is relative to the phone's internal storage. The two flags say in which virtual
    // album the photo is expected, and both false means in neither.
    struct Photo
    {
        QString relative;
        int width, height;
        bool selfTaken, panorama;
    };
    static QList<Photo> photos()
    {
        // The sides are judged as long and short, whichever is the width, so 1600 x 4000 counts
        // like 4000 x 1600. A ratio of 2 is refused and 2.5 accepted, while 1044 x 307 has about
        // 3.4 and just passes both side limits.
        return {
            {QStringLiteral("DCIM/Camera/PANO_1.jpg"), 4000, 1600, false, true},  // ratio exactly 2.5
            {QStringLiteral("DCIM/Camera/pano_2.JPG"), 1600, 4000, false, true},  // upright
            {QStringLiteral("DCIM/Camera/PANO_3.jpg"), 1044, 307, false, true},   // smallest that counts
            {QStringLiteral("DCIM/Camera/PANO_4.jpg"), 1043, 300, false, false},  // long side not above 1043
            {QStringLiteral("DCIM/Camera/PANO_5.jpg"), 3000, 306, false, false},  // short side not above 306
            {QStringLiteral("DCIM/Camera/PANO_6.jpg"), 2000, 1000, false, false}, // ratio 2
            {QStringLiteral("Pictures/PANO_7.jpg"), 4000, 1600, false, false},    // outside the camera folder
            {QStringLiteral("DCIM/Camera/IMG_1.jpg"), 4000, 1600, false, false},  // not named pano
            {QStringLiteral("Pictures/Other/IMG_20170101_120000F.jpg"), 16, 16, true, false},
            {QStringLiteral("DCIM/Camera/IMGF.JPG"), 16, 16, true, false},
            {QStringLiteral("DCIM/Camera/img_1.f.jpg"), 16, 16, true, false},
            {QStringLiteral("DCIM/Camera/selfie.jpg"), 16, 16, false, false},
        };
    }
};

TEST_F(PhoneAlbumRulesTest, SelfTakenAndPanoramaAlbumsCollectWhatTheirRulesPick)
{
    SimulatedPhone phone;
    // Everything is written before the provider exists, so a single fetch has to sort all the
    // cases.
    for (const Photo &photo : photos())
        phone.writeFile(photo.relative, jpeg(photo.width, photo.height));
    ZVPhotoPhoneDataProvider provider;
    provider.setClient(phone.client());
    const Fetched fetched = fetch(provider);
    // A failed fetch could leave the albums empty, so the error is ruled out before anything is
    // looked up.
    ASSERT_FALSE(fetched.error) << fetched.error.description().toStdString();

    const ZVFilePtr selfTaken = fetched.album(ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath());
    const ZVFilePtr panorama = fetched.album(ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath());
    ASSERT_TRUE(selfTaken);
    ASSERT_TRUE(panorama);
    EXPECT_EQ(selfTaken->name(), ZVImageAlbumVirtualAlbum::selfTokenAlbumName());
    // The test writes nothing under this path. The album is a collection only, and the photos in
    // it keep the paths of their real folders.
    EXPECT_EQ(selfTaken->path(), QStringLiteral("/storage/emulated/0/Pictures/__self_album__"));
    EXPECT_EQ(panorama->name(), ZVImageAlbumVirtualAlbum::panoramaAlbumName());
    EXPECT_EQ(panorama->path(), QStringLiteral("/storage/emulated/0/Pictures/__pano_album__"));
    for (const Photo &photo : photos()) {
        const QString path = SimulatedPhone::phonePath(photo.relative);
        // A photo missing from the library would also be missing from both albums and so pass the
        // cases that expect false. Being listed is therefore required first.
        ASSERT_TRUE(fetched.photo(path)) << "not listed: " << path.toStdString();
        EXPECT_EQ(childPaths(selfTaken).contains(path), photo.selfTaken) << path.toStdString();
        EXPECT_EQ(childPaths(panorama).contains(path), photo.panorama)
            << path.toStdString() << " " << photo.width << "x" << photo.height;
    }

    // The phone's own albums first, in the phone's order, then self-taken, then panorama.
    const QStringList order = fetched.albumUniPaths();
    // Guards the start index of mid below, which would be negative for a shorter list.
    ASSERT_GE(order.size(), 2);
    // Only the last two places are pinned. The phone's own albums are checked for presence, not
    // for their order among themselves.
    EXPECT_EQ(order.mid(order.size() - 2), QStringList({ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath(),
                                                        ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath()}));
    EXPECT_TRUE(order.contains(QStringLiteral("/ROOT__DIR/DCIM/Camera")));
    EXPECT_TRUE(order.contains(QStringLiteral("/ROOT__DIR/Pictures/Other")));
}

// The 400 x 100 photo has a ratio of 4, the right folder and the right name, and fails only on its
// side lengths. Comparing the whole list shows that neither virtual album is present.
TEST(PhonePhotoDataProviderTest, EmptyVirtualAlbumsAreNotListed)
{
    SimulatedPhone phone;
    phone.writeFile(QStringLiteral("DCIM/Camera/IMG_1.jpg"), jpeg(40, 30));
    phone.writeFile(QStringLiteral("DCIM/Camera/PANO_1.jpg"), jpeg(400, 100)); // too small for a panorama
    ZVPhotoPhoneDataProvider provider;
    provider.setClient(phone.client());
    const Fetched fetched = fetch(provider);
    ASSERT_FALSE(fetched.error);
    EXPECT_EQ(fetched.albumUniPaths(), QStringList{QStringLiteral("/ROOT__DIR/DCIM/Camera")});
}

// Each value can come from two sources, the tags in the file and the record kept on the phone. The
// three photos cover no usable source, a tag only, and a record that adds a star and a turn to a
// photo with a dated tag.
TEST(PhonePhotoDataProviderTest, PhotosKeepTheirDateSizeRotationAndStar)
{
    SimulatedPhone phone;
    const QString plain = SimulatedPhone::phonePath(QStringLiteral("DCIM/Camera/IMG_1.jpg"));
    const QString turnedByTag = SimulatedPhone::phonePath(QStringLiteral("DCIM/Camera/IMG_2.jpg"));
    const QString starred = SimulatedPhone::phonePath(QStringLiteral("Pictures/Trip/IMG_3.jpg"));
    phone.writeFile(QStringLiteral("DCIM/Camera/IMG_1.jpg"), jpeg(64, 48));
    // EXIF orientation 6 means the picture is shown turned 90 degrees clockwise, which is where
    // the expected 90 comes from.
    phone.writeFile(QStringLiteral("DCIM/Camera/IMG_2.jpg"),
                    jpeg(64, 48,
                         {{QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("2017:01:01 12:00:00")},
                          {QStringLiteral("Exif.Image.Orientation"), QStringLiteral("6")}}));
    phone.writeFile(
        QStringLiteral("Pictures/Trip/IMG_3.jpg"),
        jpeg(30, 20, {{QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("2016:12:31 23:59:58")}}));
    platform::Error error;
    // The records are keyed by the full phone path and written before the fetch that must merge
    // them with the files.
    ASSERT_TRUE(phone.transport()->updateMetaData(
        {{starred,
          {{QStringLiteral("star"), true}, {QStringLiteral("orientation"), 180}, {QStringLiteral("updateTime"), 2500}}},
         // A record with no turn (0) leaves the file's own; a star of the wrong type is ignored.
         {turnedByTag, {{QStringLiteral("star"), QStringLiteral("yes")}, {QStringLiteral("orientation"), 0}}},
         // An unset star (-1) is no star; a turn of the wrong type is ignored.
         {plain, {{QStringLiteral("star"), -1}, {QStringLiteral("orientation"), QStringLiteral("90")}}}},
        &error));

    ZVPhotoPhoneDataProvider provider;
    provider.setClient(phone.client());
    const Fetched fetched = fetch(provider);
    ASSERT_FALSE(fetched.error);

    // The expected outcome for each photo after tags and record are merged.
    struct Case
    {
        QString path;
        QString uniPath;
        QDateTime taken; // invalid: none
        qint64 width, height, rotation;
        bool starred;
    };
    // The second photo gets 90 from its tag because the record's 0 does not override it. The third
    // has no orientation tag, so its 180 can come only from the record. The first ends at 0
    // because its record holds "90" as text.
    const QList<Case> cases{
        {plain, QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.jpg"), {}, 64, 48, 0, false},
        {turnedByTag, QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_2.jpg"), QDateTime(QDate(2017, 1, 1), QTime(12, 0, 0)),
         64, 48, 90, false},
        {starred, QStringLiteral("/ROOT__DIR/Pictures/Trip/IMG_3.jpg"),
         QDateTime(QDate(2016, 12, 31), QTime(23, 59, 58)), 30, 20, 180, true},
    };
    for (const Case &c : cases) {
        // Adds the path to every failure in this round, as the checks below do not name the photo.
        SCOPED_TRACE(c.path.toStdString());
        const ZVVisualFilePtr photo = fetched.photo(c.path);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->uniPath(), c.uniPath);
        // The date taken is the photo's local wall-clock time, in ms since 1970.
        EXPECT_EQ(photo->dateTaken(), c.taken.isValid() ? c.taken.toMSecsSinceEpoch() : 0);
        // Width and height are those of the stored pixels: the photo turned by 90 stays 64 x 48
        // and is not swapped.
        EXPECT_EQ(photo->width(), c.width);
        EXPECT_EQ(photo->height(), c.height);
        EXPECT_EQ(photo->rotateAngle(), c.rotation);
        EXPECT_EQ(photo->orientation(), c.rotation) << "one value under two names";
        EXPECT_EQ(photo->starred(), c.starred);
    }

    // Albums carry their photos as children, the same objects as in "photos".
    const ZVFilePtr trip = fetched.album(QStringLiteral("/ROOT__DIR/Pictures/Trip"));
    ASSERT_TRUE(trip);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVImageAlbum>(trip));
    // Stops the test unless there is exactly one child, since first() must not be called on an
    // empty list.
    ASSERT_EQ(trip->children().size(), 1);
    // Shared pointers compare by address, so this requires the very same object and not an equal
    // copy. A star set on one is then seen through the other.
    EXPECT_EQ(trip->children().first(), std::static_pointer_cast<ZVFile>(fetched.photo(starred)));
}

// Both storages hold a DCIM/Camera folder, and the two must stay separate albums. Only the prefix
// of the uniPath tells them apart.
TEST(PhonePhotoDataProviderTest, SDCardAlbumsAndPhotosGetSDCardUniPaths)
{
    SimulatedPhoneOptions withCard;
    // The option has to be set before the phone is built from it.
    withCard.sdcard = true;
    SimulatedPhone phone(withCard);
    phone.writeSDCardFile(QStringLiteral("DCIM/Camera/IMG_9.jpg"), jpeg(20, 10));
    phone.writeFile(QStringLiteral("DCIM/Camera/IMG_8.jpg"), jpeg(20, 10));
    ZVPhotoPhoneDataProvider provider;
    provider.setClient(phone.client());
    const Fetched fetched = fetch(provider);
    ASSERT_FALSE(fetched.error);
    // The photo is looked up by its path on the card, which is not under the internal root that
    // phonePath uses.
    const ZVVisualFilePtr onCard = fetched.photo(ZVPhoneFolder::SDCardPath + QStringLiteral("/DCIM/Camera/IMG_9.jpg"));
    ASSERT_TRUE(onCard);
    EXPECT_EQ(onCard->uniPath(), QStringLiteral("/SDCARD__DIR/DCIM/Camera/IMG_9.jpg"));
    EXPECT_TRUE(fetched.album(QStringLiteral("/SDCARD__DIR/DCIM/Camera")));
    EXPECT_TRUE(fetched.album(QStringLiteral("/ROOT__DIR/DCIM/Camera")));
}

TEST(PhonePhotoDataProviderTest, AnUnpluggedPhoneAnswersWithItsError)
{
    SimulatedPhone phone;
    phone.writeFile(QStringLiteral("DCIM/Camera/IMG_1.jpg"), jpeg(20, 10));
    // The photo is written before the phone is detached, so an empty library cannot be explained
    // by an empty phone.
    phone.transport()->setDetached(true);
    ZVPhotoPhoneDataProvider provider;
    provider.setClient(phone.client());
    const Fetched fetched = fetch(provider);
    // The callback has to run in the failure case too, because fetch waits for it and records a
    // failure when it does not come.
    EXPECT_TRUE(fetched.error);
    // A missing key and an empty list both read as empty here, so either form of the answer
    // passes.
    EXPECT_TRUE(fetched.library.value(ZVPhotoLibraryPhotosKey).isEmpty());
}

// Stars set through the provider reach the phone's records and come back with
// the next fetch; unsetting one leaves the others.
TEST(PhonePhotoDataProviderTest, StarsWrittenThroughTheProviderAreReadBackByANewFetch)
{
    SimulatedPhone phone;
    const QString first = SimulatedPhone::phonePath(QStringLiteral("DCIM/Camera/IMG_1.jpg"));
    const QString second = SimulatedPhone::phonePath(QStringLiteral("Pictures/Trip/IMG_2.jpg"));
    phone.writeFile(QStringLiteral("DCIM/Camera/IMG_1.jpg"), jpeg(20, 10));
    phone.writeFile(QStringLiteral("Pictures/Trip/IMG_2.jpg"), jpeg(20, 10));
    ZVPhotoPhoneDataProvider provider;
    provider.setClient(phone.client());

    // Sends one request and waits for it. Each call fetches anew, so the items are built on the
    // photos as the phone holds them at that moment, not on objects left from an earlier request.
    const auto star = [&](bool starred, const QStringList &paths) {
        const Fetched fetched = fetch(provider);
        // A path given twice yields two view models over one and the same file object, which is
        // how the repeated photo reaches the provider.
        QList<ZVViewModelPtr> items;
        for (const QString &path : paths)
            items << ZVViewModelDataProvider::initWithZVFileDataProvider(fetched.photo(path), &provider);
        // The completion writes to these locals by reference, so the function must not return
        // before it has run.
        bool done = false;
        platform::Error error;
        provider.updateStarsWithStarredItemsCompletion(starred, items, [&](const platform::Error &e) {
            error = e;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; })) << "the star request never completed";
        EXPECT_FALSE(error) << error.description().toStdString();
    };

    // The same photo twice in one request is one record.
    star(true, {first, second, first});
    // The stars are read from a new fetch and not from the items that were sent, so a change made
    // only to those objects would not pass.
    Fetched fetched = fetch(provider);
    // Both photos are checked for null before the lines below use them.
    ASSERT_TRUE(fetched.photo(first) && fetched.photo(second));
    EXPECT_TRUE(fetched.photo(first)->starred());
    EXPECT_TRUE(fetched.photo(second)->starred());

    // The first photo is left out of this request. If the write replaced all records instead of
    // updating one, its star would be lost and the check below would fail.
    star(false, {second});
    fetched = fetch(provider);
    EXPECT_TRUE(fetched.photo(first)->starred());
    EXPECT_FALSE(fetched.photo(second)->starred());
}

} // namespace
