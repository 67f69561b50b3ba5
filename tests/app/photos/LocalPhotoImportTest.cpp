// Import into the computer-side library: files and folders copied into the
// album folder, conflicts answered through the page, files that could not be
// imported reported, and the import announced to the sync engine.

#include "LocalPhotoIOTestSupport.h"

#include "support/CaseName.h"
#include "zorviacore/ZVDeviceError.h"

#include <gtest/gtest.h>

using namespace localphotoio;

namespace {

// Album uniPaths end in a slash, so the tests append a file name directly. The part after the
// storage root becomes one folder name on disk, here DCIM___FromMac.
const QString kFromMac = QStringLiteral("/ROOT__DIR/DCIM/FromMac/");

// Filled by the provider's callback and read by the test once the wait is over. The call count is
// kept beside the done flag because a second answer would otherwise go unnoticed.
struct ImportResult
{
    bool done = false;
    int calls = 0;
    bool onMainThread = false;
    platform::Error error;
    ZVSyncFileList imported;
};

// Each test gets its own provider, page double, recorder and source folder, but the library device
// is a process-wide singleton. The table tests therefore empty their album folder themselves
// before each round.
class LocalPhotoImport : public ::testing::Test
{
protected:
    void SetUp() override { provider.setDelegate(&page); }

    // Turns the asynchronous import into a blocking call: it starts the import, spins until the
    // callback has set the done flag or 20 seconds have passed, and returns a copy of what
    // arrived. A timeout is recorded as a failure, but the test goes on with the default result.
    ImportResult import(const QStringList &paths, const QString &albumUniPath = kFromMac)
    {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        // Shared with the callback by value, so an answer that arrives after a timeout still
        // writes into living memory and not into a finished stack frame.
        auto result = std::make_shared<ImportResult>();
        provider.importWithURLsToDirCallback(urls, destination(albumUniPath),
                                             [result](const platform::Error &error, const ZVSyncFileList &imported) {
                                                 result->onMainThread = QThread::currentThread() == qApp->thread();
                                                 result->error = error;
                                                 result->imported = imported;
                                                 ++result->calls;
                                                 result->done = true;
                                             });
        EXPECT_TRUE(testsupport::waitFor([&] { return result->done; }, 20000));
        // Events still queued when the callback ran are delivered here, so a second answer or a
        // late announcement is counted before the test looks.
        EXPECT_TRUE(testsupport::runQueuedEvents());
        return *result;
    }

    // Only computes where the library would keep the name; it neither creates nor checks the file,
    // which lets tests also use it to prove that something is absent.
    QString libraryFile(const QString &name, const QString &album = kFromMac)
    {
        return QDir(libraryAlbumFolder(mac, album)).filePath(name);
    }

    ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance();
    ZVPhotoLocalDataProvider provider;
    RecordingDelegate page;
    // Starts observing when the fixture is built, before any import runs. The braces are needed
    // because the recorder's constructor is explicit.
    AnnouncementRecorder announced{ZVPhotoLocalDataProviderImportSuccessNotification};
    testsupport::TempDir source;
};

} // namespace

