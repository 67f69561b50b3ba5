// The photo sync's side of the device client on real simulated phones: the
// sync listing with identity hashes and the phone's records, the first-sync
// state per computer, stars and rotations written and listed again, sync-scene
// transfers that the phone's sync monitor does not report back, deletions into
// the phone's trash, the monitor switch, disk space, and a phone that is gone
// answering 44 so a sync run always ends.

#include "Categories/NSFileManager+MD5.h"
#include "PhoneTestSupport.h"
#include "platform/FileStamp.h"
#include "support/CaseName.h"
#include "support/FolderFate.h"
#include "support/NoAccessOverride.h"
#include "support/SmallFileSystem.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDiskFlushes.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVOtherKind.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVPhoneWrites.h"
#include "zorviacore/ZVRecordedPhotoPaths.h"
#include "zorviacore/ZVVideoFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace zvtest;
using platform::Error;
using testsupport::TempDir;
using testsupport::waitFor;

namespace {

// One answer of the client, from whichever thread it comes.
template <typename Value>
class Answer
{
public:
    void set(const Value &value)
    {
        QMutexLocker lock(&m_mutex);
        m_value = value;
        ++m_count;
    }
    bool wait() const
    {
        return waitFor(
            [this] {
                QMutexLocker lock(&m_mutex);
                return m_count > 0;
            },
            10000);
    }
    Value value() const
    {
        QMutexLocker lock(&m_mutex);
        return m_value;
    }
    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_count;
    }

private:
    mutable QMutex m_mutex;
    Value m_value{};
    int m_count = 0;
};

struct Listing
{
    bool isFirstSync = false;
    ZVFileList files;
    Error error;

    ZVVisualFilePtr file(const QString &path) const
    {
        for (const ZVFilePtr &file : files)
            if (file->path() == path)
                return std::dynamic_pointer_cast<ZVVisualFile>(file);
        return nullptr;
    }
    QStringList paths() const
    {
        QStringList result;
        for (const ZVFilePtr &file : files)
            result << file->path();
        result.sort();
        return result;
    }
};

struct Outcome
{
    bool success = false;
    Error error;
};

// Makes the call with an answer to fill and waits for it.
template <typename Value, typename Call>
Value answerOf(const Call &call)
{
    auto answer = std::make_shared<Answer<Value>>();
    call(answer);
    EXPECT_TRUE(answer->wait());
    return answer->value();
}

Listing list(ZVDeviceClient &client, const QString &computer, const ZVFileList &lastFiles = {})
{
    return answerOf<Listing>([&](const auto &answer) {
        client.execPhotoSyncWithMacUUIDLastFilesCallback(
            computer, lastFiles, [answer](bool isFirst, const ZVFileList &files, const Error &error) {
                answer->set({isFirst, files, error});
            });
    });
}

// The answer of one of the calls that answer (success, error).
template <typename Call>
Outcome outcomeOf(const Call &call)
{
    return answerOf<Outcome>([&](const auto &answer) {
        call([answer](bool success, const Error &error) { answer->set({success, error}); });
    });
}

Outcome updateFiles(ZVDeviceClient &client, const ZVFileList &files, bool isSyncScene = true)
{
    return outcomeOf([&](auto done) { client.updateFilesWithFilesIsSyncSceneCallback(files, isSyncScene, done); });
}

Outcome notifyOver(ZVDeviceClient &client, bool monitorEnabled)
{
    return outcomeOf(
        [&](auto done) { client.notifyPhotoSyncOverWithSyncMonitorEnabledCallback(monitorEnabled, done); });
}

Outcome setMonitor(ZVDeviceClient &client, bool enabled)
{
    return outcomeOf([&](auto done) { client.updateSyncMonitorSettingWithEnabledCallback(enabled, done); });
}

ZVFilePtr photoWithExtData(const QString &path, const QString &extData)
{
    auto file = std::make_shared<ZVImageFile>(path);
    file->setExtData(extData);
    return file;
}

ZVFilePtr photoWithRecord(const QString &path, bool starred, qint64 orientation, qint64 updateTime)
{
    return photoWithExtData(
        path, ZVImageFile::imageFileExtDataWithStarredOrientationUpdateTime(starred, orientation, updateTime));
}

QVariantMap recordOf(const ZVFilePtr &file)
{
    return QJsonDocument::fromJson(file ? file->extData().toUtf8() : QByteArray()).toVariant().toMap();
}

Error deleteOnPhone(ZVDeviceClient &client, const ZVFileList &files, bool isSyncScene, bool isTrash)
{
    return answerOf<Error>([&](const auto &answer) {
        client
            .deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
                files, isSyncScene, isTrash, false, nullptr, nullptr,
                [answer](const Error &error) { answer->set(error); });
    });
}

Error uploadToPhone(ZVDeviceClient &client, const QString &hostPath, const QString &phoneFolder, bool isSyncScene,
                    const QString &newFilename = QString())
{
    return answerOf<Error>([&](const auto &answer) {
        client
            .uploadFilesToIsSyncSceneNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
                {QUrl::fromLocalFile(hostPath)}, ZVDirectoryFile::directoryWithPath(phoneFolder), isSyncScene, false,
                nullptr, nullptr, nullptr, [](const QUrl &, quint64, quint64, quint64) { return true; }, nullptr,
                [answer](const Error &error, quint64, bool) { answer->set(error); }, newFilename);
    });
}

Error downloadFromPhone(ZVDeviceClient &client, const ZVFilePtr &file, const QString &hostFolder, bool isSyncScene)
{
    return answerOf<Error>([&](const auto &answer) {
        client
            .downloadFilesToHostPathIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
                {file}, QUrl::fromLocalFile(hostFolder), isSyncScene, [](const ZVFilePtr &) { return true; }, nullptr,
                nullptr, nullptr, [](const ZVFilePtr &, quint64, quint64, quint64) { return true; }, nullptr,
                [answer](const Error &error, bool) { answer->set(error); });
    });
}

// Collects the paths of monitor notices under every key, from any thread.
class Heard
{
public:
    ZVDeviceClient::ChangeBlock block()
    {
        return [this](const ZVFileListMap &notice) {
            QMutexLocker lock(&m_mutex);
            for (auto it = notice.begin(); it != notice.end(); ++it)
                for (const ZVFilePtr &file : it.value())
                    m_paths << file->path();
        };
    }
    bool has(const QString &path) const
    {
        QMutexLocker lock(&m_mutex);
        return m_paths.contains(path);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_paths;
};

// The file-change (sync) monitor and the photo library monitor of one phone.
// The library monitor hears every change, after which the same batch has
// reached the sync monitor too; a user's photo written afterwards and heard by
// the library monitor is the sentinel that every earlier batch is through.
struct Monitors
{
    explicit Monitors(TestPhone &phone) : phone(phone)
    {
        phone.client().registerPhotoLibraryChangeWithBlock(library.block());
        phone.client().registerFileChangedMonitorWithCallback(sync.block());
    }
    // Writes a user's photo and waits until the library monitor heard it.
    void sentinel(const QString &name)
    {
        phone.writePhoto(QStringLiteral("DCIM/Camera/") + name);
        ASSERT_TRUE(waitFor([&] { return library.has(TestPhone::phonePath(QStringLiteral("DCIM/Camera/") + name)); }));
    }

