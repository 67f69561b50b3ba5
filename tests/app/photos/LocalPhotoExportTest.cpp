// Export out of the computer-side library: photos and whole albums copied to
// a folder, name conflicts answered through the real conflict panel, and
// every failure handed to the caller.

#include "LocalPhotoIOTestSupport.h"

#include "common/TDSettingsKeys.h"
#include "dialogs/ZVActionPanel.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace localphotoio;

namespace {

// The trailing slash matters, because file names are appended straight onto this path. An album
// built on it is expected to be exported into a folder called Trip.
const QString kAlbum = QStringLiteral("/ROOT__DIR/Trip/");

// Collects what the completion callback delivered. Calls are counted apart from the done flag, so
// a completion that fired twice would be noticed and not just overwrite the first result.
struct ExportResult
{
    bool done = false;
    int calls = 0;
    ZVPhotoLocalDataProvider::ExportErrors errors;
};

// Fixture that runs real exports from the shared library device into a temporary folder. The
// provider reports progress to the recording page, asks its conflict questions through the
// scripted prompter and plays through the recording sink, so a test queues the answers first, runs
// one of the export helpers, and then compares the target folder, the recorded calls and the
// returned errors.
class LocalPhotoExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        provider.setDelegate(&page);
        platform::Prompter::setCurrent(&prompter);
        platform::SoundSink::setCurrent(&sounds);
    }
    // The prompter and the sink are members of this fixture but are installed globally, so both
    // pointers have to be cleared before the members are destroyed.
    void TearDown() override
    {
        platform::Prompter::setCurrent(nullptr);
        platform::SoundSink::setCurrent(nullptr);
    }

    // Library photos of the album, named IMG_1.JPG … IMG_n.JPG.
    ZVFileList photos(int count, const QString &album = kAlbum)
    {
        ZVFileList files;
        for (int i = 1; i <= count; ++i) {
            // The image seed is 100 plus the number in the name, so IMG_2.JPG holds
            // largeJpeg(102). Tests use this to tell from the bytes which photo ended up under
            // which name.
            const ZVViewModelPtr item =
                photoItem(mac, album + QStringLiteral("IMG_%1.JPG").arg(i), largeJpeg(quint32(100 + i)));
            files.append(item->zvfile());
        }
        return files;
    }

    // Starts the export and waits up to 20 seconds for its completion. The result is shared with
    // the callback by value, because a failed wait is only an EXPECT: the function would still
    // return, and a late callback must not write into a dead stack frame.
    ExportResult exportFiles(const ZVFileList &files, const QString &newName = {})
    {
        auto result = std::make_shared<ExportResult>();
        provider.exportWithLocalFilesToURLNewFilenameCompletion(
            files, QUrl::fromLocalFile(target.path()), newName,
            [result](const ZVPhotoLocalDataProvider::ExportErrors &errors) {
                result->errors = errors;
                ++result->calls;
                result->done = true;
            });
        EXPECT_TRUE(testsupport::waitFor([&] { return result->done; }, 20000));
        // Events still queued are run before the result is copied, which gives a second completion
        // call the chance to show up in the call count.
        EXPECT_TRUE(testsupport::runQueuedEvents());
        return *result;
    }

    // Unlike the photo export, this one is expected to call back before it returns: nothing is
    // waited for, and the callback captures the local result by reference. If the album export
    // became asynchronous, this helper would need the shared result used above.
    ExportResult exportAlbums(const QList<ZVViewModelPtr> &albums)
    {
        ExportResult result;
        provider.exportWithLocalAlbumsToURLCompletion(albums, QUrl::fromLocalFile(target.path()),
                                                      [&result](const ZVPhotoLocalDataProvider::ExportErrors &errors) {
                                                          result.errors = errors;
                                                          ++result.calls;
                                                          result.done = true;
                                                      });
        EXPECT_TRUE(result.done);
        return result;
    }

    // Two library albums: Trip (a.jpg, b.jpg, with its mark file) and Beach
    // (c.jpg).
    std::pair<ZVPhotoAlbumViewModelPtr, ZVPhotoAlbumViewModelPtr> tripAndBeach()
    {
        const QString beachUni = QStringLiteral("/ROOT__DIR/Beach/");
        return {albumItem(mac, kAlbum,
                          {photoItem(mac, kAlbum + QStringLiteral("a.jpg"), largeJpeg(1)),
                           photoItem(mac, kAlbum + QStringLiteral("b.jpg"), largeJpeg(2))},
                          true),
                albumItem(mac, beachUni, {photoItem(mac, beachUni + QStringLiteral("c.jpg"), largeJpeg(3))}, false)};
    }

    QStringList targetNames(const QString &folder = {}) const
    {
        // Without QDir::Hidden in the filter hidden files are left out, so on Unix a dot file in
        // the folder would not appear in these comparisons.
        QStringList names = QDir(folder.isEmpty() ? target.path() : folder).entryList(QDir::Files);
        // Sorting the strings again gives a plain case-sensitive order that does not depend on
        // QDir's own sorting, so the expected lists can be written alphabetically.
        names.sort();
        return names;
    }

    ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance();
    ZVPhotoLocalDataProvider provider;
    RecordingDelegate page;
    platform::ScriptedPrompter prompter;
    platform::RecordingSoundSink sounds;
    testsupport::TempDir target;
};

} // namespace

