// What a run leaves for the next one when it was killed half-way, when it
// resolved a conflict, and when the user deleted a photo straight from the
// library folder.
//
// The killed runs are real: a separate process (the sync harness program)
// runs a two-way sync through the real manager and devices over the test's
// simulated phone and HOME, stops at an exact moment inside a file write or a
// conflict, and is killed with SIGKILL. The next run, in the test's process,
// must leave every photo once on both sides with its whole content, nothing
// in the bin or the phone's trash that the user did not put there, no
// temporary and no download left over, a record that lists what both sides
// hold, and no star-and-rotation row of a photo that is gone; a run after it
// finds nothing to do.

#include "SyncHarness.h"

#include "Categories/NSApplication+Zorvia.h"
#include "support/CaseName.h"
#include "sync/ZVSyncFileNoneMetaData.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QUuid>

namespace {

using syncharness::everyFileBelow;
using syncharness::SyncHarness;
using syncharness::uniPathOf;

const QString Keep = QStringLiteral("DCIM/Camera/keep.jpg");
const QString Big = QStringLiteral("DCIM/Camera/big.jpg");
const QString Sent = QStringLiteral("DCIM/Camera/sent.jpg");
const QString Conflicted = QStringLiteral("DCIM/Camera/a.jpg");

// A real JPEG of some tens of kilobytes, of its own size for each n, so that
// a write of it is caught half-way and two versions differ in size.
QByteArray largePhoto(int n)
{
    QImage image(200 + 8 * n, 150, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + n * 31) & 255, (y * 5 + x * n) & 255, (x ^ y) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

bool isHidden(const QString &relative)
{
    return relative.startsWith(QLatin1Char('.')) || relative.contains(QStringLiteral("/."));
}

QString downloadsFolder()
{
    return NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/FileSyncTmp");
}

QString libraryPhotos()
{
    return SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(1);
}

// The library's files by the phone path of their photo ("DCIM/Camera/a.jpg"),
// sorted; a file that stands for no photo (a temporary) by its own path in
// the library.
QStringList libraryPhotoNames()
{
    QStringList names;
    for (const QString &file : everyFileBelow(libraryPhotos())) {
        const ZVSyncFilePtr photo = ZVSyncFile::localFileWithLocalAbsPath(libraryPhotos() + QLatin1Char('/') + file);
        names.append(photo && !isHidden(file) ? photo->uniPath().mid(ZVSyncDevice::mockRootDirPath().size()) : file);
    }
    names.sort();
    return names;
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

class SyncLeftoversTest : public ::testing::Test
{
protected:
    // The computer side starts empty: library, bin, their rows, downloads and
    // records.
    void SetUp() override
    {
        for (ZVSyncLocalDevice *device : {static_cast<ZVSyncLocalDevice *>(SyncHarness::library()),
                                          static_cast<ZVSyncLocalDevice *>(SyncHarness::bin())}) {
            QList<ZVSyncFileMetaDataPtr> none;
            const auto rows = syncdevicetest::readMetaData(device);
            for (const ZVSyncFileMetaDataPtr &row : rows.value_or(ZVSyncDevice::MetaDataMap()))
                none.append(ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(row->uniPath()));
            if (!none.isEmpty()) {
                ASSERT_TRUE(syncdevicetest::writeMetaData(device, none).isNull());
            }
            QDir(device->fileTypeLocalDirPathWithWithFileType(1)).removeRecursively();
        }
        QDir(downloadsFolder()).removeRecursively();
        QDir(ZVSynchManager::fileSyncTrackFolderPath()).removeRecursively();
    }

    // A first run that leaves both sides with these photos of the phone.
    void syncFirst(const QMap<QString, QByteArray> &onPhone)
    {
        for (auto it = onPhone.cbegin(); it != onPhone.cend(); ++it)
            h.putOnPhone(it.key(), it.value());
        const syncharness::RunOutcome first = h.runTwoWay();
        ASSERT_TRUE(first.ended);
        ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
        ASSERT_EQ(h.phoneFiles(), QStringList(onPhone.keys()));
    }

    // The photos of the phone's storage; its hidden files (a transfer's
    // temporaries) are no photos.
    QStringList phonePhotos() const
    {
        QStringList photos;
        for (const QString &file : everyFileBelow(h.phoneFolder().storagePath()))
            if (!isHidden(file))
                photos.append(file);
        return photos;
    }

    // Both sides hold exactly these photos with exactly these bytes, nothing
    // else is in the library, the bin or the downloads, the newest record
    // lists each photo on both sides as it is, and every star-and-rotation
    // row of the library belongs to a photo that is there.
    void expectEveryPhotoOnceAndNothingStray(const QMap<QString, QByteArray> &photos)
    {
        const QStringList names = photos.keys();
        EXPECT_EQ(libraryPhotoNames(), names);
        EXPECT_EQ(everyFileBelow(SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(1)).size(), names.size())
            << "no temporary in the library";
        EXPECT_EQ(phonePhotos(), names);
        for (auto it = photos.cbegin(); it != photos.cend(); ++it) {
            EXPECT_EQ(SyncHarness::inLibrary(it.key()), it.value()) << it.key().toStdString();
            EXPECT_EQ(h.onPhone(it.key()), it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(everyFileBelow(SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1)), QStringList());
        EXPECT_EQ(everyFileBelow(downloadsFolder()), QStringList());

        const ZVSyncSessionPtr record = SyncHarness::newestRecord();
        ASSERT_TRUE(record);
        QStringList lowered;
        for (const QString &name : names)
            lowered.append(name.toLower());
        EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict1AfterSync()), lowered);
        EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict2AfterSync()), lowered);
        for (const QString &name : names) {
            const QString key = ZVSyncFile::lowerUniPathForUniPath(uniPathOf(name));
            const ZVSyncFilePtr now = ZVSyncFile::localFileWithLocalAbsPath(SyncHarness::libraryFile(name));
            ASSERT_TRUE(now) << name.toStdString();
            for (const ZVSyncFileMapRef &side : {record->filesDict1AfterSync(), record->filesDict2AfterSync()})
                if (const ZVSyncFilePtr recorded = side->value(key)) {
                    EXPECT_EQ(recorded->checksum(), now->checksum()) << name.toStdString();
                }
        }

        const auto rows = syncdevicetest::readMetaData(SyncHarness::library());
        ASSERT_TRUE(rows);
        for (const ZVSyncFileMetaDataPtr &row : *rows)
            EXPECT_TRUE(QFileInfo::exists(SyncHarness::library()->localAbsFilePathWithFile([&] {
                auto file = std::make_shared<ZVSyncFile>();
                file->setUniPath(row->uniPath());
                file->setType(1);
                return file;
            }())))
                << "a row of a photo that is gone: " << row->uniPath().toStdString();
    }