    TestPhone &phone;
    Heard library;
    Heard sync;
};

const QString MacA = QStringLiteral("MAC-A");
const QString MacB = QStringLiteral("MAC-B");

// ------------------------------------------------------------------ listing

// Photo sync owns photos only: videos beside them, hidden files and anything
// else stay out of its listing; a .jfif photo is a photo.
TEST(PhotoSyncListingTest, ListsPhotosOnlyWithTheComputersIdentityHashAndTheirRecords)
{
    TestPhone phone({}, true);
    phone.writePhoto(QStringLiteral("DCIM/Camera/IMG_1.JPG"));
    phone.writePhoto(QStringLiteral("Pictures/Screenshots/shot.png"), QSize(32, 32));
    phone.write(QStringLiteral("DCIM/Camera/tiny.jpg"), "abc");
    phone.write(QStringLiteral("DCIM/Camera/VID_1.mp4"), QByteArray(300, 'v'));
    phone.write(QStringLiteral("Movies/clip.mp4"), QByteArray(300, 'v'));
    phone.write(QStringLiteral("DCIM/Camera/.IMG_2.jpg.atomic-Ab12Cd"), QByteArray(300, 'h'));
    phone.write(QStringLiteral("DCIM/Camera/.hidden.jpg"), QByteArray(300, 'h'));
    phone.write(QStringLiteral("Download/scan.jfif"), QByteArray(200, 'j'));
    phone.write(QStringLiteral("Documents/notes.txt"), "not a photo");
    phone.writeSDCardFile(QStringLiteral("DCIM/Camera/card.jpg"), QByteArray(150, 'c'));
    ASSERT_TRUE(
        updateFiles(phone.client(), {photoWithRecord(TestPhone::phonePath(QStringLiteral("DCIM/Camera/IMG_1.JPG")),
                                                     true, 90, 1500000000)})
            .success);

    const Listing listing = list(phone.client(), MacA);
    ASSERT_FALSE(listing.error) << listing.error.description().toStdString();
    const QString card = ZVPhoneFolder::SDCardPath + QStringLiteral("/DCIM/Camera/card.jpg");
    EXPECT_EQ(listing.paths(),
              (QStringList{TestPhone::phonePath(QStringLiteral("DCIM/Camera/IMG_1.JPG")),
                           TestPhone::phonePath(QStringLiteral("DCIM/Camera/tiny.jpg")),
                           TestPhone::phonePath(QStringLiteral("Download/scan.jfif")),
                           TestPhone::phonePath(QStringLiteral("Pictures/Screenshots/shot.png")), card}));

    // Every file carries its phone path as uniPath, its size and the hash the
    // computer computes for its own copy of the same bytes under that name.
    const QMap<QString, QString> locals{
        {TestPhone::phonePath(QStringLiteral("DCIM/Camera/IMG_1.JPG")),
         phone.local(QStringLiteral("DCIM/Camera/IMG_1.JPG"))},
        {TestPhone::phonePath(QStringLiteral("DCIM/Camera/tiny.jpg")),
         phone.local(QStringLiteral("DCIM/Camera/tiny.jpg"))},
        {TestPhone::phonePath(QStringLiteral("Download/scan.jfif")), phone.local(QStringLiteral("Download/scan.jfif"))},
        {card, phone.sdLocal(QStringLiteral("DCIM/Camera/card.jpg"))}};
    for (auto it = locals.begin(); it != locals.end(); ++it) {
        const ZVVisualFilePtr file = listing.file(it.key());
        ASSERT_TRUE(file) << it.key().toStdString();
        EXPECT_EQ(file->uniPath(), it.key());
        EXPECT_EQ(file->size(), QFileInfo(it.value()).size());
        EXPECT_EQ(file->checksum(), NSFileManagerMD5::getMD5WithFilePath(it.value()).value_or(QString()))
            << it.key().toStdString();
    }

    const ZVVisualFilePtr starred = listing.file(TestPhone::phonePath(QStringLiteral("DCIM/Camera/IMG_1.JPG")));
    EXPECT_EQ(recordOf(starred), (QVariantMap{{QStringLiteral("star"), true},
                                              {QStringLiteral("orientation"), 90},
                                              {QStringLiteral("updateTime"), 1500000000}}));
    EXPECT_TRUE(listing.file(TestPhone::phonePath(QStringLiteral("Download/scan.jfif")))->extData().isEmpty());
}

struct RewriteCase
{
    const char *name;
    bool inPlace; // rewritten where it stands, else replaced by a new file
};

class PhotoSyncIdentityHashTest : public ::testing::TestWithParam<RewriteCase>
{
};

// A photo changed since the last listing is hashed anew, even when its size
// and modification time are put back as they were.
TEST_P(PhotoSyncIdentityHashTest, AChangedPhotoIsHashedAnewWhateverItsSizeAndTimeSay)
{
    TestPhone phone;
    const QString local = phone.write(QStringLiteral("DCIM/Camera/a.jpg"), QByteArray(300, 'a'));
    const QString path = TestPhone::phonePath(QStringLiteral("DCIM/Camera/a.jpg"));
    // The photo seems written long before the listing, so the phone may keep
    // what it read of it.
    const testsupport::ClockShift later(10'000);
    const Listing first = list(phone.client(), MacA);
    ASSERT_TRUE(first.file(path));
    ASSERT_EQ(first.file(path)->checksum(), NSFileManagerMD5::getMD5WithFilePath(local).value_or(QString()));

    const std::optional<platform::FileStamp> before = platform::FileStamp::ofPath(QFile::encodeName(local));
    ASSERT_TRUE(before);
    const QByteArray changed(300, 'b');
    // Written again until the change lies in a later clock tick than the
    // first write, the case a stamp can tell at all.
    ASSERT_TRUE(waitFor([&] {
        if (GetParam().inPlace) {
            QFile file(local);
            if (!file.open(QIODevice::ReadWrite) || file.write(changed) != changed.size())
                return false;
        } else {
            const QString aside = local + QStringLiteral(".new");
            QFile file(aside);
            if (!file.open(QIODevice::WriteOnly) || file.write(changed) != changed.size())
                return false;
            file.close();
            if (::rename(QFile::encodeName(aside).constData(), QFile::encodeName(local).constData()) != 0)
                return false;
        }
        const struct timespec times[2] = {
            {0, UTIME_OMIT}, {time_t(before->modifiedNs / 1'000'000'000), long(before->modifiedNs % 1'000'000'000)}};
        if (::utimensat(AT_FDCWD, QFile::encodeName(local).constData(), times, 0) != 0)
            return false;
        const auto now = platform::FileStamp::ofPath(QFile::encodeName(local));
        return now && now->changedNs != before->changedNs;
    }));
    const auto after = platform::FileStamp::ofPath(QFile::encodeName(local));
    ASSERT_EQ(after->size, before->size);
    ASSERT_EQ(after->modifiedNs, before->modifiedNs);

    const Listing second = list(phone.client(), MacA);
    ASSERT_TRUE(second.file(path));
    EXPECT_EQ(second.file(path)->checksum(), NSFileManagerMD5::getMD5WithFilePath(local).value_or(QString()));
    EXPECT_NE(second.file(path)->checksum(), first.file(path)->checksum());
}

INSTANTIATE_TEST_SUITE_P(Rewrites, PhotoSyncIdentityHashTest,
                         ::testing::Values(RewriteCase{"InPlace", true}, RewriteCase{"Replaced", false}),
                         testsupport::CaseName());

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A photo put in place of another with the same size and modification time
// (a copy that keeps the time, say) is another picture: the next listing
// reads its pixel size and date taken anew.
TEST(PhotoSyncListingTest, APhotoReplacedWithTheSameSizeAndTimeIsReadAnew)
{
    TestPhone phone;
    TempDir host;
    const QString wide = host.filePath(QStringLiteral("wide.jpg"));
    const QString tall = host.filePath(QStringLiteral("tall.jpg"));
    ASSERT_TRUE(
        ZVDemoPhone::writePhoto(wide, QSize(64, 48), QDateTime(QDate(2016, 1, 2), QTime(3, 4, 5)), QColor(0x336699)));
    ASSERT_TRUE(
        ZVDemoPhone::writePhoto(tall, QSize(48, 64), QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9)), QColor(0x993366)));
    QByteArray wideBytes = bytesOf(wide);
    QByteArray tallBytes = bytesOf(tall);
    // Made the same size with bytes after the picture's end, which readers pass over.
    const qsizetype size = std::max(wideBytes.size(), tallBytes.size());
    wideBytes.append(QByteArray(size - wideBytes.size(), '\0'));
    tallBytes.append(QByteArray(size - tallBytes.size(), '\0'));
    const QString local = phone.write(QStringLiteral("DCIM/Camera/a.jpg"), wideBytes);
    const QString path = TestPhone::phonePath(QStringLiteral("DCIM/Camera/a.jpg"));
    // Written long before the listings, so the phone may keep what it read.
    const testsupport::ClockShift later(10'000);
    const Listing first = list(phone.client(), MacA);
    ASSERT_TRUE(first.file(path));
    ASSERT_EQ(first.file(path)->width(), 64);

    const std::optional<platform::FileStamp> before = platform::FileStamp::ofPath(QFile::encodeName(local));
    ASSERT_TRUE(before);
    const QString aside = local + QStringLiteral(".new");
    {
        QFile file(aside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(tallBytes), tallBytes.size());
    }
    ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(local).constData()), 0);
    const struct timespec times[2] = {
        {0, UTIME_OMIT}, {time_t(before->modifiedNs / 1'000'000'000), long(before->modifiedNs % 1'000'000'000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(local).constData(), times, 0), 0);
    const auto after = platform::FileStamp::ofPath(QFile::encodeName(local));
    ASSERT_EQ(after->size, before->size);
    ASSERT_EQ(after->modifiedNs, before->modifiedNs);

    const Listing second = list(phone.client(), MacA);
    const ZVVisualFilePtr file = second.file(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->width(), 48);
    EXPECT_EQ(file->height(), 64);
    EXPECT_NE(file->dateTaken(), first.file(path)->dateTaken());
    EXPECT_EQ(file->checksum(), NSFileManagerMD5::getMD5WithFilePath(local).value_or(QString()));
}

// The SD card and the internal storage hold photos of their own, also at the
// same place below their roots: each is read as itself, first and when read
// again from what the phone kept.
TEST(PhotoSyncListingTest, PhotosAtTheSamePlaceOnTheCardAndInTheStorageAreEachReadAsThemselves)
{
    TestPhone phone({}, true);
    const QString inStorage = phone.writePhoto(QStringLiteral("DCIM/Camera/a.jpg"), QSize(64, 48));
    const QString onCard = phone.sdLocal(QStringLiteral("DCIM/Camera/a.jpg"));
    ASSERT_TRUE(
        ZVDemoPhone::writePhoto(onCard, QSize(32, 40), QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9)), QColor(0x993366)));
    const QString storagePath = TestPhone::phonePath(QStringLiteral("DCIM/Camera/a.jpg"));
    const QString cardPath = ZVPhoneFolder::SDCardPath + QStringLiteral("/DCIM/Camera/a.jpg");
    const testsupport::ClockShift later(10'000);
    for (int run = 1; run <= 2; ++run) {
        const Listing listing = list(phone.client(), MacA);
        ASSERT_FALSE(listing.error);
        const ZVVisualFilePtr storageFile = listing.file(storagePath);
        const ZVVisualFilePtr cardFile = listing.file(cardPath);
        ASSERT_TRUE(storageFile && cardFile) << "run " << run;
        EXPECT_EQ(storageFile->width(), 64) << "run " << run;
        EXPECT_EQ(cardFile->width(), 32) << "run " << run;
        EXPECT_NE(storageFile->mediaId(), cardFile->mediaId()) << "run " << run;
        EXPECT_EQ(storageFile->checksum(), NSFileManagerMD5::getMD5WithFilePath(inStorage).value_or(QString()))
            << "run " << run;
        EXPECT_EQ(cardFile->checksum(), NSFileManagerMD5::getMD5WithFilePath(onCard).value_or(QString()))
            << "run " << run;
        EXPECT_NE(storageFile->checksum(), cardFile->checksum()) << "run " << run;
    }
}

