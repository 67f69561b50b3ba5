// The star-and-rotation store of a local device (metaDatas.db): records
// written and read back through a real database file, also after the store
// was opened anew; the rules for unset values and none records; records found
// by their normalised uniPath as bound values; failed writes reported to
// the caller; and a damaged store kept aside and made anew.

#include "SyncDeviceTestSupport.h"
#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "support/CaseName.h"
#include "support/FullDisk.h"
#include "sync/ZVSyncFileMetaDataRow.h"
#include "sync/ZVSyncFileNoneMetaData.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

using namespace syncdevicetest;

namespace {

// A device as a new process sees the library: its own store connection,
// opened on first use.
std::unique_ptr<ZVSyncMacDevice> reopenedLibrary()
{
    return std::make_unique<ZVSyncMacDevice>();
}

qint64 rowCount(ZVSyncLocalDevice *device)
{
    return device->getConvertor()->rowCountOfTableWithCondition(&ZVSyncFileMetaDataRow::staticMetaObject);
}

TEST(ZVSyncMetaDataStoreTest, ARecordIsFoundAgainUnderItsNormalisedKeyAfterTheStoreIsReopened)
{
    {
        auto library = reopenedLibrary();
        auto written = record(QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.JPG"), 1, 90);
        written->setUpdateTime(1700000000.5);
        written->setWidth(4000);
        written->setHeight(3000);
        written->setTakenTime(1690000000);
        written->setRelatedFileSize(1234); // not a stored field
        ASSERT_TRUE(writeMetaData(library.get(), {written}).isNull());
    }
    auto library = reopenedLibrary();
    const auto all = readMetaData(library.get());
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->keys(), QStringList{QStringLiteral("/ROOT__DIR/dcim/camera/img_1.jpg")});
    const ZVSyncFileMetaDataPtr found = all->first();
    EXPECT_EQ(found->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.JPG"));
    EXPECT_EQ(found->starred(), 1);
    EXPECT_EQ(found->rotation(), 90u);
    EXPECT_DOUBLE_EQ(found->updateTime(), 1700000000.5);
    EXPECT_DOUBLE_EQ(found->width(), 4000);
    EXPECT_DOUBLE_EQ(found->height(), 3000);
    EXPECT_DOUBLE_EQ(found->takenTime(), 1690000000);
    EXPECT_EQ(found->relatedFileSize(), 0);
    EXPECT_FALSE(found->local_uuid().isEmpty());

    // Asked in another letter case, the same row answers.
    const auto one = readMetaData(library.get(), QStringLiteral("/ROOT__DIR/dcim/CAMERA/img_1.jpg"));
    ASSERT_TRUE(one.has_value());
    ASSERT_EQ(one->size(), 1);
    EXPECT_EQ(one->first()->local_uuid(), found->local_uuid());
}

TEST(ZVSyncMetaDataStoreTest, UnsetValuesKeepWhatIsStoredAndNoneRecordsDeleteTheRow)
{
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    const QString starredPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/starred.jpg");
    const QString newPath = QStringLiteral("/SDCARD__DIR/Pictures/new.jpg");
    ASSERT_TRUE(writeMetaData(library, {record(starredPath, 1, 90)}).isNull());

    struct Case
    {
        QString uniPath;
        qint64 starred;
        quint64 rotation;
        qint64 storedStar;
        quint64 storedRotation;
    };
    const QList<Case> cases = {
        // unset on a row: the row's values stay
        {starredPath, -1, 9999, 1, 90},
        // a set star with an unset rotation
        {starredPath, 0, 9999, 0, 90},
        // unset without a row: stored as 0 and 0
        {newPath, -1, 9999, 0, 0},
        {newPath, -1, 180, 0, 180},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(writeMetaData(library, {record(c.uniPath, c.starred, c.rotation)}).isNull());
        const auto found = readMetaData(library, c.uniPath);
        ASSERT_TRUE(found.has_value() && found->size() == 1) << c.uniPath.toStdString();
        EXPECT_EQ(found->first()->starred(), c.storedStar) << c.uniPath.toStdString();
        EXPECT_EQ(found->first()->rotation(), c.storedRotation) << c.uniPath.toStdString();
    }
    EXPECT_EQ(rowCount(library), 2);

    // A none record of a uniPath without a row changes nothing; with one it
    // deletes exactly that row.
    ASSERT_TRUE(
        writeMetaData(library, {ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(QStringLiteral("/ROOT__DIR/none.jpg"))})
            .isNull());
    EXPECT_EQ(rowCount(library), 2);
    ASSERT_TRUE(writeMetaData(library, {ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(
                                           QStringLiteral("/ROOT__DIR/dcim/CAMERA/Starred.JPG"))})
                    .isNull());
    const auto left = readMetaData(library);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->keys(), QStringList{QStringLiteral("/SDCARD__DIR/pictures/new.jpg")});
}

TEST(ZVSyncMetaDataStoreTest, OneUniPathInTwoLetterCasesIsOneRow)
{
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    ASSERT_TRUE(writeMetaData(library, {record(QStringLiteral("/ROOT__DIR/DCIM/Ålbum/A.JPG"), 1, 0),
                                        record(QStringLiteral("/ROOT__DIR/dcim/ålbum/a.jpg"), -1, 270)})
                    .isNull());
    EXPECT_EQ(rowCount(library), 1);
    const auto found = readMetaData(library, QStringLiteral("/ROOT__DIR/DCIM/ÅLBUM/a.jpg"));
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->first()->starred(), 1);
    EXPECT_EQ(found->first()->rotation(), 270u);
}

