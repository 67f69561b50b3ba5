// Building sync files from real Mac library folders and real small JPEGs
// (identity hashes, pixel size, capture date from EXIF), and converting
// between sync files and the device framework's file objects.

#include "sync/ZVSyncFile.h"

#include "Utils/ZVLogger.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "support/CaseName.h"
#include "support/ExifJpeg.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoFile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QSizeF>
#include <QTimeZone>
#include <gtest/gtest.h>

// exiv2 0.27 still declares std::auto_ptr in its interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

// An empty field means the entry is not written, so a default Exif stands for a photo without any
// EXIF. gpsTime holds three rationals for hours, minutes and seconds, such as "23/1 30/1 15/1" for
// 23:30:15.
struct Exif
{
    QString tiffDateTime;
    QString gpsDate;
    QString gpsTime; // "h/1 m/1 s/1"
};

// A real JPEG of the size with the EXIF entries asked for.
QByteArray jpeg(int width, int height, const Exif &exif = {})
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    const QByteArray bytes = testsupport::jpegBytes(image, 80);
    // With nothing to add, the encoder's bytes are returned as they are, which gives the tests a
    // JPEG with no date entries to find.
    if (exif.tiffDateTime.isEmpty() && exif.gpsDate.isEmpty() && exif.gpsTime.isEmpty())
        return bytes;
    return testsupport::withExif(bytes, [&](Exiv2::ExifData &data) {
        if (!exif.tiffDateTime.isEmpty())
            data["Exif.Image.DateTime"] = exif.tiffDateTime.toStdString();
        if (!exif.gpsDate.isEmpty())
            data["Exif.GPSInfo.GPSDateStamp"] = exif.gpsDate.toStdString();
        if (!exif.gpsTime.isEmpty()) {
            // The GPS time is a list of three unsigned rationals, so it is parsed into a typed
            // value first instead of being assigned as text like the two dates. ExifData::add
            // clones the value, so the local may go out of scope afterwards.
            Exiv2::URationalValue time;
            time.read(exif.gpsTime.toStdString());
            data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSTimeStamp"), &time);
        }
    });
}