// The media scan passes over hidden folders, folders marked .nomedia and the
// Android folder. A photo the last sync recorded there is still the phone's:
// listed, it is not taken for deleted; one that is really gone stays out.
TEST(PhotoSyncListingTest, APhotoTheLastSyncRecordedIsListedWhereverItLies)
{
    TestPhone phone;
    phone.writePhoto(QStringLiteral("DCIM/Camera/IMG_1.jpg"));
    phone.write(QStringLiteral("Pictures/.private/kept.jpg"), QByteArray(120, 'k'));
    phone.write(QStringLiteral("Pictures/Secret/.nomedia"), QByteArray());
    phone.write(QStringLiteral("Pictures/Secret/also.jpg"), QByteArray(130, 's'));
    phone.write(QStringLiteral("Pictures/.private/unrecorded.jpg"), QByteArray(140, 'u'));
    phone.write(QStringLiteral("Pictures/.private/clip.mp4"), QByteArray(150, 'v'));
    const QStringList recorded{TestPhone::phonePath(QStringLiteral("Pictures/.private/kept.jpg")),
                               TestPhone::phonePath(QStringLiteral("Pictures/Secret/also.jpg")),
                               TestPhone::phonePath(QStringLiteral("Pictures/.private/clip.mp4")),
                               TestPhone::phonePath(QStringLiteral("Pictures/gone.jpg"))};
    ZVFileList lastFiles;
    for (const QString &path : recorded)
        lastFiles.append(std::make_shared<ZVImageFile>(path));

    const Listing listing = list(phone.client(), MacA, lastFiles);
    ASSERT_FALSE(listing.error) << listing.error.description().toStdString();
    EXPECT_EQ(listing.paths(), (QStringList{TestPhone::phonePath(QStringLiteral("DCIM/Camera/IMG_1.jpg")),
                                            TestPhone::phonePath(QStringLiteral("Pictures/.private/kept.jpg")),
                                            TestPhone::phonePath(QStringLiteral("Pictures/Secret/also.jpg"))}));
    const ZVVisualFilePtr kept = listing.file(TestPhone::phonePath(QStringLiteral("Pictures/.private/kept.jpg")));
    EXPECT_EQ(kept->checksum(),
              NSFileManagerMD5::getMD5WithFilePath(phone.local(QStringLiteral("Pictures/.private/kept.jpg")))
                  .value_or(QString()));
}

// What stands at the place of a recorded photo the media scan passes over
// is looked at itself: a link there (even to a photo of the phone) and a
// pipe are listed as items of their kind, never as the photo a link leads
// to, never opened, and never taken for a deletion.
struct UnscannedEntryCase
{
    const char *name;
    QString folder;
    bool link;
};

void PrintTo(const UnscannedEntryCase &c, std::ostream *os)
{
    *os << c.name;
}

class PhotoSyncUnscannedEntryTest : public ::testing::TestWithParam<UnscannedEntryCase>
{
};

TEST_P(PhotoSyncUnscannedEntryTest, IsListedAsItsOwnKindWithoutFollowingOrOpeningIt)
{
    const UnscannedEntryCase &c = GetParam();
    TestPhone phone;
    phone.writePhoto(QStringLiteral("DCIM/Camera/IMG_1.jpg"));
    phone.write(QStringLiteral("Pictures/Secret/.nomedia"), QByteArray());
    phone.write(c.folder + QStringLiteral("/other.jpg"), QByteArray(120, 'o'));
    const QString relative = c.folder + QStringLiteral("/kept.jpg");
    const QString local = phone.local(relative);
    if (c.link)
        ASSERT_EQ(::symlink("../../DCIM/Camera/IMG_1.jpg", QFile::encodeName(local).constData()), 0);
    else
        ASSERT_EQ(::mkfifo(QFile::encodeName(local).constData(), 0600), 0);
    const QString path = TestPhone::phonePath(relative);

    const Listing listing = list(phone.client(), MacA, {std::make_shared<ZVImageFile>(path)});
    ASSERT_FALSE(listing.error) << listing.error.description().toStdString();
    ZVFilePtr listed;
    for (const ZVFilePtr &file : listing.files)
        if (file->path() == path)
            listed = file;
    ASSERT_TRUE(listed) << "the recorded photo's place reads as a deletion";
    EXPECT_EQ(ZVOtherKind::of(*listed), c.link ? QStringLiteral("inode/symlink") : QStringLiteral("inode/fifo"));
    EXPECT_TRUE(listed->checksum().isEmpty());
    EXPECT_TRUE(QFileInfo(local).isSymLink() == c.link);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PhotoSyncUnscannedEntryTest,
    ::testing::Values(UnscannedEntryCase{"LinkInHiddenFolder", QStringLiteral("Pictures/.private"), true},
                      UnscannedEntryCase{"PipeInHiddenFolder", QStringLiteral("Pictures/.private"), false},
                      UnscannedEntryCase{"LinkInNoMediaFolder", QStringLiteral("Pictures/Secret"), true},
                      UnscannedEntryCase{"PipeInNoMediaFolder", QStringLiteral("Pictures/Secret"), false}),
    testsupport::CaseName());

// The computer may still be reading its record when the phone starts its
// scan: the recorded paths come later and are used as if given at the start;
// paths that never come end the listing as cancelled, and the phone is free
// for the next listing.
TEST(PhotoSyncListingTest, RecordedPathsGivenWhileThePhoneScansAreUsedAndWithdrawnOnesCancelTheListing)
{
    TestPhone phone;
    phone.writePhoto(QStringLiteral("DCIM/Camera/IMG_1.jpg"));
    phone.write(QStringLiteral("Pictures/.private/kept.jpg"), QByteArray(120, 'k'));
    const QString kept = TestPhone::phonePath(QStringLiteral("Pictures/.private/kept.jpg"));

    auto given = std::make_shared<ZVRecordedPhotoPaths>();
    auto answer = std::make_shared<Answer<Listing>>();
    phone.client().execPhotoSyncWithMacUUIDRecordedPathsCallback(
        MacA, given, [answer](bool isFirst, const ZVFileList &files, const Error &error) {
            answer->set({isFirst, files, error});
        });
    given->provide({{kept}, 3});
    given->withdraw(); // too late: the paths were given
    ASSERT_TRUE(answer->wait());
    const Listing listing = answer->value();
    ASSERT_FALSE(listing.error) << listing.error.description().toStdString();
    EXPECT_EQ(listing.paths(), (QStringList{TestPhone::phonePath(QStringLiteral("DCIM/Camera/IMG_1.jpg")), kept}));
    Error stateError;
    EXPECT_EQ(phone.transport()->photoSyncState(MacA, &stateError).value(QStringLiteral("lastFileCount")).toLongLong(),
              3);

    auto withdrawn = std::make_shared<ZVRecordedPhotoPaths>();
    auto cancelled = std::make_shared<Answer<Listing>>();
    phone.client().execPhotoSyncWithMacUUIDRecordedPathsCallback(
        MacA, withdrawn, [cancelled](bool isFirst, const ZVFileList &files, const Error &error) {
            cancelled->set({isFirst, files, error});
        });
    withdrawn->withdraw();
    ASSERT_TRUE(cancelled->wait());
    EXPECT_EQ(cancelled->value().error.code(), ZVDeviceError::Cancelled);
    EXPECT_TRUE(cancelled->value().files.isEmpty());

    const Listing again = list(phone.client(), MacA, {std::make_shared<ZVImageFile>(kept)});
    ASSERT_FALSE(again.error) << again.error.description().toStdString();
    EXPECT_EQ(again.paths(), listing.paths());
}