TEST_F(LocalPhotoExport, PhotosAreCopiedOneAfterAnotherAndTheCallerHearsOnceAtTheEnd)
{
    const ZVFileList files = photos(3);

    const ExportResult result = exportFiles(files);

    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.errors.isEmpty());
    EXPECT_EQ(targetNames(),
              QStringList({QStringLiteral("IMG_1.JPG"), QStringLiteral("IMG_2.JPG"), QStringLiteral("IMG_3.JPG")}));
    EXPECT_EQ(testsupport::readFile(QDir(target.path()).filePath(QStringLiteral("IMG_2.JPG"))), largeJpeg(102));
    // Progress per photo, then the panel closes.
    ASSERT_EQ(page.progress.size(), 4);
    // Entry 1 belongs to the second photo, and its speed text carries a count, not a rate: "1/3"
    // while IMG_2.JPG is being exported means one photo of three is already behind it.
    EXPECT_EQ(page.progress[1].title, QStringLiteral("Exporting IMG_2.JPG"));
    EXPECT_EQ(page.progress[1].speed, QStringLiteral("1/3"));
    EXPECT_FALSE(page.progress[3].visible);
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
}

TEST_F(LocalPhotoExport, NewFileNameKeepsTheExtension)
{
    struct Case
    {
        const char *name;
        QString newName;
        QString expected;
    };
    // The second row guards against doubling the extension into Holiday.JPG.JPG. The last one
    // shows that an empty new name leaves the library name in place.
    const Case cases[] = {
        {"bare name", QStringLiteral("Holiday"), QStringLiteral("Holiday.JPG")},
        {"name with the extension", QStringLiteral("Holiday.JPG"), QStringLiteral("Holiday.JPG")},
        {"no new name", QString(), QStringLiteral("IMG_1.JPG")},
    };
    const ZVFileList files = photos(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExportResult result = exportFiles(files, c.newName);
        EXPECT_TRUE(result.errors.isEmpty());
        EXPECT_EQ(targetNames(), QStringList({c.expected}));
        // The same photo is exported in each round, and the first two rows both produce
        // Holiday.JPG, so a leftover file would turn the next round into a name conflict.
        QFile::remove(QDir(target.path()).filePath(c.expected));
    }
}