// The identity hashes worked out here from the bytes, as the phone does.
QString fullHash(const QString &name, const QByteArray &bytes)
{
    // The hashed text is the lower-cased name, the size in decimal and the first 100 bytes as
    // Base64, joined without separators. A 2048-byte IMG_0001.JPG gives "img_0001.jpg", "2048" and
    // 136 Base64 characters. left(100) takes the whole content when the file is shorter. Changing
    // the order or the case of any part changes every expected checksum.
    const QByteArray text = name.toLower().toUtf8() + QByteArray::number(bytes.size()) + bytes.left(100).toBase64();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

// Same recipe as fullHash but without the name, so a renamed or moved file keeps this value while
// its full hash changes with the name.
QString shortHash(const QByteArray &bytes)
{
    const QByteArray text = QByteArray::number(bytes.size()) + bytes.left(100).toBase64();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace

// ---- One Mac library file ----

TEST(SyncFileBuilders, AMacLibraryPhotoGetsItsUniPathHashesSizeAndCaptureDate)
{
    testsupport::TempDir dir;
    // The TIFF date is left out, so the capture date expected below can come only from the GPS
    // entries.
    const QByteArray bytes = jpeg(64, 48, {{}, QStringLiteral("2016:01:01"), QStringLiteral("23/1 30/1 15/1")});
    // On disk three underscores stand for a path separator inside one folder name: DCIM___Camera
    // becomes DCIM/Camera in the uniPath. The two underscores in ROOT__DIR are part of the name
    // and stay.
    const QString path = dir.writeFile(QStringLiteral("Photo/ROOT__DIR/DCIM___Camera/IMG_0001.JPG"), bytes);

    const ZVSyncFilePtr file = ZVSyncFile::localFileWithLocalAbsPath(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG"));
    // Lower-casing spares the root folder: ROOT__DIR keeps its capitals while everything after it
    // is folded. Lookup keys in the folder scan have this same form.
    EXPECT_EQ(ZVSyncFile::lowerUniPathForUniPath(file->uniPath()),
              QStringLiteral("/ROOT__DIR/dcim/camera/img_0001.jpg"));
    EXPECT_EQ(file->localAbsPath(), path);
    EXPECT_EQ(file->type(), ZVSyncFile::TypePhoto);
    // The name that goes into the checksum is the last part of the path, not the whole uniPath.
    EXPECT_EQ(file->checksum(), fullHash(QStringLiteral("IMG_0001.JPG"), bytes));
    EXPECT_EQ(file->prefixMD5(), shortHash(bytes));
    EXPECT_EQ(file->size(), bytes.size());
    EXPECT_EQ(file->modifiedDate(), QFileInfo(path).lastModified());
    EXPECT_TRUE(file->createdDate().isValid());
    EXPECT_EQ(file->visualWidth(), 64);
    EXPECT_EQ(file->visualHeight(), 48);
    // GPS date and time are joined and read as UTC, so the result does not depend on the time zone
    // of the machine running the test.
    EXPECT_EQ(file->takenDate(), QDateTime(QDate(2016, 1, 1), QTime(23, 30, 15), QTimeZone::utc()));
    EXPECT_FALSE(file->isSelfTaken());
    EXPECT_FALSE(file->isPanorama());

    const QString onCard = dir.writeFile(QStringLiteral("Photo/SDCARD__DIR/Pictures/b.jpg"), bytes);
    ASSERT_NE(ZVSyncFile::localFileWithLocalAbsPath(onCard), nullptr);
    EXPECT_EQ(ZVSyncFile::localFileWithLocalAbsPath(onCard)->uniPath(), QStringLiteral("/SDCARD__DIR/Pictures/b.jpg"));
    // A path needs one of the known root folders to be turned into a uniPath. Without it there is
    // no sync file at all, rather than one with an empty path.
    EXPECT_EQ(ZVSyncFile::localFileWithLocalAbsPath(dir.writeFile(QStringLiteral("elsewhere/c.jpg"), bytes)), nullptr);
    // ..___etc would decode to ../etc, a step out of the root, so the builder returns null
    // although the file itself is a good JPEG.
    EXPECT_EQ(
        ZVSyncFile::localFileWithLocalAbsPath(dir.writeFile(QStringLiteral("Photo/ROOT__DIR/..___etc/d.jpg"), bytes)),
        nullptr);
}

TEST(SyncFileBuilders, SelfPortraitsAndPanoramasAreTakenInTheCameraFolder)
{
    testsupport::TempDir dir;
    // The selfie and the next photo share name and pixel size and differ only in the folder, so
    // the folder alone must account for the different answers.
    const QString selfie =
        dir.writeFile(QStringLiteral("Photo/ROOT__DIR/DCIM___Camera/IMG_20160101_120000F.jpg"), jpeg(30, 40));
    const QString notInCamera =
        dir.writeFile(QStringLiteral("Photo/ROOT__DIR/Pictures/IMG_20160101_120000F.jpg"), jpeg(30, 40));
    // 2610 by 1044 is exactly 2.5 to 1. It passes here, while the 2 to 1 shape in the table below
    // does not. The pixel size is read from the real JPEG, so this also covers the way from the
    // decoded image to the rule.
    const QString panorama =
        dir.writeFile(QStringLiteral("Photo/ROOT__DIR/DCIM___Camera/PANO_1.jpg"), jpeg(2610, 1044));
    EXPECT_TRUE(ZVSyncFile::localFileWithLocalAbsPath(selfie)->isSelfTaken());
    EXPECT_FALSE(ZVSyncFile::localFileWithLocalAbsPath(notInCamera)->isSelfTaken());
    EXPECT_TRUE(ZVSyncFile::localFileWithLocalAbsPath(panorama)->isPanorama());
    EXPECT_FALSE(ZVSyncFile::localFileWithLocalAbsPath(panorama)->isSelfTaken());
}

// One row of input for both camera rules, with the answer expected from each. The sizes are passed
// as numbers, so no image has to be made.
struct RuleCase
{
    const char *name;
    const char *uniPath;
    double width;
    double height;
    bool panorama;
    bool selfTaken;
};

class SyncFileCameraRules : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(SyncFileCameraRules, NameFolderAndShapeDecide)
{
    const RuleCase c = GetParam();
    const QString uniPath = QString::fromUtf8(c.uniPath);
    // The panorama rule needs name, folder and shape together. The self-portrait rule is given
    // only the path, so width and height in a row cannot influence it.
    EXPECT_EQ(ZVSyncFile::isPanoramaWithUniPathWidthHeight(uniPath, c.width, c.height), c.panorama);
    EXPECT_EQ(ZVSyncFile::isSelfTakenWithUniPath(uniPath), c.selfTaken);
}

// Most rows change one thing about the first, which is 4 to 1 in the phone's camera folder.
// Swapped sides and a lower-case prefix still count. A ratio of 2, a long side of 1043, another
// folder, the card's camera folder and CameraRoll do not. The CameraRoll row shows that the folder
// must match as a whole name, not as a prefix. For self portraits the F at the end of the base
// name decides, in either case and with .png as well.
INSTANTIATE_TEST_SUITE_P(
    Table, SyncFileCameraRules,
    ::testing::Values(
        RuleCase{"wide panorama", "/ROOT__DIR/DCIM/Camera/PANO_1.jpg", 4000, 1000, true, false},
        RuleCase{"tall panorama", "/ROOT__DIR/DCIM/Camera/pano_2.JPG", 1000, 4000, true, false},
        RuleCase{"ratio two", "/ROOT__DIR/DCIM/Camera/PANO_1.jpg", 2000, 1000, false, false},
        RuleCase{"too small", "/ROOT__DIR/DCIM/Camera/PANO_1.jpg", 1043, 300, false, false},
        RuleCase{"panorama outside the camera", "/ROOT__DIR/Pictures/PANO_1.jpg", 4000, 1000, false, false},
        RuleCase{"panorama on the card", "/SDCARD__DIR/DCIM/Camera/PANO_1.jpg", 4000, 1000, false, false},
        RuleCase{"camera lookalike folder", "/ROOT__DIR/DCIM/CameraRoll/PANO_1.jpg", 4000, 1000, false, false},
        RuleCase{"self portrait", "/ROOT__DIR/DCIM/Camera/IMG_20160101_120000F.jpg", 30, 40, false, true},
        RuleCase{"self portrait lower case", "/ROOT__DIR/DCIM/Camera/img_1f.png", 30, 40, false, true},
        RuleCase{"front camera elsewhere", "/ROOT__DIR/Pictures/IMG_20160101_120000F.jpg", 30, 40, false, false},
        RuleCase{"back camera", "/ROOT__DIR/DCIM/Camera/IMG_20160101_120000.jpg", 30, 40, false, false}),
    testsupport::CaseName());

// ---- Image information ----

TEST(SyncFileImageInfo, GPSTimeIsUTCAndTheTIFFDateIsLocalAndUnreadableGPSHidesTheTIFFDate)
{
    testsupport::EnvironmentOverride env;
    // A TIFF date carries no zone, so the zone is pinned to make the expected instant the same
    // everywhere. The offset of 5:30 also exposes a mix-up: 01:02:03 GPS time taken as local would
    // come out as 19:32:03 UTC on the day before.
    env.set("TZ", QStringLiteral("Asia/Kolkata"));
    testsupport::TempDir dir;
    const QString gps = dir.writeFile(
        QStringLiteral("gps.jpg"),
        jpeg(20, 10,
             {QStringLiteral("2015:05:05 05:05:05"), QStringLiteral("2016:02:29"), QStringLiteral("1/1 2/1 3/1")}));
    const QString tiff =
        dir.writeFile(QStringLiteral("tiff.jpg"), jpeg(20, 10, {QStringLiteral("2015:05:05 05:05:05"), {}, {}}));
    // The TIFF date in this file is perfectly readable. Only the GPS date is broken, which is what
    // makes the missing takenDate below meaningful.
    const QString badGps = dir.writeFile(
        QStringLiteral("badgps.jpg"),
        jpeg(20, 10,
             {QStringLiteral("2015:05:05 05:05:05"), QStringLiteral("someday"), QStringLiteral("1/1 2/1 3/1")}));
    const QString plain = dir.writeFile(QStringLiteral("plain.jpg"), jpeg(20, 10));
    // The ending says JPEG but the content does not, so the refusal below has to come from trying
    // to read the file.
    const QString notImage = dir.writeFile(QStringLiteral("note.jpg"), QByteArray("not an image at all"));

    const std::optional<QVariantMap> gpsInfo = ZVSyncFile::imageInfoWithPath(gps);
    ASSERT_TRUE(gpsInfo.has_value());
    // Both dates are present in this file and the GPS one is taken: 2016, not 2015.
    EXPECT_EQ(gpsInfo->value(QStringLiteral("takenDate")).toDateTime(),
              QDateTime(QDate(2016, 2, 29), QTime(1, 2, 3), QTimeZone::utc()));
    EXPECT_EQ(gpsInfo->value(QStringLiteral("size")).toSizeF(), QSizeF(20, 10));

    const std::optional<QVariantMap> tiffInfo = ZVSyncFile::imageInfoWithPath(tiff);
    ASSERT_TRUE(tiffInfo.has_value());
    // 05:05:05 in India is 23:35:05 the day before in UTC.
    EXPECT_EQ(tiffInfo->value(QStringLiteral("takenDate")).toDateTime().toUTC(),
              QDateTime(QDate(2015, 5, 4), QTime(23, 35, 5), QTimeZone::utc()));

    const std::optional<QVariantMap> badInfo = ZVSyncFile::imageInfoWithPath(badGps);
    ASSERT_TRUE(badInfo.has_value());
    // There is no falling back to the TIFF date once GPS entries are present but unreadable. The
    // key is left out altogether instead of holding an invalid date, and the size is still
    // reported.
    EXPECT_FALSE(badInfo->contains(QStringLiteral("takenDate")));
    EXPECT_TRUE(badInfo->contains(QStringLiteral("size")));

    const std::optional<QVariantMap> plainInfo = ZVSyncFile::imageInfoWithPath(plain);
    ASSERT_TRUE(plainInfo.has_value());
    // A photo without EXIF is still a success with a size. Callers have to test for the takenDate
    // key and not only for a result.
    EXPECT_FALSE(plainInfo->contains(QStringLiteral("takenDate")));
    EXPECT_EQ(plainInfo->value(QStringLiteral("size")).toSizeF(), QSizeF(20, 10));

    // An unreadable or missing image gives no map at all, unlike the readable photos above that
    // merely lack a date.
    EXPECT_FALSE(ZVSyncFile::imageInfoWithPath(notImage).has_value());
    EXPECT_FALSE(ZVSyncFile::imageInfoWithPath(dir.filePath(QStringLiteral("missing.jpg"))).has_value());
}

// Everything logged at or above the level while the object lives.
class LogAtLevel
{
public:
    // The old level is saved in the initialiser list, before the body changes it. The logger's
    // settings are static, so two of these objects must not overlap: the later one would redirect
    // the earlier one's log.
    explicit LogAtLevel(const QString &level) : m_level(ZVLogger::minimumLogLevel())
    {
        ZVLogger::setMinimumLogLevel(level);
        ZVLogger::setFilenameAtFolderPath(QStringLiteral("sync.log"), m_dir.path());
    }
    // The file name is reset first, because m_dir is a member and is destroyed only after this
    // body has run. Then the level from before the object is put back, so later tests log as
    // usual.
    ~LogAtLevel()
    {
        ZVLogger::setFilenameAtFolderPath(QString(), QString());
        ZVLogger::setMinimumLogLevel(m_level);
    }
    // Reads the file anew on each call, so it returns what has been logged up to that moment. Call
    // it after the code under test, not before.
    QString text() const
    {
        return QString::fromUtf8(testsupport::readFile(m_dir.filePath(QStringLiteral("sync.log"))));
    }

private:
    testsupport::TempDir m_dir;
    QString m_level;
};

TEST(SyncFileImageInfo, WhereAndWhenAPhotoWasTakenIsLoggedAtDebugLevelOnly)
{
    testsupport::TempDir dir;
    const QString path = dir.writeFile(
        QStringLiteral("Photo/ROOT__DIR/DCIM___Camera/IMG_9.jpg"),
        jpeg(20, 10,
             {QStringLiteral("2015:05:05 05:05:05"), QStringLiteral("2016:02:29"), QStringLiteral("1/1 2/1 3/1")}));
    {
        // The braces end this logger before the DEBUG one starts. Both ways of building sync files
        // run inside, the single file and the folder scan, so neither may write the dates at this
        // level.
        LogAtLevel log(QStringLiteral("INFORMATION"));
        ASSERT_NE(ZVSyncFile::localFileWithLocalAbsPath(path), nullptr);
        ASSERT_TRUE(ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(
            dir.filePath(QStringLiteral("Photo")), true, true));
        EXPECT_FALSE(log.text().contains(QStringLiteral("2016:02:29"))) << log.text().toStdString();
        EXPECT_FALSE(log.text().contains(QStringLiteral("2015:05:05"))) << log.text().toStdString();
    }
    LogAtLevel debug(QStringLiteral("DEBUG"));
    ASSERT_NE(ZVSyncFile::localFileWithLocalAbsPath(path), nullptr);
    // The counterpart to the checks above: it shows that the date does reach the log at DEBUG, so
    // its absence at INFORMATION is not just an empty or misplaced log.
    EXPECT_TRUE(debug.text().contains(QStringLiteral("2016:02:29")));
}

// ---- Folder scan ----

class SyncFileFolderScan : public ::testing::Test
{
protected:
    // The folder handed to the scan. It is not created here: it comes into being when a test
    // writes a file below it, and a test that writes nothing there scans a missing folder.
    QString folder() const { return dir.filePath(QStringLiteral("Photo")); }

    testsupport::TempDir dir;
    // googletest builds a new fixture object for each test, so the folder starts out empty every
    // time. The photo's bytes are kept here so that expected hashes and sizes can be worked out
    // from them.
    const QByteArray photo = jpeg(16, 12);
};

TEST_F(SyncFileFolderScan, KeysFilesByNormalisedUniPathAndLeavesOutWhatIsNoPhoto)
{
    const QString camera = dir.writeFile(QStringLiteral("Photo/ROOT__DIR/DCIM___Camera/IMG_0001.JPG"), photo);
    const QString onCard = dir.writeFile(QStringLiteral("Photo/SDCARD__DIR/Pictures/Pic.png"), photo);
    const QString top = dir.writeFile(QStringLiteral("Photo/ROOT__DIR/top.jpg"), photo);
    dir.writeFile(QStringLiteral("Photo/ROOT__DIR/DCIM___Camera/.DS_Store"), QByteArray("finder"));
    // A file of zero bytes is left out even though its name ends like a photo's.
    dir.writeFile(QStringLiteral("Photo/ROOT__DIR/DCIM___Camera/empty.jpg"), QByteArray());
    dir.writeFile(QStringLiteral("Photo/ROOT__DIR/..___etc/passwd"), QByteArray("root:x:0:0"));
    // Six underscores are two separators in a row and would decode to DCIM//x, with an empty
    // folder name in the middle. The content is a valid photo, so only the path can be the reason
    // for leaving it out.
    dir.writeFile(QStringLiteral("Photo/ROOT__DIR/DCIM______x/a.jpg"), photo);
    // An ordinary photo that would be listed. Only the filter passed below keeps it out, and that
    // filter is given the absolute path on disk, not the uniPath.
    const QString skipped = dir.writeFile(QStringLiteral("Photo/ROOT__DIR/Skip/s.jpg"), photo);

    const std::optional<ZVSyncFileMap> files =
        ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(
            folder(), true, true, [&](const QString &path) { return path != skipped; });
    ASSERT_TRUE(files.has_value());
    // List equality also checks the order, so the keys must come out sorted, with ROOT__DIR before
    // SDCARD__DIR.
    EXPECT_EQ(files->keys(),
              (QStringList{QStringLiteral("/ROOT__DIR/dcim/camera/img_0001.jpg"), QStringLiteral("/ROOT__DIR/top.jpg"),
                           QStringLiteral("/SDCARD__DIR/pictures/pic.png")}));
    const ZVSyncFilePtr first = files->value(QStringLiteral("/ROOT__DIR/dcim/camera/img_0001.jpg"));
    // Only the key is lower-cased. The entry keeps the capitals in its uniPath, and its
    // localAbsPath still has the three underscores found on disk.
    EXPECT_EQ(first->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG"));
    EXPECT_EQ(first->localAbsPath(), camera);
    EXPECT_EQ(first->checksum(), fullHash(QStringLiteral("IMG_0001.JPG"), photo));
    EXPECT_EQ(first->prefixMD5(), shortHash(photo));
    EXPECT_EQ(first->visualWidth(), 16);
    EXPECT_EQ(first->size(), photo.size());
    EXPECT_EQ(files->value(QStringLiteral("/SDCARD__DIR/pictures/pic.png"))->localAbsPath(), onCard);
    EXPECT_EQ(files->value(QStringLiteral("/ROOT__DIR/top.jpg"))->localAbsPath(), top);
}

TEST_F(SyncFileFolderScan, WithoutChecksumsNoHashIsReadAndFoldersCountWhenAsked)
{
    dir.writeFile(QStringLiteral("Photo/ROOT__DIR/DCIM___Camera/a.jpg"), photo);
    // The two flags are "get checksums" and "ignore folders". Both are off here, so hashes stay
    // empty and folders get entries of their own.
    const std::optional<ZVSyncFileMap> files =
        ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(folder(), false, false);
    ASSERT_TRUE(files.has_value());
    const ZVSyncFilePtr file = files->value(QStringLiteral("/ROOT__DIR/dcim/camera/a.jpg"));
    // Asserted first because value() yields a null pointer for an unknown key, which the next
    // lines would dereference.
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->checksum().isEmpty());
    EXPECT_TRUE(file->prefixMD5().isEmpty());
    // A folder is keyed by its own name, as a file would be.
    ASSERT_TRUE(files->contains(QStringLiteral("/ROOT__DIR/dcim___camera")));

    const std::optional<ZVSyncFileMap> hashed =
        ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(folder(), true, false);
    ASSERT_TRUE(hashed.has_value());
    const ZVSyncFilePtr folderEntry = hashed->value(QStringLiteral("/ROOT__DIR/dcim___camera"));
    ASSERT_NE(folderEntry, nullptr);
    EXPECT_TRUE(folderEntry->checksum().isEmpty());
    // With checksums asked for, a folder has an empty but non-null string: isEmpty() is true and
    // isNull() is false. A comparison with QString() alone would not show the difference, so both
    // are checked.
    EXPECT_FALSE(folderEntry->checksum().isNull());
}

TEST_F(SyncFileFolderScan, AnEmptyMissingOrNonFolderGivesNone)
{
    // The folder tree exists but holds no file. With folders ignored nothing is left to list, and
    // the scan then returns no value instead of an empty map, just as it does for a missing path.
    QDir().mkpath(dir.filePath(QStringLiteral("Photo/ROOT__DIR")));
    EXPECT_FALSE(ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(folder(), true, true));
    EXPECT_FALSE(ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(
        dir.filePath(QStringLiteral("missing")), true, true));
    EXPECT_FALSE(ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(QString(), true, true));
    // A path to a regular file, even a valid photo, is no folder to scan and is not treated as a
    // folder with one entry.
    const QString file = dir.writeFile(QStringLiteral("file.jpg"), photo);
    EXPECT_FALSE(ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(file, true, true));
}

TEST_F(SyncFileFolderScan, TheBackgroundScanAnswersOnceOnTheMainThread)
{
    dir.writeFile(QStringLiteral("Photo/ROOT__DIR/DCIM___Camera/a.jpg"), photo);
    int answers = 0;
    bool onMain = false;
    std::optional<ZVSyncFileMap> result;
    // The empty braces pass no filter, so nothing is skipped. The completion writes to locals by
    // reference, which is why the test has to wait for it before looking at them.
    ZVSyncFile::getLocalFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlockCompletion(
        folder(), true, true, {}, [&](std::optional<ZVSyncFileMap> files) {
            ++answers;
            onMain = platform::Dispatch::isMainThread();
            result = files;
        });
    ASSERT_TRUE(testsupport::waitFor([&] { return answers > 0; }));
    // Waiting stops at the first answer. Running the queued events afterwards gives a second,
    // unwanted answer the chance to arrive before the count is compared with 1.
    EXPECT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->contains(QStringLiteral("/ROOT__DIR/dcim/camera/a.jpg")));
}

// ---- Framework files ↔ sync files ----

struct ExtCase
{
    const char *name;
    const char *ext;
    bool image;
    bool imageStarred;
    bool hasMeta;
    qint64 starred;
    quint64 rotation;
    std::optional<double> updateTime; // none: now
};

class SyncFileTransformExtData : public ::testing::TestWithParam<ExtCase>
{
};

TEST_P(SyncFileTransformExtData, ReadsThePhonesAttributesInSecondsAndTheImagesOwnStar)
{
    const ExtCase c = GetParam();
    // Freezes the clock so that the stamp set during the transform and the "now" computed for the
    // comparison are the same instant.
    testsupport::FrozenClock clock;
    ZVFilePtr file = c.image ? std::make_shared<ZVImageFile>(QStringLiteral("/p/a.jpg"))
                             : std::make_shared<ZVFile>(QStringLiteral("/p/a.jpg"));
    // The cast gives null for the plain ZVFile rows, which then go without a star of their own.
    if (auto image = std::dynamic_pointer_cast<ZVImageFile>(file))
        image->setStarred(c.imageStarred);
    file->setExtData(QString::fromUtf8(c.ext));
    const ZVSyncFilePtr sync = ZVSyncFile::transformFromFile(file);
    ASSERT_NE(sync, nullptr);
    ASSERT_EQ(sync->metaData() != nullptr, c.hasMeta);
    if (!sync->metaData())
        return;
    EXPECT_EQ(sync->metaData()->starred(), c.starred);
    EXPECT_EQ(sync->metaData()->rotation(), c.rotation);
    // Without a usable time in the text the stamp is the current time with its fraction kept: 1500
    // ms would be 1.5 s. Times from the phone are already seconds and are not divided.
    EXPECT_DOUBLE_EQ(sync->metaData()->updateTime(),
                     c.updateTime.value_or(double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0));
    EXPECT_TRUE(sync->metaData()->uniPath().isEmpty());
}

// Missing or wrongly typed values leave the unset marks, -1 for the star and 9999 for the
// rotation. On a photo the image's own star overrides the text: "star":true with an unstarred
// image ends as 0. Unreadable text gives a plain file no record, while a starred photo gets one
// from its star alone.
INSTANTIATE_TEST_SUITE_P(
    Table, SyncFileTransformExtData,
    ::testing::Values(
        ExtCase{"all three", R"({"star":true,"orientation":90,"updateTime":2500})", false, false, true, 1, 90, 2500.0},
        ExtCase{"only the time", R"({"updateTime":1700000000})", false, false, true, -1, 9999, 1700000000.0},
        ExtCase{"an unset star stays unset", R"({"star":-1,"orientation":0})", false, false, true, -1, 0, {}},
        ExtCase{"wrong types", R"({"star":"1","orientation":"90","updateTime":[1]})", false, false, true, -1, 9999, {}},
        ExtCase{"not JSON on a plain file", "oops", false, false, false, 0, 0, {}},
        ExtCase{"not JSON on a photo", "oops", true, true, true, 1, 9999, {}},
        ExtCase{"the photo's star wins", R"({"star":true,"orientation":180})", true, false, true, 0, 180, {}},
        // Nothing kept on the phone for a photo that is not starred: no
        // record, so no run writes "unknown" to the other side.
        ExtCase{"no text on a photo", "", true, false, false, 0, 0, {}},
        ExtCase{"no text on a starred photo", "", true, true, true, 1, 9999, {}}),
    testsupport::CaseName());

TEST(SyncFileTransform, CopiesTheFileFieldsAndMapsTheFrameworkKinds)
{
    // Each field gets a different value, such as 100 and 200 for the two dates, so that swapped
    // fields would show up.
    auto photo = std::make_shared<ZVImageFile>(QStringLiteral("/storage/emulated/0/DCIM/a.jpg"));
    photo->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/a.jpg"));
    photo->setChecksum(QStringLiteral("AAA"));
    photo->setSize(1234);
    photo->setCreatedDate(QDateTime::fromSecsSinceEpoch(100));
    photo->setModifiedDate(QDateTime::fromSecsSinceEpoch(200));
    photo->setWidth(4000);
    photo->setHeight(3000);
    photo->setDateTrashed(1700000000);
    const ZVSyncFilePtr sync = ZVSyncFile::transformFromFile(photo);
    EXPECT_EQ(sync->uniPath(), photo->uniPath());
    // The framework file's path is the path on the phone, so it lands in remoteAbsPath and not in
    // localAbsPath.
    EXPECT_EQ(sync->remoteAbsPath(), photo->path());
    EXPECT_EQ(sync->checksum(), QStringLiteral("AAA"));
    EXPECT_EQ(sync->size(), 1234);
    EXPECT_EQ(sync->createdDate(), photo->createdDate());
    EXPECT_EQ(sync->modifiedDate(), photo->modifiedDate());
    EXPECT_EQ(sync->visualWidth(), 4000);
    EXPECT_EQ(sync->visualHeight(), 3000);
    EXPECT_EQ(sync->trashedDate().toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(sync->type(), ZVSyncFile::TypePhoto);

    // Zero means "not in the trash" and must become an invalid date. Converted like any other
    // number it would read as the start of 1970.
    photo->setDateTrashed(0);
    EXPECT_FALSE(ZVSyncFile::transformFromFile(photo)->trashedDate().isValid());

    EXPECT_EQ(ZVSyncFile::transformFromFile(std::make_shared<ZVVideoFile>())->type(), ZVSyncFile::TypeVideo);
    auto audio = std::make_shared<ZVFile>();
    audio->setType(ZVFile::TypeAudio);
    EXPECT_EQ(ZVSyncFile::transformFromFile(audio)->type(), ZVSyncFile::TypeAudio);
    auto other = std::make_shared<ZVFile>();
    // A kind with no counterpart among the sync types maps to TypeNone. The file is still
    // converted, whereas a null file gives null.
    other->setType(16);
    EXPECT_EQ(ZVSyncFile::transformFromFile(other)->type(), ZVSyncFile::TypeNone);
    EXPECT_EQ(ZVSyncFile::transformFromFile(nullptr), nullptr);
}

TEST(SyncFileTransform, APhotoForThePhoneCarriesOnlyASetStarAndASetRotation)
{
    ZVSyncFile sync;
    sync.setUniPath(QStringLiteral("/ROOT__DIR/DCIM/a.jpg"));
    sync.setRemoteAbsPath(QStringLiteral("/storage/emulated/0/DCIM/a.jpg"));
    sync.setLocalAbsPath(QStringLiteral("/lib/ROOT__DIR/DCIM/a.jpg"));
    sync.setChecksum(QStringLiteral("AAA"));
    sync.setPrefixMD5(QStringLiteral("BBB"));
    sync.setSize(99);
    sync.setType(ZVSyncFile::TypePhoto);
    // The units differ on the way out: dateTaken is in milliseconds, here noon UTC on 1 January
    // 2016, while dateTrashed is in whole seconds.
    sync.setTakenDate(QDateTime::fromMSecsSinceEpoch(1'451'649'600'000));
    // The fraction is cut off and not rounded: 640.7 must arrive as 640, not 641.
    sync.setVisualWidth(640.7);
    sync.setVisualHeight(480);
    sync.setTrashedDate(QDateTime::fromSecsSinceEpoch(1700000000));

    const std::shared_ptr<ZVImageFile> plain = sync.transformToFile();
    EXPECT_EQ(plain->uniPath(), sync.uniPath());
    EXPECT_EQ(plain->path(), sync.remoteAbsPath());
    EXPECT_EQ(plain->localAbsPath(), sync.localAbsPath());
    EXPECT_EQ(plain->checksum(), QStringLiteral("AAA"));
    EXPECT_EQ(plain->size(), 99);
    EXPECT_EQ(plain->dateTaken(), 1'451'649'600'000);
    EXPECT_EQ(plain->width(), 640);
    EXPECT_EQ(plain->height(), 480);
    EXPECT_EQ(plain->dateTrashed(), 1700000000);
    EXPECT_EQ(plain->type(), ZVFile::TypeImage);
    EXPECT_FALSE(plain->starred());

    // The star has three states here but is a plain flag on the framework file, so unset (-1) and
    // not starred (0) both come out as false.
    const std::pair<qint64, bool> stars[] = {{-1, false}, {0, false}, {1, true}};
    for (const auto &[starred, expected] : stars) {
        auto meta = std::make_shared<ZVSyncFileMetaData>();
        meta->setStarred(starred);
        sync.setMetaData(meta);
        EXPECT_EQ(sync.transformToFile()->starred(), expected) << starred;
        // A fresh record has the unset rotation 9999. It must be turned into 0, or the number
        // would go out as if it were an angle.
        EXPECT_EQ(sync.transformToFile()->rotateAngle(), 0) << "an unset rotation is not sent";
    }
    sync.metaData()->setRotation(270);
    EXPECT_EQ(sync.transformToFile()->rotateAngle(), 270);

    ZVSyncFile video;
    video.setType(ZVSyncFile::TypeVideo);
    // This is the record left from the loop, with star 1 and rotation 270. Since it holds real
    // values, the false and 0 below show that star and rotation are passed on for photos and not
    // for videos.
    video.setMetaData(sync.metaData());
    const std::shared_ptr<ZVImageFile> forVideo = video.transformToFile();
    EXPECT_EQ(forVideo->type(), ZVFile::TypeVideo);
    EXPECT_FALSE(forVideo->starred());
    EXPECT_EQ(forVideo->rotateAngle(), 0);
    // No dates were set on this video, so both come out as 0 instead of a number made from an
    // invalid date.
    EXPECT_EQ(forVideo->dateTaken(), 0);
    EXPECT_EQ(forVideo->dateTrashed(), 0);
}

#pragma GCC diagnostic pop