    // The run had no file to add, replace or delete (of the one key, or of
    // any): both sides were the same and as recorded.
    static void expectNoFileCarried(const ZVSyncSessionPtr &session, const QString &key = QString())
    {
        for (const ZVSyncStepGroupPtr &group : session->stepGroupDict()) {
            if (!key.isNull() && group->uniPath() != key)
                continue;
            for (const ZVSyncStepPtr &step : group->steps())
                EXPECT_EQ(step->type(), ZVSyncStepTypeUpdateMetaData) << group->description().toStdString();
        }
    }

    // The photos the phone's trash holds.
    QStringList phoneTrash() const { return everyFileBelow(h.phoneFolder().trashPath()); }

    SyncHarness h;
};

// ---- Killed runs ------------------------------------------------------------

enum class Change {
    NewOnPhone,     // big.jpg was taken on the phone
    NewInLibrary,   // sent.jpg was put into the library
    BothChangedOne, // a.jpg was changed on both sides: a conflict
};

struct KillCase
{
    const char *name;
    Change change;
    // The moment of the kill, for the harness program.
    std::function<QString(const SyncHarness &)> stop;
    // What the killed run left behind, so the case tests what it says.
    std::function<void(const SyncHarness &)> leftBehind;
};

QStringList conflictCopies(const QStringList &files)
{
    return files.filter(QRegularExpression(QStringLiteral("^DCIM/Camera/a_[0-9]+\\.jpg$")));
}