TEST_F(LocalPhotoImport, CopiesFilesAndFoldersIntoTheAlbumAndAnnouncesThemInCopyOrder)
{
    // Four seeds give four different pictures, so a copy that landed under the wrong name shows up
    // in the byte comparison.
    const QByteArray a = largeJpeg(1), b = largeJpeg(2), c = largeJpeg(3), d = largeJpeg(4);
    const QString single = source.writeFile(QStringLiteral("IMG 1.jpg"), a);
    source.writeFile(QStringLiteral("trip/b.jpg"), b);
    source.writeFile(QStringLiteral("trip/inner/c.jpg"), c);
    source.writeFile(QStringLiteral("trip/with space.jpg"), d);

    // Mixes a single file with a folder that has a subfolder. The tree is flattened:
    // trip/inner/c.jpg arrives directly in the album as c.jpg, between b.jpg and "with space.jpg",
    // where its folder "inner" sorts.
    const ImportResult result = import({single, source.filePath(QStringLiteral("trip"))});

    EXPECT_TRUE(result.error.isNull()) << result.error.description().toStdString();
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.onMainThread);
    const QStringList expected = {kFromMac + QStringLiteral("IMG 1.jpg"), kFromMac + QStringLiteral("b.jpg"),
                                  kFromMac + QStringLiteral("c.jpg"), kFromMac + QStringLiteral("with space.jpg")};
    EXPECT_EQ(uniPathsOf(result.imported), expected);
    for (const ZVSyncFilePtr &record : result.imported) {
        EXPECT_EQ(record->changedType(), ZVSyncFile::ChangedAdded);
        EXPECT_EQ(record->type(), ZVSyncFile::TypePhoto);
        // Has to stop the test when there is no metadata, because the checks below dereference it.
        ASSERT_TRUE(record->metaData());
        EXPECT_EQ(record->metaData()->uniPath(), record->uniPath());
        EXPECT_EQ(record->metaData()->starred(), 0);
        EXPECT_EQ(record->metaData()->relatedFileSize(), record->size());
        EXPECT_FALSE(record->checksum().isEmpty());
        // The metadata repeats the size and checksum of the file it belongs to, so both must agree
        // with the record that carries it.
        EXPECT_EQ(record->metaData()->relatedFileChecksum(), record->checksum());
    }
    // Comparing whole files shows that the import copies bytes and does not encode the picture
    // again. The names with spaces also show that the path survives the trip through a URL.
    EXPECT_EQ(testsupport::readFile(libraryFile(QStringLiteral("IMG 1.jpg"))), a);
    EXPECT_EQ(testsupport::readFile(libraryFile(QStringLiteral("c.jpg"))), c);
    EXPECT_EQ(testsupport::readFile(libraryFile(QStringLiteral("with space.jpg"))), d);
    // The library's own scan finds the copies where the records say.
    EXPECT_EQ(result.imported[1]->localAbsPath(), libraryFile(QStringLiteral("b.jpg")));

    // One announcement covers the whole import, not one per file, and lists the same records in
    // the same order as the callback.
    ASSERT_EQ(announced.files.size(), 1);
    EXPECT_EQ(uniPathsOf(announced.files[0]), expected);
    EXPECT_FALSE(announced.offMainThread);
    EXPECT_FALSE(page.calledOffMainThread);
    EXPECT_EQ(page.resets, 1);
}

TEST_F(LocalPhotoImport, ProgressCountsEveryEntryOfAPickedFolder)
{
    source.writeFile(QStringLiteral("trip/a.jpg"), largeJpeg(1));
    source.writeFile(QStringLiteral("trip/b.jpg"), largeJpeg(2));
    source.writeFile(QStringLiteral("trip/sub/c.jpg"), largeJpeg(3));

    import({source.filePath(QStringLiteral("trip"))});

    // Four steps (three files and the subfolder); the subfolder takes none.
    const QList<double> shown = page.shownProgressValues();
    // The values are the step number over the total: the first file gives 1 of 4, or 25, and the
    // third gives 3 of 4, or 75. Had the subfolder been left out of the total, the first value
    // would be 33.3.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_DOUBLE_EQ(shown[0], 25.0);
    EXPECT_DOUBLE_EQ(shown[2], 75.0);
    EXPECT_EQ(page.progress[0].speed, QStringLiteral("1/4"));
    EXPECT_EQ(page.progress[0].fileName, QStringLiteral("a.jpg"));
    // The panel is closed at the end with where the count stopped.
    ASSERT_FALSE(page.progress.isEmpty());
    // The closing report hides the panel and repeats the last value, so a finished import does not
    // necessarily end at 100.
    EXPECT_FALSE(page.progress.last().visible);
    EXPECT_DOUBLE_EQ(page.progress.last().value, 75.0);
}