// A large phone's listing reaches its caller block by block while the scan
// goes on, so the caller never holds the phone's whole list of items: every
// photo comes once, with its hash, and so do the recorded photos the media
// scan passes over; the whole-list form lists the same.
TEST(PhotoSyncListingTest, ALargePhoneIsHandedOverInBlocksEveryPhotoOnceWithItsHash)
{
    TestPhone phone;
    constexpr int Photos = 5000;
    QStringList expected;
    for (int i = 0; i < Photos; ++i) {
        const QString relative = QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        phone.write(relative, QByteArray(64 + i % 7, char('a' + i % 26)));
        expected << TestPhone::phonePath(relative);
    }
    phone.write(QStringLiteral("Pictures/.private/kept.jpg"), QByteArray(120, 'k'));
    const QString kept = TestPhone::phonePath(QStringLiteral("Pictures/.private/kept.jpg"));
    expected << kept;
    expected.sort();

    struct Taken
    {
        QMutex mutex;
        int blocks = 0;
        QMap<QString, int> seen;
        QMap<QString, QString> checksums;
    };
    auto taken = std::make_shared<Taken>();
    auto given = std::make_shared<ZVRecordedPhotoPaths>();
    given->provide({{kept, expected.first()}, 2});
    auto answer = std::make_shared<Answer<Listing>>();
    phone.client().execPhotoSyncWithMacUUIDRecordedPathsBlockHandlerCallback(
        MacA, given,
        [taken](ZVFileList &block) {
            QMutexLocker lock(&taken->mutex);
            ++taken->blocks;
            for (const ZVFilePtr &file : block) {
                ++taken->seen[file->path()];
                taken->checksums.insert(file->path(), file->checksum());
            }
        },
        [answer](bool isFirst, const ZVFileList &files, const Error &error) {
            answer->set({isFirst, files, error});
        });
    ASSERT_TRUE(answer->wait());
    ASSERT_FALSE(answer->value().error) << answer->value().error.description().toStdString();
    EXPECT_TRUE(answer->value().files.isEmpty());

    QMutexLocker lock(&taken->mutex);
    EXPECT_GE(taken->blocks, 2);
    EXPECT_EQ(taken->seen.keys(), expected);
    EXPECT_EQ(std::count_if(taken->seen.cbegin(), taken->seen.cend(), [](int times) { return times != 1; }), 0);
    for (const QString &path : {kept, expected.first(), expected.at(Photos / 2)}) {
        const QString local = phone.local(path.mid(TestPhone::phonePath(QString()).size()));
        EXPECT_EQ(taken->checksums.value(path), NSFileManagerMD5::getMD5WithFilePath(local).value_or(QString()))
            << path.toStdString();
    }

    ZVFileList lastFiles{std::make_shared<ZVImageFile>(kept)};
    const Listing whole = list(phone.client(), MacA, lastFiles);
    ASSERT_FALSE(whole.error) << whole.error.description().toStdString();
    EXPECT_EQ(whole.paths(), expected);
}