TEST_F(LocalPhotoExport, ConflictPanelIsTheRealWidgetAndApplyToAllAnswersTheRest)
{
    const ZVFileList files = photos(5);
    for (int i = 1; i <= 5; ++i)
        target.writeFile(QStringLiteral("IMG_%1.JPG").arg(i), "old");
    // The setting is switched on because the test checks at its end that the conflict sound was
    // played.
    platform::UserDefaults::standard().setBoolForKey(true, TDSettingsKeys::UseSoundEffect);
    QStringList buttonTitles;
    bool hadCheckbox = false;
    bool panelVisible = false;
    // This runs while the export is waiting for its answer, the moment at which the provider's
    // panel exists. The widget is therefore inspected here and copied into locals, as the panel
    // pointer is null again once the export is over.
    prompter.alertHandler = [&](const platform::AlertRequest &) -> std::optional<platform::AlertAnswer> {
        ZVActionPanel *panel = provider.actionAlertPanel();
        if (!panel)
            return std::nullopt;
        panelVisible = panel->isVisible();
        for (QPushButton *button : panel->buttons())
            buttonTitles.append(button->text());
        hadCheckbox = panel->checkboxButton() != nullptr;
        // Tick "Apply to All" and press Skip, as a person would.
        QTest::mouseClick(panel->checkboxButton(), Qt::LeftButton);
        QTest::mouseClick(panel->buttons().at(1), Qt::LeftButton);
        // The returned answer repeats the clicks: button index 1 is Skip in this set of buttons,
        // and true stands for the ticked box.
        return platform::AlertAnswer{1, true};
    };

    const ExportResult result = exportFiles(files);

    EXPECT_TRUE(panelVisible);
    EXPECT_EQ(buttonTitles, QStringList({QStringLiteral("Replace"), QStringLiteral("Skip"), QStringLiteral("Stop")}));
    EXPECT_TRUE(hadCheckbox);
    // Five names are taken but only one question is asked, since the ticked box carries Skip over
    // to the other four.
    EXPECT_EQ(prompter.askedAlerts().size(), 1);
    EXPECT_EQ(provider.actionAlertPanel(), nullptr);
    // Nothing was overwritten, and each skipped photo is reported by name.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(testsupport::readFile(QDir(target.path()).filePath(QStringLiteral("IMG_%1.JPG").arg(i))), "old");
    ASSERT_EQ(result.errors.size(), 5);
    EXPECT_EQ(result.errors.value(QStringLiteral("IMG_3.JPG")).code(), ZVPhotoDataProviderErrorSkipped);
    // The conflict sound once per export.
    EXPECT_EQ(sounds.played(), QStringList({QStringLiteral("Funk")}));
    // The sound was played during this export, so a false value here means the flag has been reset
    // by its end.
    EXPECT_FALSE(provider.alertPanelDidPlaySound());
}

TEST_F(LocalPhotoExport, PanelOffersKeepBothForFewPhotosAndTheCheckBoxOnlyForMoreThanOne)
{
    struct Case
    {
        const char *name;
        int photoCount;
        bool checkbox;
    };
    const Case cases[] = {{"one photo", 1, false}, {"two photos", 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves IMG_1.JPG and its numbered copy behind, so the folder is
        // emptied and made again before each one.
        QDir(target.path()).removeRecursively();
        QDir().mkpath(target.path());
        const ZVFileList files = photos(c.photoCount, QStringLiteral("/ROOT__DIR/Case%1/").arg(c.photoCount));
        target.writeFile(QStringLiteral("IMG_1.JPG"), "old");
        // The prompter keeps its questions across the cases, so the count is taken beforehand and
        // compared with one more afterwards. Even with two photos only IMG_1.JPG is in conflict.
        const qsizetype asked = prompter.askedAlerts().size();
        prompter.queueAlertAnswer(1); // Keep Both

        const ExportResult result = exportFiles(files);

        ASSERT_EQ(prompter.askedAlerts().size(), asked + 1);
        const platform::AlertRequest question = prompter.askedAlerts().last();
        EXPECT_EQ(question.buttons,
                  QStringList({QStringLiteral("Replace"), QStringLiteral("Keep Both"), QStringLiteral("Stop")}));
        EXPECT_EQ(!question.checkboxTitle.isEmpty(), c.checkbox);
        EXPECT_TRUE(question.informative.contains(QStringLiteral("IMG_1.JPG")));
        EXPECT_TRUE(result.errors.isEmpty());
        EXPECT_EQ(testsupport::readFile(QDir(target.path()).filePath(QStringLiteral("IMG_1.JPG"))), "old");
        // Keep Both leaves the old file alone and puts the number before the extension, giving
        // "IMG_1 2.JPG" with the bytes of seed 101.
        EXPECT_EQ(testsupport::readFile(QDir(target.path()).filePath(QStringLiteral("IMG_1 2.JPG"))), largeJpeg(101));
    }
}

TEST_F(LocalPhotoExport, ReplaceOverwritesAFileButNeverRemovesAFolder)
{
    const ZVFileList files = photos(2);
    target.writeFile(QStringLiteral("IMG_1.JPG"), "old");
    // Writing a file below this path makes IMG_2.JPG a folder, so the second photo's name is taken
    // by something that Replace must refuse to delete.
    target.writeFile(QStringLiteral("IMG_2.JPG/keep.txt"), "mine");
    // Index 0 is Replace. It is queued twice because the box is not ticked, so each of the two
    // conflicts asks its own question.
    prompter.queueAlertAnswer(0);
    prompter.queueAlertAnswer(0);

    const ExportResult result = exportFiles(files);

    EXPECT_EQ(testsupport::readFile(QDir(target.path()).filePath(QStringLiteral("IMG_1.JPG"))), largeJpeg(101));
    EXPECT_EQ(testsupport::readFile(QDir(target.path()).filePath(QStringLiteral("IMG_2.JPG/keep.txt"))), "mine");
    ASSERT_EQ(result.errors.size(), 1);
    EXPECT_EQ(result.errors.value(QStringLiteral("IMG_2.JPG")).code(), ZVPhotoDataProviderErrorReplaceFailed);
}

TEST_F(LocalPhotoExport, FailuresReachTheCaller)
{
    ZVFileList files = photos(2);
    // A photo whose file has gone from the library, and one of a uniPath
    // that names no place in it.
    QFile::remove(files[0]->localAbsPath());
    auto outside = std::make_shared<ZVImageFile>();
    // The dots climb above the library root, so this uniPath must be turned down with an error
    // under the photo's name and must not be resolved to a file.
    outside->setUniPath(QStringLiteral("/ROOT__DIR/../../secret.jpg"));
    outside->setName(QStringLiteral("secret.jpg"));
    files.append(outside);

    const ExportResult result = exportFiles(files);

    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.errors.size(), 2);
    EXPECT_EQ(result.errors.value(QStringLiteral("IMG_1.JPG")).code(), ZVPhotoDataProviderErrorGeneral);
    EXPECT_EQ(result.errors.value(QStringLiteral("secret.jpg")).code(), ZVPhotoDataProviderErrorGeneral);
    // IMG_2.JPG stands between the two failing photos in the list and still arrives, so one
    // failure does not end the run.
    EXPECT_EQ(targetNames(), QStringList({QStringLiteral("IMG_2.JPG")}));
}