TEST(ZVSyncMetaDataStoreTest, AUniPathIsAValueNeverPartOfTheStatement)
{
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    const QList<QString> uniPaths = {
        QStringLiteral("/ROOT__DIR/DCIM/it's.jpg"),
        QStringLiteral("/ROOT__DIR/DCIM/x' OR '1'='1"),
        QStringLiteral("/ROOT__DIR/DCIM/\"quoted\"; DROP TABLE ZVSyncFileMetaData; --.jpg"),
    };
    for (const QString &uniPath : uniPaths)
        ASSERT_TRUE(writeMetaData(library, {record(uniPath, 1, 90)}).isNull()) << uniPath.toStdString();
    ASSERT_TRUE(writeMetaData(library, {record(QStringLiteral("/ROOT__DIR/DCIM/plain.jpg"), 0, 0)}).isNull());
    EXPECT_EQ(rowCount(library), 4);
    for (const QString &uniPath : uniPaths) {
        const auto found = readMetaData(library, uniPath);
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(found->size(), 1) << uniPath.toStdString();
        EXPECT_EQ(found->first()->uniPath(), uniPath);
    }
    // Deleting one of them leaves every other row.
    ASSERT_TRUE(writeMetaData(library, {ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(uniPaths[1])}).isNull());
    EXPECT_EQ(rowCount(library), 3);
    // The empty uniPath asks for every record.
    const auto all = readMetaData(library, QStringLiteral(""));
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->size(), 3);
}

TEST(ZVSyncMetaDataStoreTest, ARowWithoutIdentityIsNeverMatchedThroughIt)
{
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    ASSERT_TRUE(writeMetaData(library, {record(QStringLiteral("/ROOT__DIR/keep.jpg"), 1, 90)}).isNull());
    // A row of an older or damaged store, without an identity.
    const auto db = library->getConvertor();
    ASSERT_TRUE(db->executeSQLs(QStringLiteral(
        "INSERT INTO ZVSyncFileMetaData (local_uuid, uniPath, starred, rotation, updateTime, relatedFileDelTime, "
        "width, height, takenTime) VALUES ('', '/ROOT__DIR/orphan.jpg', 1, 180, 5, 0, 0, 0, 0)")));

    // Writing that uniPath updates no row through the empty identity: the
    // other row keeps its values, and the uniPath gets a row of its own.
    ASSERT_TRUE(writeMetaData(library, {record(QStringLiteral("/ROOT__DIR/orphan.jpg"), 0, 0)}).isNull());
    auto keep = readMetaData(library, QStringLiteral("/ROOT__DIR/keep.jpg"));
    ASSERT_TRUE(keep.has_value() && keep->size() == 1);
    EXPECT_EQ(keep->first()->starred(), 1);
    EXPECT_EQ(keep->first()->rotation(), 90u);

    // A none record removes every row of its uniPath and no other.
    ASSERT_TRUE(writeMetaData(
                    library, {ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(QStringLiteral("/ROOT__DIR/orphan.jpg"))})
                    .isNull());
    EXPECT_EQ(rowCount(library), 1);
    keep = readMetaData(library);
    ASSERT_TRUE(keep.has_value());
    EXPECT_EQ(keep->keys(), QStringList{QStringLiteral("/ROOT__DIR/keep.jpg")});
}