// A hash asked right after a photo scan may take the version the scan
// listed, without looking at the file again. A scan that stopped on its way
// leaves no such version behind: a photo it passed that changed afterwards is
// read anew.
TEST(PhotoSyncListingTest, AScanThatStoppedLeavesNoListedVersionToHashBy)
{
    TestPhone phone({}, true);
    const QString local = phone.write(QStringLiteral("DCIM/Camera/a.jpg"), QByteArray(300, 'a'));
    // The card is walked after the storage: the stop comes there.
    phone.writeSDCardFile(QStringLiteral("DCIM/Camera/b.jpg"), QByteArray(200, 'b'));
    const QString path = TestPhone::phonePath(QStringLiteral("DCIM/Camera/a.jpg"));
    // Written long before the scans, so the phone keeps what it read.
    const testsupport::ClockShift later(10'000);
    const Listing first = list(phone.client(), MacA);
    ASSERT_FALSE(first.error) << first.error.description().toStdString();
    ASSERT_TRUE(first.file(path));

    bool stop = false;
    Error error;
    EXPECT_FALSE(phone.transport()->scanMediaLibraryInBlocks(
        ZVMediaKind::Image, &error, [&stop] { return stop; }, [&stop](ZVFileList &) { stop = true; }));
    EXPECT_EQ(error.code(), ZVDeviceError::Cancelled);

    phone.write(QStringLiteral("DCIM/Camera/a.jpg"), QByteArray(400, 'c'));
    Error hashError;
    EXPECT_EQ(phone.transport()->identityHashOfFile(path, &hashError).toStdString(),
              NSFileManagerMD5::getMD5WithFilePath(local).value_or(QString()).toStdString());
    EXPECT_FALSE(hashError);
}

// A folder the scan cannot read makes no list: a sync would take its photos
// for deleted. Root reads any folder, so it runs without that power here.
TEST(PhotoSyncListingTest, AFolderThatCannotBeReadFailsTheListing)
{
    TestPhone phone;
    phone.writePhoto(QStringLiteral("DCIM/Camera/IMG_1.jpg"));
    phone.writePhoto(QStringLiteral("Pictures/Trip/a.jpg"));
    const QString trip = phone.local(QStringLiteral("Pictures/Trip"));
    ASSERT_TRUE(QFile::setPermissions(trip, QFileDevice::Permissions()));
    Listing listing;
    Error scanError;
    ZVFileList scanned;
    {
        testsupport::NoAccessOverride asAnyUser;
        ASSERT_TRUE(asAnyUser.applied());
        listing = list(phone.client(), MacA);
        scanned = phone.transport()->scanMediaLibrary(ZVMediaKind::Visual, &scanError);
    }
    ASSERT_TRUE(QFile::setPermissions(trip, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_TRUE(listing.error);
    EXPECT_TRUE(listing.files.isEmpty());
    EXPECT_TRUE(scanError);
    EXPECT_TRUE(scanned.isEmpty());

    const Listing again = list(phone.client(), MacA);
    ASSERT_FALSE(again.error) << again.error.description().toStdString();
    EXPECT_EQ(again.files.size(), 2);
}

// A photo the phone cannot read is listed, with the reason and without an
// identity: a hash made without its bytes would be another photo's.
TEST(PhotoSyncListingTest, APhotoThatCannotBeReadIsListedAsUnreadableWithoutAnIdentity)
{
    TestPhone phone;
    phone.writePhoto(QStringLiteral("DCIM/Camera/A.jpg"));
    phone.writePhoto(QStringLiteral("DCIM/Camera/B.jpg"), QSize(40, 30));
    const QString b = phone.local(QStringLiteral("DCIM/Camera/B.jpg"));
    ASSERT_TRUE(QFile::setPermissions(b, QFileDevice::Permissions()));
    Listing listing;
    {
        testsupport::NoAccessOverride asAnyUser;
        ASSERT_TRUE(asAnyUser.applied());
        listing = list(phone.client(), MacA);
    }
    ASSERT_TRUE(QFile::setPermissions(b, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_FALSE(listing.error) << listing.error.description().toStdString();
    const ZVVisualFilePtr unreadable = listing.file(TestPhone::phonePath(QStringLiteral("DCIM/Camera/B.jpg")));
    ASSERT_TRUE(unreadable);
    EXPECT_TRUE(unreadable->checksum().isEmpty());
    EXPECT_FALSE(unreadable->readError().isEmpty());
    const ZVVisualFilePtr readable = listing.file(TestPhone::phonePath(QStringLiteral("DCIM/Camera/A.jpg")));
    ASSERT_TRUE(readable);
    EXPECT_FALSE(readable->checksum().isEmpty());
    EXPECT_TRUE(readable->readError().isEmpty());

    const Listing again = list(phone.client(), MacA);
    const ZVVisualFilePtr readAgain = again.file(TestPhone::phonePath(QStringLiteral("DCIM/Camera/B.jpg")));
    ASSERT_TRUE(readAgain);
    EXPECT_FALSE(readAgain->checksum().isEmpty());
    EXPECT_TRUE(readAgain->readError().isEmpty());
}

TEST(PhotoSyncListingTest, TheFirstSyncFlagIsKeptPerComputerOnThePhoneUntilASyncIsDeclaredOver)
{
    TestPhone phone;
    phone.writePhoto(QStringLiteral("DCIM/Camera/a.jpg"));

    EXPECT_TRUE(list(phone.client(), MacA).isFirstSync);
    // Listing alone, say of a run that broke off, does not end the first sync.
    EXPECT_TRUE(list(phone.client(), MacA).isFirstSync);
    // The end notice speaks for the computer of the last listing.
    EXPECT_TRUE(notifyOver(phone.client(), false).success);
    EXPECT_FALSE(list(phone.client(), MacA).isFirstSync);
    EXPECT_TRUE(list(phone.client(), MacB).isFirstSync);

    // The phone keeps it: another client of the same phone folder sees it.
    auto transport = std::make_shared<ZVSimulatedPhone>(phone.path());
    ZVGenericDevicePtr device(new ZVUSBDevice(2));
    device->setSerialNumber(phone.serialNumber());
    device->setTransport(transport);
    ZVDeviceClient again(device);
    EXPECT_FALSE(list(again, MacA).isFirstSync);
    EXPECT_TRUE(list(again, MacB).isFirstSync);
    again.cleanUpForQuit();
}

TEST(PhotoSyncListingTest, AnEmptyComputerIdentityIsRefused)
{
    TestPhone phone;
    EXPECT_EQ(list(phone.client(), QString()).error.code(), ZVDeviceError::InvalidName);
}

// ------------------------------------------------------------------ records

struct RecordCase
{
    const char *name;
    QString extData;      // written over {"star": true, "orientation": 90, "updateTime": 100}
    QVariantMap expected; // the record listed afterwards
};

class PhotoSyncRecordTest : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(PhotoSyncRecordTest, WritesWhatIsValidAndKeepsTheRest)
{
    TestPhone phone;
    phone.writePhoto(QStringLiteral("DCIM/Camera/a.jpg"));
    const QString path = TestPhone::phonePath(QStringLiteral("DCIM/Camera/a.jpg"));
    ASSERT_TRUE(updateFiles(phone.client(), {photoWithRecord(path, true, 90, 100)}).success);

    const Outcome outcome = updateFiles(phone.client(), {photoWithExtData(path, GetParam().extData)});
    EXPECT_TRUE(outcome.success) << outcome.error.description().toStdString();
    const ZVVisualFilePtr listed = list(phone.client(), MacA).file(path);
    ASSERT_TRUE(listed);
    EXPECT_EQ(recordOf(listed), GetParam().expected);
    EXPECT_EQ(listed->starred(), GetParam().expected.value(QStringLiteral("star")).toBool());
    EXPECT_EQ(listed->rotateAngle(), GetParam().expected.value(QStringLiteral("orientation")).toLongLong());
}

const QVariantMap Before{
    {QStringLiteral("star"), true}, {QStringLiteral("orientation"), 90}, {QStringLiteral("updateTime"), 100}};

INSTANTIATE_TEST_SUITE_P(
    ExtData, PhotoSyncRecordTest,
    ::testing::Values(
        RecordCase{"AllThree",
                   QStringLiteral(R"({"star":false,"orientation":270,"updateTime":1600000000})"),
                   {{QStringLiteral("star"), false},
                    {QStringLiteral("orientation"), 270},
                    {QStringLiteral("updateTime"), 1600000000}}},
        RecordCase{"StarAsNumbers",
                   QStringLiteral(R"({"star":0,"orientation":180})"),
                   {{QStringLiteral("star"), false},
                    {QStringLiteral("orientation"), 180},
                    {QStringLiteral("updateTime"), 100}}},
        RecordCase{
            "UnsetStarAndRotationKeepWhatIsStored",
            QStringLiteral(R"({"star":-1,"orientation":9999,"updateTime":200})"),
            {{QStringLiteral("star"), true}, {QStringLiteral("orientation"), 90}, {QStringLiteral("updateTime"), 200}}},
        RecordCase{"ValuesOfTheWrongTypeAreIgnored",
                   QStringLiteral(R"({"star":"yes","orientation":"270","updateTime":[1],"extra":1})"), Before},
        RecordCase{"FractionsAndOddAnglesAreIgnored", QStringLiteral(R"({"orientation":45,"updateTime":1.5})"), Before},
        RecordCase{"NothingToWrite", QString(), Before}),
    testsupport::CaseName());

TEST(PhotoSyncRecordTest, SDCardRecordsAreKeptUnderTheSDCardRootAndListedBack)
{
    TestPhone phone({}, true);
    phone.writeSDCardFile(QStringLiteral("DCIM/Camera/b.jpg"), QByteArray(200, 'b'));
    // A file of the same relative path on internal storage keeps its own record.
    phone.writePhoto(QStringLiteral("DCIM/Camera/b.jpg"));
    const QString card = ZVPhoneFolder::SDCardPath + QStringLiteral("/DCIM/Camera/b.jpg");
    ASSERT_TRUE(updateFiles(phone.client(), {photoWithRecord(card, true, 180, 300)}).success);

    const QMap<QString, QVariantMap> stored = ZVPhoneFolder(phone.path()).metaData();
    EXPECT_EQ(stored.keys(), QStringList{card});
    const Listing listing = list(phone.client(), MacA);
    EXPECT_EQ(recordOf(listing.file(card)).value(QStringLiteral("orientation")).toLongLong(), 180);
    EXPECT_TRUE(listing.file(TestPhone::phonePath(QStringLiteral("DCIM/Camera/b.jpg")))->extData().isEmpty());
}

struct RefusedCase
{
    const char *name;
    QString path;
    QString extData;
    qint64 code;
};

class PhotoSyncRefusedRecordTest : public ::testing::TestWithParam<RefusedCase>
{
};

// One refused file fails the whole call, and nothing of it is written.
TEST_P(PhotoSyncRefusedRecordTest, FailsTheWholeCallAndWritesNothing)
{
    TestPhone phone;
    phone.writePhoto(QStringLiteral("DCIM/Camera/a.jpg"));
    const QString good = TestPhone::phonePath(QStringLiteral("DCIM/Camera/a.jpg"));
    const Outcome outcome = updateFiles(
        phone.client(), {photoWithRecord(good, true, 90, 1), photoWithExtData(GetParam().path, GetParam().extData)});
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error.code(), GetParam().code);
    EXPECT_TRUE(ZVPhoneFolder(phone.path()).metaData().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(phone.path() + QLatin1Char('/') + ZVPhoneFolder::MetaDataJournalFileName));
}

const QString AnyRecord = QStringLiteral(R"({"star":true})");

INSTANTIATE_TEST_SUITE_P(
    Files, PhotoSyncRefusedRecordTest,
    ::testing::Values(
        RefusedCase{"OutsideTheStorage", QStringLiteral("/etc/passwd"), AnyRecord, ZVDeviceError::NotFound},
        RefusedCase{"ClimbingOutOfTheStorage", QStringLiteral("/storage/emulated/0/../../sdcard9/x.jpg"), AnyRecord,
                    ZVDeviceError::NotFound},
        RefusedCase{"Relative", QStringLiteral("DCIM/Camera/a.jpg"), AnyRecord, ZVDeviceError::InvalidName},
        RefusedCase{"Empty", QString(), AnyRecord, ZVDeviceError::InvalidName},
        RefusedCase{"NulInTheName",
                    QStringLiteral("/storage/emulated/0/DCIM/Camera/a.jpg") + QChar(u'\0') + QStringLiteral("x"),
                    AnyRecord, ZVDeviceError::InvalidName},
        RefusedCase{"MissingFile", QStringLiteral("/storage/emulated/0/DCIM/Camera/gone.jpg"), AnyRecord,
                    ZVDeviceError::NotFound},
        RefusedCase{"Folder", QStringLiteral("/storage/emulated/0/DCIM/Camera"), AnyRecord, ZVDeviceError::InvalidName},
        RefusedCase{"NotJson", QStringLiteral("/storage/emulated/0/DCIM/Camera/a.jpg"), QStringLiteral("{star"),
                    ZVDeviceError::InvalidName},
        RefusedCase{"NotAnObject", QStringLiteral("/storage/emulated/0/DCIM/Camera/a.jpg"), QStringLiteral("[1]"),
                    ZVDeviceError::InvalidName}),
    testsupport::CaseName());

// ------------------------------------------------------------------ sync scene and monitor

TEST(PhotoSyncMonitorTest, TheSyncMonitorHearsUserChangesOnlyWhileItIsOnForTheComputer)
{
    TestPhone phone;
    Monitors monitors(phone);
    // Off until a computer switches it on.
    monitors.sentinel(QStringLiteral("while-off.jpg"));
    EXPECT_FALSE(monitors.sync.has(TestPhone::phonePath(QStringLiteral("DCIM/Camera/while-off.jpg"))));

    list(phone.client(), MacA);
    ASSERT_TRUE(notifyOver(phone.client(), true).success);
    phone.writePhoto(QStringLiteral("DCIM/Camera/while-on.jpg"));
    EXPECT_TRUE(
        waitFor([&] { return monitors.sync.has(TestPhone::phonePath(QStringLiteral("DCIM/Camera/while-on.jpg"))); }));

    ASSERT_TRUE(setMonitor(phone.client(), false).success);
    monitors.sentinel(QStringLiteral("off-again.jpg"));
    EXPECT_FALSE(monitors.sync.has(TestPhone::phonePath(QStringLiteral("DCIM/Camera/off-again.jpg"))));

    // The switch is per computer: another computer's leaves this one off.
    const QVariantMap states = ZVPhoneFolder(phone.path()).photoSyncStates();
    EXPECT_EQ(states.value(MacA).toMap().value(QStringLiteral("syncMonitorEnabled")), QVariant(false));
    ASSERT_TRUE(setMonitor(phone.client(), true).success);
    list(phone.client(), MacB);
    ASSERT_TRUE(setMonitor(phone.client(), false).success);
    EXPECT_EQ(
        ZVPhoneFolder(phone.path()).photoSyncStates().value(MacA).toMap().value(QStringLiteral("syncMonitorEnabled")),
        QVariant(true));
}

TEST(PhotoSyncMonitorTest, SyncSceneWritesAreNotReportedBackAsUserChanges)
{
    TestPhone phone;
    TempDir host;
    phone.writePhoto(QStringLiteral("DCIM/Camera/rated.jpg"));
    phone.writePhoto(QStringLiteral("DCIM/Camera/doomed.jpg"));
    const QString upload = host.writeFile(QStringLiteral("from-mac.jpg"), QByteArray(500, 'm'));
    Monitors monitors(phone);
    list(phone.client(), MacA);
    ASSERT_TRUE(setMonitor(phone.client(), true).success);

    const QString camera = TestPhone::phonePath(QStringLiteral("DCIM/Camera"));
    ASSERT_FALSE(uploadToPhone(phone.client(), upload, camera, true));
    ASSERT_TRUE(updateFiles(phone.client(), {photoWithRecord(camera + QStringLiteral("/rated.jpg"), true, 90, 5)}, true)
                    .success);
    ASSERT_FALSE(deleteOnPhone(phone.client(), {phone.fileAt(QStringLiteral("DCIM/Camera/doomed.jpg"))}, true, true));
    monitors.sentinel(QStringLiteral("user.jpg"));

    EXPECT_TRUE(waitFor([&] { return monitors.sync.has(camera + QStringLiteral("/user.jpg")); }));
    for (const QString &name :
         {QStringLiteral("from-mac.jpg"), QStringLiteral("rated.jpg"), QStringLiteral("doomed.jpg")})
        EXPECT_FALSE(monitors.sync.has(camera + QLatin1Char('/') + name)) << name.toStdString();
    // The library still tells the photo pages what changed.
    EXPECT_TRUE(monitors.library.has(camera + QStringLiteral("/from-mac.jpg")));
    EXPECT_TRUE(monitors.library.has(camera + QStringLiteral("/doomed.jpg")));

    // The same writes outside a sync are the user's.
    const QString second = host.writeFile(QStringLiteral("second.jpg"), QByteArray(500, 's'));
    ASSERT_FALSE(uploadToPhone(phone.client(), second, camera, false));
    ASSERT_TRUE(
        updateFiles(phone.client(), {photoWithRecord(camera + QStringLiteral("/rated.jpg"), false, 0, 6)}, false)
            .success);
    EXPECT_TRUE(waitFor([&] {
        return monitors.sync.has(camera + QStringLiteral("/second.jpg")) &&
               monitors.sync.has(camera + QStringLiteral("/rated.jpg"));
    }));
}

// ------------------------------------------------------------------ transfers

TEST(PhotoSyncTransferTest, SyncSceneUploadAndDownloadCopyTheBytes)
{
    TestPhone phone;
    TempDir host;
    const QByteArray bytes(3000, 'u');
    const QString source = host.writeFile(QStringLiteral("mac/IMG_9.jpg"), bytes);
    // A folder the phone does not have yet is made.
    const QString album = TestPhone::phonePath(QStringLiteral("Pictures/Trip"));
    ASSERT_FALSE(uploadToPhone(phone.client(), source, album, true));
    QFile uploaded(phone.local(QStringLiteral("Pictures/Trip/IMG_9.jpg")));
    ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(uploaded.readAll(), bytes);

    const QString into = host.path() + QStringLiteral("/down");
    QDir().mkpath(into);
    ASSERT_FALSE(
        downloadFromPhone(phone.client(), phone.fileAt(QStringLiteral("Pictures/Trip/IMG_9.jpg")), into, true));
    QFile downloaded(into + QStringLiteral("/IMG_9.jpg"));
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), bytes);
}

// A sync's upload that is given no answer for a taken name never writes
// over the phone's file: it takes the name only while it is free.
TEST(PhotoSyncTransferTest, NeitherASyncNorAnOrdinaryUploadReplacesThePhonesVersionUnasked)
{
    TestPhone phone;
    TempDir host;
    const QString camera = TestPhone::phonePath(QStringLiteral("DCIM/Camera"));
    phone.write(QStringLiteral("DCIM/Camera/a.jpg"), "phone");
    const QString local = phone.local(QStringLiteral("DCIM/Camera/a.jpg"));
    auto bytesOnPhone = [&] {
        QFile file(local);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    ASSERT_FALSE(uploadToPhone(phone.client(), host.writeFile(QStringLiteral("1/a.jpg"), "ordinary"), camera, false));
    EXPECT_EQ(bytesOnPhone(), QByteArray("phone"));
    const Error refused =
        uploadToPhone(phone.client(), host.writeFile(QStringLiteral("2/a.jpg"), "computer"), camera, true);
    EXPECT_EQ(refused.code(), ZVDeviceError::AlreadyExists);
    EXPECT_EQ(bytesOnPhone(), QByteArray("phone"));
}

// The library may spell a photo's name in other letter case than the phone:
// sent under the phone's name, it goes to the place of the phone's photo
// instead of landing beside it, and unasked it leaves that photo whole. A
// name that is no plain name is refused.
TEST(PhotoSyncTransferTest, AnUploadUnderThePhonesNameGoesToThePlaceOfThePhonesPhoto)
{
    TestPhone phone;
    TempDir host;
    const QString camera = TestPhone::phonePath(QStringLiteral("DCIM/Camera"));
    phone.write(QStringLiteral("DCIM/Camera/IMG_1.jpg"), "phone");
    const QString source = host.writeFile(QStringLiteral("img_1.jpg"), "computer");

    EXPECT_EQ(uploadToPhone(phone.client(), source, camera, true, QStringLiteral("IMG_1.jpg")).code(),
              ZVDeviceError::AlreadyExists);
    EXPECT_EQ(QDir(phone.local(QStringLiteral("DCIM/Camera"))).entryList(QDir::Files),
              QStringList{QStringLiteral("IMG_1.jpg")});
    QFile placed(phone.local(QStringLiteral("DCIM/Camera/IMG_1.jpg")));
    ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
    EXPECT_EQ(placed.readAll(), QByteArray("phone"));

    const Error refused = uploadToPhone(phone.client(), source, camera, true, QStringLiteral("../IMG_1.jpg"));
    EXPECT_EQ(refused.code(), ZVDeviceError::InvalidName);
    EXPECT_FALSE(QFile::exists(phone.local(QStringLiteral("DCIM/IMG_1.jpg"))));
}

TEST(PhotoSyncTransferTest, DeletingIntoTheTrashKeepsTheFileAndItsRecordOffTheListing)
{
    TestPhone phone;
    const QString path = phone.writePhoto(QStringLiteral("DCIM/Camera/old.jpg"));
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const QString phonePath = TestPhone::phonePath(QStringLiteral("DCIM/Camera/old.jpg"));
    ASSERT_TRUE(updateFiles(phone.client(), {photoWithRecord(phonePath, true, 270, 9)}).success);

    ASSERT_FALSE(deleteOnPhone(phone.client(), {phone.fileAt(QStringLiteral("DCIM/Camera/old.jpg"))}, true, true));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(list(phone.client(), MacA).paths().isEmpty());

    const QVariantMap trash = ZVPhoneFolder(phone.path()).trashItems();
    ASSERT_EQ(trash.size(), 1);
    const QString id = trash.firstKey();
    const QVariantMap item = trash.value(id).toMap();
    EXPECT_EQ(item.value(QStringLiteral("path")).toString(), phonePath);
    EXPECT_EQ(item.value(QStringLiteral("metaData")).toMap().value(QStringLiteral("orientation")).toLongLong(), 270);
    QFile kept(ZVPhoneFolder(phone.path()).trashPath() + QLatin1Char('/') + id + QStringLiteral("/old.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);

    // A new photo under the old name does not take over the trashed one's star.
    phone.writePhoto(QStringLiteral("DCIM/Camera/old.jpg"));
    EXPECT_TRUE(list(phone.client(), MacA).file(phonePath)->extData().isEmpty());
}

// What a process killed between the trash's record and its move leaves: an
// entry whose folder holds nothing. The next move into the trash drops such
// entries; one that holds its item, and one so young that its move may still
// be under way in another process, stay.
TEST(PhotoSyncTransferTest, TrashEntriesThatHoldNothingAreDroppedAtTheNextMoveIntoTheTrash)
{
    TestPhone phone;
    const ZVPhoneFolder folder(phone.path());
    phone.writePhoto(QStringLiteral("DCIM/Camera/kept.jpg"));
    ASSERT_FALSE(deleteOnPhone(phone.client(), {phone.fileAt(QStringLiteral("DCIM/Camera/kept.jpg"))}, true, true));
    QVariantMap items = folder.trashItems();
    ASSERT_EQ(items.size(), 1);
    const QString keptId = items.firstKey();

    const qint64 longAgo = QDateTime::currentSecsSinceEpoch() - 3600;
    const auto entry = [](const QString &name, qint64 when) {
        return QVariantMap{{QStringLiteral("path"), TestPhone::phonePath(QStringLiteral("DCIM/Camera/") + name)},
                           {QStringLiteral("dateTrashed"), when}};
    };
    items.insert(QStringLiteral("EMPTY-FOLDER"), entry(QStringLiteral("a.jpg"), longAgo));
    items.insert(QStringLiteral("NO-FOLDER"), entry(QStringLiteral("b.jpg"), longAgo));
    items.insert(QStringLiteral("MOVE-UNDER-WAY"), entry(QStringLiteral("c.jpg"), QDateTime::currentSecsSinceEpoch()));
    ASSERT_TRUE(QDir().mkpath(folder.trashPath() + QStringLiteral("/EMPTY-FOLDER")));
    ASSERT_TRUE(QDir().mkpath(folder.trashPath() + QStringLiteral("/MOVE-UNDER-WAY")));
    // The item's own folder is old too, and holds it.
    QVariantMap kept = items.value(keptId).toMap();
    kept.insert(QStringLiteral("dateTrashed"), longAgo);
    items.insert(keptId, kept);
    ASSERT_TRUE(ZVPhoneFolder::writeJson(phone.path() + QLatin1Char('/') + ZVPhoneFolder::TrashFileName, items));

    phone.writePhoto(QStringLiteral("DCIM/Camera/next.jpg"));
    ASSERT_FALSE(deleteOnPhone(phone.client(), {phone.fileAt(QStringLiteral("DCIM/Camera/next.jpg"))}, true, true));

    items = folder.trashItems();
    EXPECT_FALSE(items.contains(QStringLiteral("EMPTY-FOLDER")));
    EXPECT_FALSE(items.contains(QStringLiteral("NO-FOLDER")));
    EXPECT_FALSE(QFileInfo::exists(folder.trashPath() + QStringLiteral("/EMPTY-FOLDER")));
    EXPECT_TRUE(items.contains(QStringLiteral("MOVE-UNDER-WAY")));
    EXPECT_TRUE(items.contains(keptId));
    EXPECT_TRUE(QFileInfo::exists(folder.trashPath() + QLatin1Char('/') + keptId + QStringLiteral("/kept.jpg")));
    QStringList paths;
    for (const QVariant &item : items)
        paths.append(item.toMap().value(QStringLiteral("path")).toString());
    EXPECT_TRUE(paths.contains(TestPhone::phonePath(QStringLiteral("DCIM/Camera/next.jpg"))));
    EXPECT_EQ(items.size(), 3);
}

TEST(PhotoSyncTransferTest, DeletingWithoutTheTrashRemovesOutright)
{
    TestPhone phone;
    const QString path = phone.writePhoto(QStringLiteral("DCIM/Camera/old.jpg"));
    ASSERT_FALSE(deleteOnPhone(phone.client(), {phone.fileAt(QStringLiteral("DCIM/Camera/old.jpg"))}, true, false));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(ZVPhoneFolder(phone.path()).trashItems().isEmpty());
}

TEST(PhotoSyncTransferTest, TheTrashRefusesTheStorageRootAndSystemFolders)
{
    TestPhone phone;
    phone.write(QStringLiteral("Android/data/keep"), "x");
    for (const QString &path : {ZVPhoneFolder::InternalStoragePath, TestPhone::phonePath(QStringLiteral("Android"))}) {
        const Error error = deleteOnPhone(phone.client(), {ZVFile::fileWithPath(path)}, true, true);
        EXPECT_EQ(error.code(), ZVDeviceError::PermissionDenied) << path.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("Android/data/keep"))));
    EXPECT_TRUE(ZVPhoneFolder(phone.path()).trashItems().isEmpty());
}

// ------------------------------------------------------------------ disk space

TEST(PhotoSyncDiskSpaceTest, ThePhonesFreeSpaceComesInWholeMiBBesideTheKiBFigures)
{
    const qint64 freeKiB = 1024 * 1024 + 1023; // 1 GiB and a little less than one MiB more
    TestPhone phone({{QStringLiteral("freeDiskSpace"), freeKiB}});
    auto answer = std::make_shared<Answer<QVariantMap>>();
    phone.client().updateDiskspaceInfo([answer](const QVariantMap &info, const Error &) { answer->set(info); });
    ASSERT_TRUE(answer->wait());
    EXPECT_EQ(answer->value().value(QStringLiteral("freeDiskSpace")).toLongLong(), freeKiB);
    EXPECT_EQ(answer->value().value(QStringLiteral("freeDiskSpaceMiB")).toLongLong(), 1024);
}

TEST(PhotoSyncDiskSpaceTest, APhoneNeverAnswersMoreFreeSpaceThanItsStorageReallyHas)
{
    // The identity says 5 GiB are free; the storage's own file system holds 2 MiB.
    TestPhone phone({{QStringLiteral("freeDiskSpace"), qint64(5) * 1024 * 1024}});
    testsupport::SmallFileSystem storage(ZVPhoneFolder(phone.path()).storagePath(), 2 * 1024 * 1024);
    if (!storage.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here: " << storage.error().toStdString();
    auto answer = std::make_shared<Answer<QVariantMap>>();
    phone.client().updateDiskspaceInfo([answer](const QVariantMap &info, const Error &) { answer->set(info); });
    ASSERT_TRUE(answer->wait());
    EXPECT_LE(answer->value().value(QStringLiteral("freeDiskSpace")).toLongLong(), 2048);
    EXPECT_GT(answer->value().value(QStringLiteral("freeDiskSpace")).toLongLong(), 1024);
    EXPECT_LE(answer->value().value(QStringLiteral("freeDiskSpaceMiB")).toLongLong(), 2);
    // The phone's own view agrees with what it answered.
    EXPECT_EQ(phone.device()->freeDiskSpace(), answer->value().value(QStringLiteral("freeDiskSpace")).toLongLong());
}

TEST(PhotoSyncDiskSpaceTest, TheComputersFreeSpaceIsThatOfTheApplicationSupportFolder)
{
    TempDir data;
    testsupport::EnvironmentOverride environment;
    environment.set("XDG_DATA_HOME", data.path());
    // Before the application made its folder, the file system that will hold it.
    const double free = ZVGenericDevice::getMacFreeDiskCapacity();
    const double expected = double(QStorageInfo(data.path()).bytesAvailable());
    EXPECT_GT(free, 0);
    // Others write to the same disk meanwhile.
    EXPECT_NEAR(free, expected, 256.0 * 1024 * 1024);
}

// ------------------------------------------------------------------ phone gone

TEST(PhotoSyncPhoneGoneTest, EveryOperationFailsAtOnceWith44WithoutAConnectedPhone)
{
    TestPhone phone;
    TempDir host;
    phone.writePhoto(QStringLiteral("DCIM/Camera/a.jpg"));
    const ZVFilePtr onPhone = phone.fileAt(QStringLiteral("DCIM/Camera/a.jpg"));
    const QString source = host.writeFile(QStringLiteral("b.jpg"), "b");
    phone.folder().setTransport(ZVPhoneFolder::TransportNone);

    EXPECT_EQ(list(phone.client(), MacA).error.code(), ZVDeviceError::PhoneGone);
    EXPECT_EQ(updateFiles(phone.client(), {photoWithRecord(onPhone->path(), true, 0, 1)}).error.code(),
              ZVDeviceError::PhoneGone);
    EXPECT_EQ(notifyOver(phone.client(), true).error.code(), ZVDeviceError::PhoneGone);
    EXPECT_EQ(setMonitor(phone.client(), false).error.code(), ZVDeviceError::PhoneGone);
    EXPECT_EQ(uploadToPhone(phone.client(), source, TestPhone::phonePath(QStringLiteral("DCIM")), true).code(),
              ZVDeviceError::PhoneGone);
    EXPECT_EQ(downloadFromPhone(phone.client(), onPhone, host.path(), true).code(), ZVDeviceError::PhoneGone);
    EXPECT_EQ(deleteOnPhone(phone.client(), {onPhone}, true, true).code(), ZVDeviceError::PhoneGone);
    // Outside a sync the transfers keep the link's own error.
    EXPECT_EQ(deleteOnPhone(phone.client(), {onPhone}, false, false).code(), ZVDeviceError::SendFailure);
}

TEST(PhotoSyncPhoneGoneTest, AClientWithoutAPhoneAnswers44)
{
    ZVGenericDevicePtr device(new ZVUSBDevice(3));
    device->setSerialNumber(QStringLiteral("NO-SUCH-PHONE"));
    ZVDeviceClient client(device);
    EXPECT_EQ(list(client, MacA).error.code(), ZVDeviceError::PhoneGone);
    EXPECT_EQ(setMonitor(client, true).error.code(), ZVDeviceError::PhoneGone);
    client.cleanUpForQuit();
}

TEST(PhotoSyncPhoneGoneTest, APhoneUnpluggedDuringASyncDeletionEndsItWith44)
{
    testsupport::SimulatedPhone::Options options;
    options.holdDeletions = true;
    testsupport::SimulatedPhone phone(options);
    phone.writeFile(QStringLiteral("DCIM/Camera/1.jpg"), "1");
    phone.writeFile(QStringLiteral("DCIM/Camera/2.jpg"), "2");
    const ZVFileList files{phone.fileAt(QStringLiteral("DCIM/Camera/1.jpg")),
                           phone.fileAt(QStringLiteral("DCIM/Camera/2.jpg"))};
    auto finished = std::make_shared<Answer<Error>>();
    std::atomic<int> progressed{0};
    phone.client()
        ->deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
            files, true, false, false, nullptr,
            [&](const ZVFilePtr &, bool *) {
                // Unplugged once the first photo is gone, before the second is asked for.
                phone.folder().setTransport(ZVPhoneFolder::TransportNone);
                ++progressed;
            },
            [finished](const Error &error) { finished->set(error); });
    phone.allowDeletions(1);
    ASSERT_TRUE(waitFor([&] { return progressed.load() == 1; }));
    phone.allowAllDeletions();
    ASSERT_TRUE(finished->wait());
    EXPECT_EQ(finished->value().code(), ZVDeviceError::PhoneGone);
    EXPECT_EQ(finished->count(), 1);
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("DCIM/Camera/2.jpg"))));
}