TEST_F(LocalPhotoExport, StopRequestedThroughTheProgressPanelEndsThePhotoExport)
{
    const ZVFileList files = photos(3);
    // The page asks for the stop after the first progress report. The photo in hand is still
    // finished, while the second and third are not copied, and the completion is called all the
    // same.
    page.stopAfterProgress = 1;

    const ExportResult result = exportFiles(files);

    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(targetNames(), QStringList({QStringLiteral("IMG_1.JPG")}));
}

TEST_F(LocalPhotoExport, AlbumsGoIntoFoldersOfTheirNames)
{
    const auto [trip, beach] = tripAndBeach();

    const ExportResult result = exportAlbums({trip, trip->itemlist().first(), beach});

    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.errors.isEmpty());
    EXPECT_EQ(targetNames(QDir(target.path()).filePath(QStringLiteral("Trip"))),
              QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(targetNames(QDir(target.path()).filePath(QStringLiteral("Beach"))),
              QStringList({QStringLiteral("c.jpg")}));
    // Only the albums: the photo item among them is passed over.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(LocalPhotoExport, AlbumErrorsAreReportedByNameAndTheOtherAlbumsStillGo)
{
    const auto [trip, beach] = tripAndBeach();
    // A file where the Beach folder should be made; a taken name in Trip
    // answered with Stop.
    target.writeFile(QStringLiteral("Beach"), "in the way");
    target.writeFile(QStringLiteral("Trip/a.jpg"), "old");
    prompter.queueAlertAnswer(2);

    // Beach goes first, so its failure comes before Trip is reached and shows that the loop
    // carries on. A folder that can't be made is reported under the album's name, a conflict
    // inside an album under the photo's file name.
    const ExportResult result = exportAlbums({beach, trip});

    ASSERT_EQ(result.errors.size(), 2);
    EXPECT_EQ(result.errors.value(QStringLiteral("Beach")).code(), ZVPhotoDataProviderErrorGeneral);
    EXPECT_EQ(result.errors.value(QStringLiteral("a.jpg")).code(), ZVPhotoDataProviderErrorStopped);
    // Stop answers the one conflict; the album's other photos still go.
    EXPECT_EQ(testsupport::readFile(QDir(target.path()).filePath(QStringLiteral("Trip/a.jpg"))), "old");
    EXPECT_TRUE(QFileInfo::exists(QDir(target.path()).filePath(QStringLiteral("Trip/b.jpg"))));
}
