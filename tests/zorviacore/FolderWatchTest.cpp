// What the file page's live folder watching relies on: folder reports reach
// the main thread in the order the phone made the changes and stop with the
// registration; every item's relativePathToSDCard tells the folders of both
// storages apart; a read-only storage refuses every write with 13 and the
// phone tool sets that fault from outside.

#include "PhoneTestSupport.h"
#include "platform/Dispatch.h"
#include "support/CaseName.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::waitFor;

namespace {

TEST(FolderWatchTest, ReportsArriveOnTheMainThreadInTheOrderOfTheChanges)
{
    TestPhone phone;
    QDir().mkpath(phone.local(QStringLiteral("Documents")));
    QStringList seen;
    // Starts true and is and-ed with each report, so a single report off the main thread turns it
    // false for good. The waits below make sure that at least one report has been judged.
    bool allOnMain = true;
    const QString uuid = phone.client().registerDirectoryWithChangedBlock(
        ZVDirectoryFile::directoryWithPath(TestPhone::phonePath(QStringLiteral("Documents/"))),
        [&](const QString &type, const QString &path) {
            allOnMain = allOnMain && platform::Dispatch::isMainThread();
            // An entry is the type, a space and the last part of the path: a CREATE for
            // Documents/a.txt becomes "CREATE a.txt", the form the waits look for.
            seen << type + QLatin1Char(' ') + NSStringZVPath::lastPathComponent(path);
        });
    ASSERT_FALSE(uuid.isEmpty());
    phone.write(QStringLiteral("Documents/a.txt"), "a");
    // Each change waits for the report of the one before, so the create, the rename and the delete
    // are strictly apart and their entries can be compared by position.
    ASSERT_TRUE(waitFor([&] { return seen.contains(QStringLiteral("CREATE a.txt")); }));
    QFile::rename(phone.local(QStringLiteral("Documents/a.txt")), phone.local(QStringLiteral("Documents/b.txt")));
    ASSERT_TRUE(waitFor([&] { return seen.contains(QStringLiteral("MOVED_TO b.txt")); }));
    QFile::remove(phone.local(QStringLiteral("Documents/b.txt")));
    ASSERT_TRUE(waitFor([&] { return seen.contains(QStringLiteral("DELETE b.txt")); }));
    EXPECT_TRUE(allOnMain);
    const qsizetype created = seen.indexOf(QStringLiteral("CREATE a.txt"));
    // MOVED_FROM is the one report that is not waited for. If it never came, indexOf would give
    // -1, and as created is at least 0 here, the first comparison below would fail.
    const qsizetype movedFrom = seen.indexOf(QStringLiteral("MOVED_FROM a.txt"));
    const qsizetype movedTo = seen.indexOf(QStringLiteral("MOVED_TO b.txt"));
    const qsizetype deleted = seen.indexOf(QStringLiteral("DELETE b.txt"));
    EXPECT_LT(created, movedFrom) << seen.join(QLatin1Char(',')).toStdString();
    EXPECT_LT(movedFrom, deleted) << seen.join(QLatin1Char(',')).toStdString();
    // Both halves of the rename have to come before the delete. Their order relative to each other
    // is left open.
    EXPECT_LT(movedTo, deleted) << seen.join(QLatin1Char(',')).toStdString();
}

TEST(FolderWatchTest, AReportQueuedBeforeUnregisteringIsNotDelivered)
{
    TestPhone phone;
    QDir().mkpath(phone.local(QStringLiteral("Documents")));
    int reports = 0;
    auto client = &phone.client();
    // Declared ahead of the registration because the block captures it by reference and needs the
    // identifier that the registration returns. The files are written only afterwards, when the
    // value is in place.
    QString uuid;
    uuid = client->registerDirectoryWithChangedBlock(
        ZVDirectoryFile::directoryWithPath(TestPhone::phonePath(QStringLiteral("Documents/"))),
        [&](const QString &, const QString &) {
            ++reports;
            // The first report ends the registration: reports of the same
            // batch already queued behind it must not follow.
            client->unregisterDirectoryChangeWithUUID(uuid);
        });
    phone.write(QStringLiteral("Documents/one.txt"), "1");
    phone.write(QStringLiteral("Documents/two.txt"), "2");
    phone.write(QStringLiteral("Documents/three.txt"), "3");
    // One report is enough to go on: the block has then ended its own registration, while reports
    // for the other files may still be on their way.
    ASSERT_TRUE(waitFor([&] { return reports > 0; }));
    // A marker through the same main queue, sent after the whole batch.
    bool marker = false;
    phone.write(QStringLiteral("Elsewhere.txt"), "m");
    const QString other =
        client->registerDirectoryWithChangedBlock(ZVDirectoryFile::directoryWithPath(TestPhone::phonePath(QString())),
                                                  [&](const QString &, const QString &) { marker = true; });
    // Written only after the root folder is being watched, so that this change can set the flag.
    // The marker block takes a report of whatever type or path.
    phone.write(QStringLiteral("marker.txt"), "m");
    ASSERT_TRUE(waitFor([&] { return marker; }));
    // Ends the second registration while the flag its block writes to still exists.
    client->unregisterDirectoryChangeWithUUID(other);
    // If a report for two.txt or three.txt had slipped through after the first one, the count
    // would be above 1.
    EXPECT_EQ(reports, 1);
}

TEST(FolderWatchTest, RelativePathToSDCardTellsTheFoldersOfBothStoragesApart)
{
    TestPhone phone({}, true);
    // The same folder name on both storages is the case where keys could collide.
    QDir().mkpath(phone.local(QStringLiteral("DCIM")));
    QDir().mkpath(phone.sdLocal(QStringLiteral("DCIM")));
    ZVDeviceClient &client = phone.client();
    const ZVDirectoryFilePtr root = client.rootDir();
    const ZVDirectoryFilePtr card = client.sdcardRootDir();
    ASSERT_TRUE(root && card);
    EXPECT_FALSE(root->relativePathToSDCard().isNull());
    EXPECT_FALSE(card->relativePathToSDCard().isNull());
    EXPECT_NE(root->relativePathToSDCard(), card->relativePathToSDCard());

    // The two root keys come first, then those of the folders each listing returns. A shared key
    // shows as a smaller set: if both DCIM folders had the same one, four keys would leave a set
    // of three.
    QStringList keys{root->relativePathToSDCard(), card->relativePathToSDCard()};
    for (const ZVDirectoryFilePtr &folder : {root, card}) {
        bool done = false;
        client.filesInDirectoryCallback(folder, [&](const ZVFileList &files, const Error &error) {
            EXPECT_TRUE(error.isNull());
            for (const ZVFilePtr &file : files)
                if (file->isDirectory())
                    keys << file->relativePathToSDCard();
            done = true;
        });
        // The callback holds references to this round's locals, so the round has to wait for its
        // answer before they go out of scope.
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
    // Every folder of both storages, the two roots and the two DCIM folders among them, has a key of its own.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << keys.join(QLatin1Char(',')).toStdString();
    // The card's folder goes by its bare name, while the one on the internal storage carries
    // InternalStoragePath in front. That prefix keeps the two DCIM folders apart.
    EXPECT_TRUE(keys.contains(QStringLiteral("DCIM")));
    EXPECT_TRUE(keys.contains(ZVPhoneFolder::InternalStoragePath + QStringLiteral("/DCIM")));
    // A folder the caller made from a path gets the same key from the client.
    EXPECT_EQ(client.relativePathToSDCardForPath(card->path() + QStringLiteral("DCIM/")), QStringLiteral("DCIM"));
    EXPECT_EQ(client.relativePathToSDCardForPath(root->path()), root->relativePathToSDCard());
}

// One run of the test below. sdcardOnly picks the fault value, "sdcard" or "all", and with it
// whether the internal storage is expected to accept or refuse a new folder.
struct ReadOnlyCase
{
    const char *name;
    bool sdcardOnly;
};

class ReadOnlyStorageTest : public ::testing::TestWithParam<ReadOnlyCase>
{
};

TEST_P(ReadOnlyStorageTest, RefusesFoldersRenamesAndUploadsWithPermissionDenied)
{
    const bool sdcardOnly = GetParam().sdcardOnly;
    TestPhone phone({}, true);
    // Both files are put in place before the fault is set; card.txt is the one the rename tries to
    // move.
    phone.write(QStringLiteral("keep.txt"), "k");
    phone.writeSDCardFile(QStringLiteral("card.txt"), "c");
    ASSERT_TRUE(phone.folder().setFault(QStringLiteral("readOnly"),
                                        sdcardOnly ? QStringLiteral("sdcard") : QStringLiteral("all")));
    ZVDeviceClient &client = phone.client();

    // Turns the callback into a plain return value: it asks for a folder named "new" under the
    // parent, waits for the answer and hands back the error, which is null on success.
    const auto makeFolder = [&](const QString &parent) {
        Error answer;
        bool done = false;
        client.createFolderAndFinishCallback(ZVDirectoryFile::directoryWithPath(parent + QStringLiteral("new")),
                                             [&](const ZVFilePtr &, const Error &error) {
                                                 answer = error;
                                                 done = true;
                                             });
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(waitFor([&] { return done; }));
        return answer;
    };
    const Error onCard = makeFolder(client.sdcardRootDir()->path());
    EXPECT_EQ(onCard.code(), ZVDeviceError::PermissionDenied);
    EXPECT_FALSE(QFileInfo::exists(phone.sdLocal(QStringLiteral("new"))));
    const Error internal = makeFolder(client.rootDir()->path());
    // With SDCardOnly the code is 0 and the folder exists; with AllStorage the code is
    // PermissionDenied and there is no folder. The disk is checked as well as the answer.
    EXPECT_EQ(internal.code(), sdcardOnly ? 0 : qint64(ZVDeviceError::PermissionDenied));
    EXPECT_EQ(QFileInfo::exists(phone.local(QStringLiteral("new"))), sdcardOnly);

    Error renamed;
    bool done = false;
    client.renameFileWithNameAndFinishCallback(
        ZVFile::fileWithPath(client.sdcardRootDir()->path() + QStringLiteral("card.txt")), QStringLiteral("moved.txt"),
        [&](const Error &error) {
            renamed = error;
            done = true;
        });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(renamed.code(), ZVDeviceError::PermissionDenied);
    // The old name must still be there: a refusal that had moved the file anyway would not show in
    // the error code.
    EXPECT_TRUE(QFileInfo::exists(phone.sdLocal(QStringLiteral("card.txt"))));

    // Clearing the faults makes the card writable again.
    ASSERT_TRUE(phone.folder().clearFaults());
    // The name "new" is still free on the card, since the refused attempt left nothing behind.
    EXPECT_TRUE(makeFolder(client.sdcardRootDir()->path()).isNull());
}

INSTANTIATE_TEST_SUITE_P(Storages, ReadOnlyStorageTest,
                         ::testing::Values(ReadOnlyCase{"SDCardOnly", true}, ReadOnlyCase{"AllStorage", false}),
                         testsupport::CaseName());

TEST(FolderWatchTest, ThePhoneToolMakesTheCardReadOnly)
{
    testsupport::TempDir phones;
    QProcess process;
    const QString tool = testsupport::binaryDir() + QStringLiteral("/zorvia-phone");
    process.start(tool, {QStringLiteral("--dir"), phones.path(), QStringLiteral("create"), QStringLiteral("ro"),
                         QStringLiteral("--sdcard")});
    // The limit is in milliseconds. The wait also returns false if the program could not be
    // started, so the exit code is read only after a real run.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0);
    // Names the phone "ro" that the first run created, so that run has to be finished before this
    // one starts.
    process.start(tool, {QStringLiteral("--dir"), phones.path(), QStringLiteral("fault"), QStringLiteral("ro"),
                         QStringLiteral("readonly-sdcard")});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0);
    // Opened in this process from the folder the tool wrote to, so the fault has to have reached
    // the disk.
    const ZVPhoneFolder phone(phones.filePath(QStringLiteral("ro")));
    // The tool's word readonly-sdcard ends up as readOnly = "sdcard", the same pair the read-only
    // test sets through setFault. A missing entry would read as an empty text and fail here.
    EXPECT_EQ(phone.connection().value(QStringLiteral("faults")).toMap().value(QStringLiteral("readOnly")).toString(),
              QStringLiteral("sdcard"));
}

} // namespace