TEST(ZVSyncMetaDataStoreTest, ARecordWithoutUniPathIsNeitherWrittenNorReturned)
{
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    ASSERT_TRUE(
        writeMetaData(library, {record(QString(), 1, 90), record(QStringLiteral(""), 1, 90), nullptr}).isNull());
    const auto db = library->getConvertor();
    ASSERT_TRUE(db->executeSQLs(QStringLiteral(
        "INSERT INTO ZVSyncFileMetaData (local_uuid, uniPath, starred, rotation) VALUES ('X', '', 1, 0)")));
    const auto all = readMetaData(library);
    ASSERT_TRUE(all.has_value());
    EXPECT_TRUE(all->isEmpty());
}

TEST(ZVSyncMetaDataStoreTest, TheBinKeepsAnEarlierDeletionTimeTheLibraryDoesNot)
{
    ZVSyncGarbageDevice *bin = ZVSyncGarbageDevice::sharedInstance();
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/gone.jpg");
    for (ZVSyncLocalDevice *device :
         {static_cast<ZVSyncLocalDevice *>(bin), static_cast<ZVSyncLocalDevice *>(library)}) {
        auto first = record(uniPath, 1, 0);
        first->setRelatedFileDelTime(1000);
        ASSERT_TRUE(writeMetaData(device, {first}).isNull());
        ASSERT_TRUE(writeMetaData(device, {record(uniPath, -1, 9999)}).isNull());
    }
    EXPECT_DOUBLE_EQ(readMetaData(bin)->first()->relatedFileDelTime(), 1000);
    EXPECT_DOUBLE_EQ(readMetaData(library)->first()->relatedFileDelTime(), 0);
}

TEST(ZVSyncMetaDataStoreTest, AStoreThatCannotBeOpenedAnswersNoneAndIsTriedAgain)
{
    auto library = reopenedLibrary();
    // A file stands where the metadata folder belongs.
    const QString folder = library->starDirPathWithFileType(1);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(readMetaData(library.get()).has_value());
    const platform::Error failed = writeMetaData(library.get(), {record(QStringLiteral("/ROOT__DIR/a.jpg"), 1, 0)});
    EXPECT_EQ(failed.domain(), ZVSyncLocalDevice::ErrorDomain);
    EXPECT_EQ(failed.code(), ZVSyncLocalDevice::ErrorStoreUnavailable);

    ASSERT_TRUE(QFile::remove(folder));
    EXPECT_TRUE(writeMetaData(library.get(), {record(QStringLiteral("/ROOT__DIR/a.jpg"), 1, 0)}).isNull());
    const auto found = readMetaData(library.get());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), 1);
}

// A write finds the rows as the store holds them, whoever changed it since
// the last write: this connection's own statements or another connection.
TEST(ZVSyncMetaDataStoreTest, AWriteSeesRowsAnotherConnectionChangedSinceItsLastWrite)
{
    auto library = reopenedLibrary();
    ASSERT_TRUE(writeMetaData(library.get(), {record(QStringLiteral("/ROOT__DIR/a.jpg"), 1, 90)}).isNull());
    {
        auto other = reopenedLibrary();
        ASSERT_TRUE(writeMetaData(other.get(), {record(QStringLiteral("/ROOT__DIR/b.jpg"), 1, 180)}).isNull());
        ASSERT_TRUE(writeMetaData(other.get(), {record(QStringLiteral("/ROOT__DIR/A.JPG"), 0, 270)}).isNull());
    }
    // The other connection's update of a.jpg is not undone by a stale row,
    // and b.jpg, which this connection never wrote, is found and removed.
    ASSERT_TRUE(writeMetaData(library.get(),
                              {record(QStringLiteral("/ROOT__DIR/a.jpg"), 1, ZVSyncFileMetaData::RotationUnset),
                               ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(QStringLiteral("/ROOT__DIR/b.jpg"))})
                    .isNull());
    EXPECT_EQ(rowCount(library.get()), 1);
    const auto a = readMetaData(library.get(), QStringLiteral("/ROOT__DIR/a.jpg"));
    ASSERT_TRUE(a.has_value() && a->size() == 1);
    EXPECT_EQ(a->first()->starred(), 1);
    EXPECT_EQ(a->first()->rotation(), 270u);
}

TEST(ZVSyncMetaDataStoreTest, ARowThatCannotBeWrittenOnAFullDiskIsReportedToTheCaller)
{
    auto library = reopenedLibrary();
    ASSERT_TRUE(writeMetaData(library.get(), {record(QStringLiteral("/ROOT__DIR/before.jpg"), 1, 0)}).isNull());
    library.reset();

    const int child = testsupport::runWithFileSizeLimit(16, [] {
        ZVSyncMacDevice device;
        QList<ZVSyncFileMetaDataPtr> many;
        for (int i = 0; i < 200; ++i)
            many.append(record(QStringLiteral("/ROOT__DIR/full/%1.jpg").arg(i), 1, 90));
        const platform::Error error = device.writeMetaDatas(many);
        if (error.isNull())
            return 1;
        return error.code() == ZVSyncLocalDevice::ErrorRowWriteFailed ? 0 : 2;
    });
    EXPECT_EQ(child, 0);

    // What was stored before is still there, whole.
    auto reopened = reopenedLibrary();
    const auto found = readMetaData(reopened.get());
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->contains(QStringLiteral("/ROOT__DIR/before.jpg")));
    EXPECT_TRUE(reopened->getConvertor()->checkDBIntegrity());
}