class KilledRunTest : public SyncLeftoversTest, public ::testing::WithParamInterface<KillCase>
{
};

TEST_P(KilledRunTest, TheNextRunLeavesEveryPhotoOnceAndNothingStray)
{
    const KillCase &c = GetParam();
    const QByteArray keep = largePhoto(1);
    QMap<QString, QByteArray> first{{Keep, keep}};
    if (c.change == Change::BothChangedOne)
        first.insert(Conflicted, largePhoto(2));
    syncFirst(first);
    // A star the next runs carry to the phone and must keep.
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(Keep, 1, 90).isNull());

    QMap<QString, QByteArray> expected{{Keep, keep}};
    const QByteArray phoneVersion = largePhoto(3);
    const QByteArray computerVersion = largePhoto(4);
    switch (c.change) {
    case Change::NewOnPhone:
        h.putOnPhone(Big, phoneVersion);
        expected.insert(Big, phoneVersion);
        break;
    case Change::NewInLibrary:
        SyncHarness::putInLibrary(Sent, computerVersion);
        expected.insert(Sent, computerVersion);
        break;
    case Change::BothChangedOne:
        h.putOnPhone(Conflicted, phoneVersion);
        SyncHarness::putInLibrary(Conflicted, computerVersion);
        expected.insert(Conflicted, computerVersion);
        break;
    }

    h.runAndKillAt(c.stop(h));
    ASSERT_FALSE(HasFatalFailure());
    c.leftBehind(h);
    if (HasFatalFailure())
        return;

    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    if (c.change == Change::BothChangedOne) {
        // The phone's version is kept once, under one time-suffixed name.
        const QStringList copies = conflictCopies(libraryPhotoNames());
        ASSERT_EQ(copies.size(), 1) << testing::PrintToString(libraryPhotoNames());
        expected.insert(copies.first(), phoneVersion);
    }
    // The computer's version took the place of the phone's only once it was
    // whole on the phone; the phone's own is kept as the copy above, so
    // nothing went to the phone's trash.
    EXPECT_EQ(phoneTrash(), QStringList());
    expectEveryPhotoOnceAndNothingStray(expected);
    const ZVSyncFileMetaDataPtr star = SyncHarness::libraryMetaData(Keep);
    ASSERT_TRUE(star);
    EXPECT_EQ(star->starred(), 1);
    EXPECT_EQ(star->rotation(), 90u);

    const syncharness::RunOutcome again = h.runTwoWay();
    ASSERT_TRUE(again.ended);
    EXPECT_FALSE(again.error) << testing::PrintToString(again.errorCodes());
    ASSERT_TRUE(again.session);
    expectNoFileCarried(again.session);
    expectEveryPhotoOnceAndNothingStray(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledRunTest,
    ::testing::Values(
        // A photo from the phone reaches the library whole, by one rename
        // out of its download, and is recorded only after that.
        KillCase{"AfterAPhotoFromThePhoneReachedTheLibrary", Change::NewOnPhone,
                 [](const SyncHarness &) { return QStringLiteral("renamed:*/DeviceCache/Mac/Photo/*/big.jpg"); },
                 [](const SyncHarness &) {
                     ASSERT_EQ(SyncHarness::inLibrary(Big), largePhoto(3));
                     ASSERT_EQ(everyFileBelow(libraryPhotos()).size(), 2) << "no temporary beside it";
                 }},
        KillCase{"DownloadingAPhotoFromThePhone", Change::NewOnPhone,
                 [](const SyncHarness &) { return QStringLiteral("mid-write:*/FileSyncTmp/*"); },
                 [](const SyncHarness &) {
                     ASSERT_FALSE(everyFileBelow(downloadsFolder()).isEmpty());
                     ASSERT_TRUE(SyncHarness::inLibrary(Big).isEmpty());
                 }},
        // Whole in its download folder, not yet in the library.
        KillCase{"AfterAPhotoFromThePhoneWasDownloaded", Change::NewOnPhone,
                 [](const SyncHarness &) { return QStringLiteral("renamed:*/FileSyncTmp/*/big.jpg"); },
                 [](const SyncHarness &) {
                     ASSERT_EQ(everyFileBelow(downloadsFolder()).size(), 1);
                     ASSERT_TRUE(SyncHarness::inLibrary(Big).isEmpty());
                 }},
        KillCase{"SendingAPhotoToThePhone", Change::NewInLibrary,
                 [](const SyncHarness &h) -> QString {
                     return QStringLiteral("mid-write:") + canonical(h.phoneFolder().storagePath()) +
                            QStringLiteral("/*/.zvpart-*");
                 },
                 [](const SyncHarness &h) {
                     // Half a photo lies on the phone under a hidden name,
                     // which no listing takes for a photo.
                     ASSERT_FALSE(everyFileBelow(h.phoneFolder().storagePath())
                                      .filter(QRegularExpression(QStringLiteral("/\\.zvpart-")))
                                      .isEmpty());
                     ASSERT_TRUE(h.onPhone(Sent).isEmpty());
                 }},
        KillCase{"WritingTheConflictCopyIntoTheLibrary", Change::BothChangedOne,
                 // The library's copy is written through the copy sink, under its
                 // partial's name, and placed without replacing.
                 [](const SyncHarness &) { return QStringLiteral("mid-write:*/DeviceCache/Mac/Photo/*/.zvpart-*"); },
                 [](const SyncHarness &) {
                     ASSERT_EQ(everyFileBelow(libraryPhotos())
                                   .filter(QRegularExpression(QStringLiteral("(^|/)\\.zvpart-")))
                                   .size(),
                               1);
                 }},
        KillCase{"AfterTheConflictCopyReachedTheComputer", Change::BothChangedOne,
                 [](const SyncHarness &) { return QStringLiteral("renamed:*/DeviceCache/Mac/Photo/*/a_*.jpg"); },
                 [](const SyncHarness &h) {
                     ASSERT_EQ(conflictCopies(libraryPhotoNames()).size(), 1);
                     ASSERT_EQ(conflictCopies(h.phoneFiles()).size(), 0);
                 }},
        KillCase{"AfterTheConflictCopyReachedThePhone", Change::BothChangedOne,
                 [](const SyncHarness &h) -> QString {
                     return QStringLiteral("renamed:") + canonical(h.phoneFolder().storagePath()) +
                            QStringLiteral("/*/a_*.jpg");
                 },
                 [](const SyncHarness &h) {
                     ASSERT_EQ(conflictCopies(libraryPhotoNames()).size(), 1);
                     ASSERT_EQ(conflictCopies(h.phoneFiles()).size(), 1);
                     // The phone still has its own version of a.jpg.
                     ASSERT_EQ(h.onPhone(Conflicted), largePhoto(3));
                 }}),
    testsupport::CaseName());