// ------------------------------------------------------ what the phone changes

// A new mode, owner or time on a photo's same bytes is no change the sync
// monitor tells of (a real-time push would only copy the photo again); the
// photo pages still hear of it. New bytes are told of as before.
struct AttributeCase
{
    const char *name;
    std::function<void(const QString &)> change; // on the photo's local path
    bool bytesChanged;
};

void PrintTo(const AttributeCase &c, std::ostream *os)
{
    *os << c.name;
}

class PhotoSyncMonitorAttributesTest : public ::testing::TestWithParam<AttributeCase>
{
};

TEST_P(PhotoSyncMonitorAttributesTest, TheSyncMonitorTellsOfNewBytesOnly)
{
    const AttributeCase &c = GetParam();
    TestPhone phone;
    const QString local = phone.writePhoto(QStringLiteral("DCIM/Camera/keep.jpg"));
    Monitors monitors(phone);
    list(phone.client(), MacA);
    ASSERT_TRUE(setMonitor(phone.client(), true).success);

    c.change(local);
    // Reported after the change: once it is heard, the change was too.
    monitors.sentinel(QStringLiteral("after.jpg"));
    const QString camera = TestPhone::phonePath(QStringLiteral("DCIM/Camera"));
    ASSERT_TRUE(waitFor([&] { return monitors.sync.has(camera + QStringLiteral("/after.jpg")); }));
    EXPECT_EQ(monitors.sync.has(camera + QStringLiteral("/keep.jpg")), c.bytesChanged);
    EXPECT_TRUE(monitors.library.has(camera + QStringLiteral("/keep.jpg")));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PhotoSyncMonitorAttributesTest,
    ::testing::Values(AttributeCase{"Mode",
                                    [](const QString &path) {
                                        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
                                    },
                                    false},
                      AttributeCase{"Owner",
                                    [](const QString &path) {
                                        // Giving a file away takes root; a group of one's own does not.
                                        const uid_t owner = ::geteuid() == 0 ? 65534 : uid_t(-1);
                                        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, ::getegid()), 0);
                                    },
                                    false},
                      AttributeCase{"Times",
                                    [](const QString &path) {
                                        const timespec times[2] = {{1451703845, 0}, {1451703845, 0}};
                                        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0),
                                                  0);
                                    },
                                    false},
                      AttributeCase{"NewBytes",
                                    [](const QString &path) {
                                        QFile file(path);
                                        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
                                        file.write("more bytes");
                                    },
                                    true}),
    testsupport::CaseName());