// What a crash or a full disk leaves of a store, or what another program
// wrote over it; and the files that are sound stores.
struct StoreFile
{
    const char *name;
    std::function<QByteArray(const QByteArray &sound)> made;
    bool damaged;
};

class DamagedStoreTest : public ::testing::TestWithParam<StoreFile>
{
};

TEST_P(DamagedStoreTest, ADamagedStoreIsKeptAsideAndMadeAnewASoundOneKeepsItsRows)
{
    const StoreFile &kind = GetParam();
    QString path;
    {
        auto library = reopenedLibrary();
        QList<ZVSyncFileMetaDataPtr> many;
        for (int i = 0; i < 300; ++i)
            many.append(record(QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_%1.jpg").arg(i), 1, 90));
        ASSERT_TRUE(writeMetaData(library.get(), many).isNull());
        path = library->starDBPathWithFileType(1);
    }
    const QByteArray stored = kind.made(testsupport::readFile(path));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(stored), stored.size());
    }

    // As the next start of the program finds it: a star written now is kept.
    auto library = reopenedLibrary();
    EXPECT_TRUE(
        writeMetaData(library.get(), {record(QStringLiteral("/ROOT__DIR/DCIM/Camera/new.jpg"), 1, 180)}).isNull());
    const auto found = readMetaData(library.get());
    ASSERT_TRUE(found.has_value());
    const auto fresh = readMetaData(library.get(), QStringLiteral("/ROOT__DIR/DCIM/Camera/new.jpg"));
    ASSERT_TRUE(fresh.has_value() && fresh->size() == 1);
    EXPECT_EQ(fresh->first()->rotation(), 180u);

    const QStringList aside =
        QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("metaDatas.db.corrupt-*")}, QDir::Files);
    if (kind.damaged) {
        // The new store holds only what came after; the damaged one is kept
        // beside, byte for byte, for a rescue by hand.
        EXPECT_EQ(found->size(), 1);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(testsupport::readFile(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside.first()), stored);
    } else {
        EXPECT_TRUE(aside.isEmpty()) << aside.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(found->size(), stored.isEmpty() ? 1 : 301);
    }
}

QByteArray otherBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(94);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Stores, DamagedStoreTest,
    ::testing::Values(
        StoreFile{"CutWithinItsHeader", [](const QByteArray &sound) { return sound.left(50); }, true},
        StoreFile{"CutAfterItsFirstPage", [](const QByteArray &sound) { return sound.left(4196); }, true},
        StoreFile{"CutInHalf", [](const QByteArray &sound) { return sound.left(sound.size() / 2); }, true},
        StoreFile{"OtherBytes", [](const QByteArray &sound) { return otherBytes(sound.size()); }, true},
        StoreFile{"Text", [](const QByteArray &) { return QByteArray("not a store\n").repeated(400); }, true},
        StoreFile{"Sound", [](const QByteArray &sound) { return sound; }, false},
        StoreFile{"Empty", [](const QByteArray &) { return QByteArray(); }, false}),
    testsupport::CaseName());

// Another connection holding the store locked says nothing of its bytes:
// the store is not given up for it.
TEST(ZVSyncMetaDataStoreTest, AStoreLockedByAnotherConnectionIsNotSetAside)
{
    QString path;
    {
        auto library = reopenedLibrary();
        ASSERT_TRUE(writeMetaData(library.get(), {record(QStringLiteral("/ROOT__DIR/a.jpg"), 1, 90)}).isNull());
        path = library->starDBPathWithFileType(1);
    }
    {
        ZVDBModelConvertor holder(path);
        ASSERT_TRUE(holder.executeSQLs(QStringLiteral("BEGIN EXCLUSIVE")));
        auto library = reopenedLibrary();
        EXPECT_FALSE(library->getConvertor());
        ASSERT_TRUE(holder.executeSQLs(QStringLiteral("COMMIT")));
    }
    EXPECT_TRUE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.corrupt-*")}).isEmpty());
    auto library = reopenedLibrary();
    const auto found = readMetaData(library.get());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), 1);
}

} // namespace