// ---- Where a run sweeps ------------------------------------------------------

// A run removes the partials a killed run left in a folder it writes into,
// before it writes there; folders it does not write into are not walked, and
// a file there that only looks like a partial stays as the user left it.
TEST_F(SyncLeftoversTest, ARunSweepsOnlyTheFoldersItWritesInto)
{
    syncFirst({{Keep, largePhoto(1)}});
    const QString partialName = QStringLiteral(".zvpart-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString leftover = QFileInfo(SyncHarness::libraryFile(Keep)).absolutePath() + QLatin1Char('/') + partialName;
    const QString usersFolder = libraryPhotos() + QStringLiteral("/Pictures/Mine");
    ASSERT_TRUE(QDir().mkpath(usersFolder));
    const QString usersFile = usersFolder + QLatin1Char('/') + partialName;
    for (const QString &path : {leftover, usersFile})
        syncharness::writeFile(path, QByteArray("the user's"));
    h.putOnPhone(Big, largePhoto(3));

    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(SyncHarness::inLibrary(Big), largePhoto(3));
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "the partial beside the photo the run placed went";
    EXPECT_EQ(testsupport::readFile(usersFile), QByteArray("the user's"));
}

// ---- The record after a conflict -------------------------------------------

TEST_F(SyncLeftoversTest, AConflictCopyTheUserDeletesBeforeTheNextRunStaysDeleted)
{
    syncFirst({{Keep, largePhoto(1)}, {Conflicted, largePhoto(2)}});
    h.putOnPhone(Conflicted, largePhoto(3));
    SyncHarness::putInLibrary(Conflicted, largePhoto(4));
    const syncharness::RunOutcome conflict = h.runTwoWay();
    ASSERT_TRUE(conflict.ended);
    ASSERT_FALSE(conflict.error) << testing::PrintToString(conflict.errorCodes());
    const QStringList copies = conflictCopies(libraryPhotoNames());
    ASSERT_EQ(copies.size(), 1);
    const QString copy = copies.first();
    // The record lists what both sides hold: the copy on both, and the
    // computer's version of a.jpg on both.
    expectEveryPhotoOnceAndNothingStray({{Keep, largePhoto(1)}, {Conflicted, largePhoto(4)}, {copy, largePhoto(3)}});

    SyncHarness::deleteInLibrary(copy);
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(libraryPhotoNames(), (QStringList{Conflicted, Keep}));
    EXPECT_EQ(h.phoneFiles(), (QStringList{Conflicted, Keep})) << "the copy went from the phone too";
    EXPECT_EQ(SyncHarness::inBin(copy), largePhoto(3));
    ASSERT_TRUE(next.session);
    // a.jpg is the same on both sides and as recorded: it is not carried.
    expectNoFileCarried(next.session, ZVSyncFile::lowerUniPathForUniPath(uniPathOf(Conflicted)));
}

// ---- Photos deleted outside the application ---------------------------------

TEST_F(SyncLeftoversTest, APhotoDeletedFromTheLibraryFolderTakesItsStarAlong)
{
    const QString gone = QStringLiteral("DCIM/Camera/gone.jpg");
    syncFirst({{Keep, largePhoto(1)}, {gone, largePhoto(2)}});
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(gone, 1, 180).isNull());
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(Keep, 1, 90).isNull());
    const syncharness::RunOutcome starred = h.runTwoWay();
    ASSERT_TRUE(starred.ended);
    ASSERT_TRUE(SyncHarness::libraryMetaData(gone));

    // Deleted in a file manager, not in the application.
    ASSERT_TRUE(QFile::remove(SyncHarness::libraryFile(gone)));
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_FALSE(SyncHarness::libraryMetaData(gone)) << "the row went with the photo";
    const ZVSyncFileMetaDataPtr kept = SyncHarness::libraryMetaData(Keep);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->starred(), 1);
    EXPECT_EQ(kept->rotation(), 90u);

    // A new photo of the same path is not starred.
    h.putOnPhone(gone, largePhoto(5));
    const syncharness::RunOutcome later = h.runTwoWay();
    ASSERT_TRUE(later.ended);
    EXPECT_FALSE(later.error) << testing::PrintToString(later.errorCodes());
    EXPECT_EQ(SyncHarness::inLibrary(gone), largePhoto(5));
    const ZVSyncFileMetaDataPtr row = SyncHarness::libraryMetaData(gone);
    EXPECT_TRUE(!row || (row->starred() == 0 && row->rotation() == 0));
    const ZVSyncFileMetaDataPtr onPhone = h.phoneMetaData(gone);
    EXPECT_TRUE(!onPhone || onPhone->starred() != 1) << "no star reached the phone";
}

// A library that is not there (a disk not mounted) has lost nothing: every
// row stays.
TEST_F(SyncLeftoversTest, RowsStayWhileTheLibraryFolderIsMissing)
{
    syncFirst({{Keep, largePhoto(1)}});
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(Keep, 1, 90).isNull());
    const QString photos = libraryPhotos();
    ASSERT_TRUE(QDir().rename(photos, photos + QStringLiteral(".away")));

    EXPECT_EQ(SyncHarness::library()->removeMetaDataOfGoneFiles({}), 0);

    ASSERT_TRUE(QDir().rename(photos + QStringLiteral(".away"), photos));
    const ZVSyncFileMetaDataPtr row = SyncHarness::libraryMetaData(Keep);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->starred(), 1);
}

} // namespace