// Runs the same two-file import once per answer. Only IMG_1.jpg exists in the album beforehand, so
// IMG_2.jpg shows whether the import goes on after the conflict.
TEST_F(LocalPhotoImport, NameConflictFollowsThePagesAnswer)
{
    struct Case
    {
        const char *name;
        qint64 answer;
        QStringList expectedNames; // files of the album afterwards
        bool originalKept;
        QStringList imported; // names of the records
    };
    // The answers used here are 1 to replace, 2 to keep both, 3 to stop and 5 to skip. Keeping
    // both leaves the album's photo alone and gives the newcomer a number before the extension:
    // IMG_1.jpg becomes "IMG_1 2.jpg".
    const Case cases[] = {
        {"replace",
         1,
         {QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg")},
         false,
         {QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg")}},
        {"keep both",
         2,
         {QStringLiteral("IMG_1 2.jpg"), QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg")},
         true,
         {QStringLiteral("IMG_1 2.jpg"), QStringLiteral("IMG_2.jpg")}},
        {"skip goes on with the next file",
         5,
         {QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg")},
         true,
         {QStringLiteral("IMG_2.jpg")}},
        {"stop ends the import", 3, {QStringLiteral("IMG_1.jpg")}, true, {}},
    };
    const QString album = QStringLiteral("/ROOT__DIR/Case/");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the photos of the previous round would still be there, and IMG_2.jpg would
        // raise a second conflict.
        QDir(libraryAlbumFolder(mac, album)).removeRecursively();
        const QByteArray original = largeJpeg(10);
        syncdevicetest::putPhoto(mac, album + QStringLiteral("IMG_1.jpg"), original);
        const QString first = source.writeFile(QStringLiteral("IMG_1.jpg"), largeJpeg(11));
        const QString second = source.writeFile(QStringLiteral("IMG_2.jpg"), largeJpeg(12));
        page.conflicts.clear();
        // One answer is enough because just one of the two names clashes. The page outlives the
        // round, so both the recorded conflicts and the queue are set afresh.
        page.conflictAnswers = {c.answer};

        const ImportResult result = import({first, second}, album);

        // Skipping and stopping are choices of the user, not failures, so they leave the error
        // null like the other two answers.
        EXPECT_TRUE(result.error.isNull());
        ASSERT_EQ(page.conflicts.size(), 1);
        EXPECT_EQ(page.conflicts[0].path, first);
        // The page is told the size of the whole import, two files, and not the number of
        // conflicts.
        EXPECT_EQ(page.conflicts[0].total, 2);
        QStringList names = QDir(libraryAlbumFolder(mac, album)).entryList(QDir::Files);
        // Sorting makes the listing independent of the file system. A space sorts before a dot,
        // which is why "IMG_1 2.jpg" stands first in the expected names.
        names.sort();
        EXPECT_EQ(names, c.expectedNames);
        // The inner comparison is true when the album's photo still has its old bytes; only the
        // replacing case expects it to be false.
        EXPECT_EQ(testsupport::readFile(QDir(libraryAlbumFolder(mac, album)).filePath(QStringLiteral("IMG_1.jpg"))) ==
                      original,
                  c.originalKept);
        QStringList importedNames;
        for (const ZVSyncFilePtr &record : result.imported)
            importedNames.append(QFileInfo(record->uniPath()).fileName());
        EXPECT_EQ(importedNames, c.imported);
    }
}

// A name that differs only in case would be the same file on a case-insensitive volume, so the
// import must pick a free name by itself and leave the album's photo untouched.
TEST_F(LocalPhotoImport, ANameThatDiffersFromAnAlbumPhotoOnlyInCaseTakesAFreeName)
{
    struct Case
    {
        const char *name;
        QStringList inAlbum; // photos already in the album
        QString imported;    // the picked file's name
        qint64 answer;       // the page's answer, when it is asked
        QString arrivesAs;
    };
    // The search for a free name ignores case too. In the third case "IMG_1 2.JPG" already blocks
    // "img_1 2.jpg", so the picked file becomes "img_1 3.jpg"; the spelling of the picked name and
    // its extension is kept.
    const Case cases[] = {
        {"lower case beside upper case",
         {QStringLiteral("IMG_1.jpg")},
         QStringLiteral("img_1.jpg"),
         0,
         QStringLiteral("img_1 2.jpg")},
        {"another case of the extension",
         {QStringLiteral("IMG_1.jpg")},
         QStringLiteral("IMG_1.JPG"),
         0,
         QStringLiteral("IMG_1 2.JPG")},
        {"the first free name is taken in another case",
         {QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_1 2.JPG")},
         QStringLiteral("img_1.jpg"),
         0,
         QStringLiteral("img_1 3.jpg")},
        {"keep both of the same name",
         {QStringLiteral("IMG_1.jpg"), QStringLiteral("img_1 2.jpg")},
         QStringLiteral("IMG_1.jpg"),
         2,
         QStringLiteral("IMG_1 3.jpg")},
    };
    const QString album = QStringLiteral("/ROOT__DIR/Case/");
    // Raised before each picture, so no two photos of the test share a seed: the first round uses
    // 21 for the album and 22 for the picked file.
    int n = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(libraryAlbumFolder(mac, album)).removeRecursively();
        QMap<QString, QByteArray> before;
        for (const QString &name : c.inAlbum) {
            before.insert(name, largeJpeg(++n));
            syncdevicetest::putPhoto(mac, album + name, before.value(name));
        }
        const QByteArray picked = largeJpeg(++n);
        const QString pickedPath = source.writeFile(QStringLiteral("pick/") + c.imported, picked);
        page.conflicts.clear();
        page.conflictAnswers = {c.answer};

        const ImportResult result = import({pickedPath}, album);

        EXPECT_TRUE(result.error.isNull()) << result.error.description().toStdString();
        // Only the photo of the very same name is a question for the user.
        EXPECT_EQ(page.conflicts.size(), c.answer ? 1 : 0);
        EXPECT_EQ(uniPathsOf(result.imported), QStringList{album + c.arrivesAs});
        const QDir folder(libraryAlbumFolder(mac, album));
        EXPECT_EQ(testsupport::readFile(folder.filePath(c.arrivesAs)), picked);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(testsupport::readFile(folder.filePath(it.key())), it.value()) << it.key().toStdString();
        // Exactly one file more than before: an overwritten photo would leave the count too low, a
        // stray copy too high.
        EXPECT_EQ(folder.entryList(QDir::Files).size(), before.size() + 1);
        // The next round may pick the same name in another case. On a case-insensitive volume,
        // writing it over this file would keep the old spelling, and the import would see the
        // wrong name.
        QFile::remove(pickedPath);
    }
}

TEST_F(LocalPhotoImport, SkipInsideAFolderSkipsOnlyThatFile)
{
    const QString album = QStringLiteral("/ROOT__DIR/Trip/");
    syncdevicetest::putPhoto(mac, album + QStringLiteral("a.jpg"), largeJpeg(1));
    source.writeFile(QStringLiteral("trip/a.jpg"), largeJpeg(2));
    source.writeFile(QStringLiteral("trip/b.jpg"), largeJpeg(3));
    source.writeFile(QStringLiteral("trip/c.jpg"), largeJpeg(4));
    // Skipping answers for a.jpg alone; b.jpg and c.jpg come from the same folder and must still
    // be copied.
    page.conflictAnswers = {5};

    const ImportResult result = import({source.filePath(QStringLiteral("trip"))}, album);

    EXPECT_EQ(uniPathsOf(result.imported),
              QStringList({album + QStringLiteral("b.jpg"), album + QStringLiteral("c.jpg")}));
    EXPECT_TRUE(result.error.isNull());
}

TEST_F(LocalPhotoImport, FilesThatCouldNotBeImportedAreReportedAndTheRestStillArrives)
{
    // Too small to be a photo, missing, and blocked by a folder of the same
    // name in the album: each is named in the error; the others arrive.
    const QString small = source.writeFile(QStringLiteral("trip/a_small.jpg"), QByteArray(10240, 'x'));
    const QString blocked = source.writeFile(QStringLiteral("trip/b_blocked.jpg"), largeJpeg(1));
    source.writeFile(QStringLiteral("trip/c_fine.jpg"), largeJpeg(2));
    // One byte above the floor and not a picture at all, yet it is imported: size decides here,
    // not content. The file of exactly 10240 bytes above is refused, so the limit itself is still
    // too small.
    const QString justLarge = source.writeFile(QStringLiteral("d_large.jpg"), QByteArray(10241, 'y'));
    const QString missing = source.filePath(QStringLiteral("gone.jpg"));
    // A folder already holds the name b_blocked.jpg, so the file cannot be written there. This
    // also creates the album folder.
    QDir().mkpath(libraryFile(QStringLiteral("b_blocked.jpg")));

    const ImportResult result = import({source.filePath(QStringLiteral("trip")), missing, justLarge});

    EXPECT_EQ(uniPathsOf(result.imported),
              QStringList({kFromMac + QStringLiteral("c_fine.jpg"), kFromMac + QStringLiteral("d_large.jpg")}));
    ASSERT_FALSE(result.error.isNull());
    EXPECT_EQ(result.error.domain(), ZVPhotoDataProviderErrorDomain);
    EXPECT_EQ(result.error.code(), ZVPhotoDataProviderErrorGeneral);
    QStringList reported = result.error.userInfo().value(ZVPhotoLocalDataProviderSkippedPathsKey).toStringList();
    // The order in which failures are listed is not part of what is checked, so both lists are
    // sorted.
    reported.sort();
    QStringList expected = {small, blocked, missing};
    expected.sort();
    EXPECT_EQ(reported, expected);
    EXPECT_FALSE(QFileInfo::exists(libraryFile(QStringLiteral("a_small.jpg"))));
    // A partial failure does not hold back the announcement; it carries the two files that
    // arrived.
    ASSERT_EQ(announced.files.size(), 1);
    EXPECT_EQ(announced.files[0].size(), 2);
}

TEST_F(LocalPhotoImport, StopRequestedThroughTheProgressPanelEndsTheImport)
{
    const QString a = source.writeFile(QStringLiteral("a.jpg"), largeJpeg(1));
    const QString b = source.writeFile(QStringLiteral("b.jpg"), largeJpeg(2));
    const QString c = source.writeFile(QStringLiteral("c.jpg"), largeJpeg(3));
    // The page says stop once one visible report has been shown. That report belongs to a.jpg,
    // which is still finished, while b.jpg is not begun.
    page.stopAfterProgress = 1;

    const ImportResult result = import({a, b, c});

    EXPECT_EQ(uniPathsOf(result.imported), QStringList({kFromMac + QStringLiteral("a.jpg")}));
    EXPECT_FALSE(QFileInfo::exists(libraryFile(QStringLiteral("b.jpg"))));
    EXPECT_TRUE(result.error.isNull());
    ASSERT_EQ(announced.files.size(), 1);
}

TEST_F(LocalPhotoImport, EmptyListAnswersCodeOneAndAnnouncesNothing)
{
    // Even with nothing to do the callback must run, and run once, or a waiting caller would hang.
    const ImportResult result = import({});
    EXPECT_EQ(result.error.code(), 1);
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.imported.isEmpty());
    EXPECT_TRUE(announced.files.isEmpty());
}

TEST_F(LocalPhotoImport, DestinationDecidesTheStorageFolderAndNeverLeadsOutOfTheLibrary)
{
    struct Case
    {
        const char *name;
        QString album;
        bool imported;
    };
    // The first two differ only in their storage root and must land in different folders. The
    // other three are refused: two hold dot parts and one starts with neither root.
    const Case cases[] = {
        {"internal storage", QStringLiteral("/ROOT__DIR/DCIM/Camera/"), true},
        {"SD card", QStringLiteral("/SDCARD__DIR/DCIM/Camera/"), true},
        {"climbing out", QStringLiteral("/ROOT__DIR/../../../escape/"), false},
        {"dot folder", QStringLiteral("/ROOT__DIR/./x/"), false},
        {"no root", QStringLiteral("/elsewhere/"), false},
    };
    const QString photo = source.writeFile(QStringLiteral("p.jpg"), largeJpeg(5));
    const QString deviceCache = QFileInfo(mac->deviceLocalDirPath()).absolutePath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = import({photo}, c.album);
        EXPECT_EQ(result.imported.size(), c.imported ? 1 : 0);
        EXPECT_EQ(result.error.isNull(), c.imported);
        if (c.imported) {
            const QString copied = result.imported[0]->localAbsPath();
            // The slash added to the folder path keeps a sibling folder whose name merely begins
            // the same from passing.
            EXPECT_TRUE(copied.startsWith(
                mac->dirPathWithFileTypeInSDCard(ZVSyncFile::TypePhoto, c.album.startsWith(QStringLiteral("/SDCARD"))) +
                QLatin1Char('/')))
                << copied.toStdString();
            QFile::remove(copied);
        }
    }
    // Nothing was written anywhere but below the library's own folders.
    EXPECT_FALSE(QFileInfo::exists(QDir(deviceCache).filePath(QStringLiteral("escape"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(testsupport::homeDir()).filePath(QStringLiteral("escape"))));
}