// A storage that takes no writes keeps everything, also the leftovers of
// killed writes that a sync's listing otherwise clears.
struct LeftoverCase
{
    const char *name;
    const char *readOnly; // the fault's value; "" for none
    bool onSDCard;        // where the leftover lies
    bool stays;
};

void PrintTo(const LeftoverCase &c, std::ostream *os)
{
    *os << c.name;
}

class PhotoSyncReadOnlyLeftoversTest : public ::testing::TestWithParam<LeftoverCase>
{
};

TEST_P(PhotoSyncReadOnlyLeftoversTest, TheListingClearsLeftoversOnlyWhereTheStorageTakesWrites)
{
    const LeftoverCase &c = GetParam();
    TestPhone phone({}, true);
    phone.writePhoto(QStringLiteral("DCIM/Camera/keep.jpg"));
    const QString folder =
        (c.onSDCard ? phone.folder().sdcardPath() : phone.folder().storagePath()) + QStringLiteral("/DCIM/Camera");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder holds a photo: a sync writes there.
    {
        QFile photo(folder + QStringLiteral("/there.jpg"));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("a photo");
    }
    const QString leftover =
        folder + QLatin1Char('/') + ZVSimulatedPhone::TemporaryPrefix + NSStringZVPath::stringWithNewUUID();
    {
        QFile half(leftover);
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        half.write("half a photo");
    }
    if (*c.readOnly)
        phone.setFault(QStringLiteral("readOnly"), QString::fromLatin1(c.readOnly));

    const Listing listed = list(phone.client(), MacA);
    EXPECT_FALSE(listed.error) << listed.error.description().toStdString();
    EXPECT_EQ(QFileInfo::exists(leftover), c.stays);
    if (!c.stays)
        return;
    // Writable again: the next listing clears it.
    phone.setFault(QStringLiteral("readOnly"), QVariant());
    list(phone.client(), MacA);
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

INSTANTIATE_TEST_SUITE_P(Faults, PhotoSyncReadOnlyLeftoversTest,
                         ::testing::Values(LeftoverCase{"WholePhoneReadOnlyInternalStorage", "all", false, true},
                                           LeftoverCase{"WholePhoneReadOnlySDCard", "all", true, true},
                                           LeftoverCase{"SDCardReadOnlySDCard", "sdcard", true, true},
                                           LeftoverCase{"SDCardReadOnlyInternalStorage", "sdcard", false, false},
                                           LeftoverCase{"WritableInternalStorage", "", false, false}),
                         testsupport::CaseName());

// What a sync wrote to the phone (its uploads only start their write-back,
// its deletions move into the trash) waits for one flush of each disk,
// which the sync makes before it records the phone's files.
TEST(PhotoSyncWritesTest, ASyncsUploadsAndMovesIntoTheTrashWaitForTheFlush)
{
    TestPhone phone;
    TempDir host;
    phone.writePhoto(QStringLiteral("DCIM/Camera/doomed.jpg"));
    ASSERT_TRUE(ZVPhoneWrites::flush(nullptr));
    ASSERT_FALSE(ZVPhoneWrites::hasUnflushed());

    const QString camera = TestPhone::phonePath(QStringLiteral("DCIM/Camera"));
    ASSERT_FALSE(
        uploadToPhone(phone.client(), host.writeFile(QStringLiteral("sent.jpg"), QByteArray(500, 's')), camera, true));
    EXPECT_TRUE(ZVPhoneWrites::hasUnflushed());
    Error error;
    EXPECT_TRUE(ZVPhoneWrites::flush(&error)) << error.description().toStdString();
    EXPECT_FALSE(ZVPhoneWrites::hasUnflushed());

    ASSERT_FALSE(deleteOnPhone(phone.client(), {phone.fileAt(QStringLiteral("DCIM/Camera/doomed.jpg"))}, true, true));
    EXPECT_TRUE(ZVPhoneWrites::hasUnflushed());
    EXPECT_TRUE(ZVPhoneWrites::flush(&error)) << error.description().toStdString();
    EXPECT_FALSE(ZVPhoneWrites::hasUnflushed());
}

// The disk a sync wrote to is flushed whatever became of the folder written
// to by the time of the flush: removed, replaced by a file, or closed to
// reading. The disk was kept from the write on, not the folder: it is
// flushed once, and the flush succeeds.
class PhotoSyncFlushedDiskTest : public ::testing::TestWithParam<testsupport::FolderFateCase>
{
protected:
    ~PhotoSyncFlushedDiskTest() override { ZVDiskFlushes::flushHook() = nullptr; }
};

// A sync's upload into the phone's album (made here first), left to be
// flushed with nothing else waiting; the album's folder on this computer.
QString sendToAlbum(const TestPhone &phone, const TempDir &host, const QString &album)
{
    const QString folder = QFileInfo(phone.writePhoto(album + QStringLiteral("/old.jpg"))).absolutePath();
    EXPECT_TRUE(ZVPhoneWrites::flush(nullptr));
    EXPECT_FALSE(uploadToPhone(phone.client(), host.writeFile(QStringLiteral("sent.jpg"), QByteArray(500, 's')),
                               TestPhone::phonePath(album), true));
    EXPECT_TRUE(ZVPhoneWrites::hasUnflushed());
    return folder;
}

TEST_P(PhotoSyncFlushedDiskTest, TheDiskWrittenToIsFlushedWhateverBecameOfTheFolder)
{
    TestPhone phone;
    TempDir host;
    const QString folder = sendToAlbum(phone, host, QStringLiteral("DCIM/Trip"));
    struct stat disk = {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &disk), 0);

    ASSERT_TRUE(testsupport::befall(folder, GetParam().fate));
    QList<quint64> flushed;
    ZVDiskFlushes::flushHook() = [&flushed](int descriptor) {
        struct stat st = {};
        flushed.append(::fstat(descriptor, &st) == 0 ? quint64(st.st_dev) : 0);
        return 0;
    };
    Error error;
    bool done = false;
    {
        testsupport::NoAccessOverride asAnyUser;
        done = ZVPhoneWrites::flush(&error);
    }
    testsupport::reopen(folder, GetParam().fate);

    EXPECT_TRUE(done) << error.description().toStdString();
    EXPECT_EQ(flushed, QList<quint64>{quint64(disk.st_dev)});
    EXPECT_FALSE(ZVPhoneWrites::hasUnflushed());
}

INSTANTIATE_TEST_SUITE_P(Fates, PhotoSyncFlushedDiskTest, testsupport::everyFolderFate(), testsupport::CaseName());

// A disk that fails its flush is named by a folder written to on it, with
// the system's reason, and waits for the next flush.
TEST(PhotoSyncWritesTest, ADiskThatFailsItsFlushIsNamedWithTheSystemsReasonAndTriedAgain)
{
    TestPhone phone;
    TempDir host;
    const QString folder = sendToAlbum(phone, host, QStringLiteral("DCIM/Camera"));
    ZVDiskFlushes::flushHook() = [](int) { return EIO; };
    Error error;
    EXPECT_FALSE(ZVPhoneWrites::flush(&error));
    ZVDiskFlushes::flushHook() = nullptr;
    EXPECT_EQ(error.userInfo().value(Error::FilePathKey).toString(), folder);
    EXPECT_EQ(error.localizedDescription(), QString::fromLocal8Bit(std::strerror(EIO)));
    EXPECT_TRUE(ZVPhoneWrites::hasUnflushed());
    EXPECT_TRUE(ZVPhoneWrites::flush(&error)) << error.description().toStdString();
    EXPECT_FALSE(ZVPhoneWrites::hasUnflushed());
}

} // namespace
